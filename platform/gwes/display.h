// The device screen: its shape, turn and work area, the framebuffer file the server shares with
// its clients, the composed image behind it, and the painting state the server keeps per thread
// and per icon.
//
// Screen knows nothing of windows: it copies pixels into the image within a clip the window
// code works out, and keeps the framebuffer file showing the image (or black while the screen
// is off). It is used by the server and tested on its own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "geometry.h"
#include "profile.h"

#include "gfx/Region.h"
#include "gfx/Surface.h"

namespace gwes {

class Screen {
public:
    Screen() = default;
    ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // Sets the size and depth (32, or 16 for RGB565) and, with a path, creates the framebuffer
    // file there (replacing any old one, mode 0600) and maps it. Without a path, or when the
    // file cannot be made (error says why), the screen works without one.
    bool open(int width, int height, int bitsPerPixel, const std::string& path, std::string& error);

    // Turns the screen: the same pixels in a new shape (width x height equals the old), so the
    // framebuffer file keeps its size and the mappings clients hold stay good. The image starts
    // black; the windows paint it again. False if the shape holds a different number of pixels.
    bool reshape(int width, int height);

    int width() const { return image_.Width(); }
    int height() const { return image_.Height(); }
    int bitsPerPixel() const { return bpp_; }
    gfx::Rect bounds() const { return {0, 0, width(), height()}; }
    bool hasFramebuffer() const { return fb_ != nullptr; }

    // The composed image, kept while the screen is off too. At 16 bits it holds the colours the
    // screen can show (each pixel rounded through RGB565).
    gfx::Surface image() const { return image_.View(); }

    // Copies src to the screen within clip (screen coordinates): src's pixel (0, 0) lands on
    // `origin`. Only colour bits are kept.
    void composite(const gfx::Surface& src, gfx::Point origin, const gfx::Region& clip);
    void fill(const gfx::Region& area, gfx::Colour colour);

    // While off the framebuffer is black; turning on shows the image again.
    void setPower(bool on);
    bool on() const { return on_; }

    // What the screen shows now: the image, or black while off.
    gfx::Bitmap shown() const;

private:
    void present(const gfx::Rect& r);   // image -> framebuffer

    gfx::Bitmap image_;
    int bpp_ = 32;
    bool on_ = true;
    void* fb_ = nullptr;
    size_t fbSize_ = 0;
};

// A client's shared pixel memory: its memfd, sealed against shrinking, mapped read-only.
struct SharedSurface {
    int fd = -1;
    uint64_t dev = 0, ino = 0;
    const uint8_t* map = nullptr;
    size_t size = 0;
};

struct IconRecord {
    uint32_t ownerPid = 0;
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> colour;   // width x height 0xAARRGGBB, little-endian
    std::vector<uint8_t> mask;     // one byte per pixel, 1 keeps what is underneath
};

// The system colours, 0x00BBGGRR by COLOR_* index: those of a Pocket PC out of the box from the
// first time a program asks for them. Only the display module changes them.
class SystemColours {
public:
    const std::vector<uint32_t>& all();
    // Sets each index's colour (an index past the last is left alone); false if the lists
    // differ in length.
    bool set(const std::vector<uint32_t>& indexes, const std::vector<uint32_t>& colours);
    // One colour as the screen draws it: black while no program has asked for any.
    uint32_t drawn(size_t index) const { return index < colours_.size() ? colours_[index] : 0; }

private:
    std::vector<uint32_t> colours_;
};

struct Display {
    Screen screen;
    std::unordered_map<uint64_t, SharedSurface> surfaces;   // by pid << 32 | descriptor
    std::unordered_map<uint32_t, IconRecord> icons;       // by handle
    uint32_t nextIcon = 0;
    // The process ended: its icons and the pixel memory it shared go.
    void forgetProcess(uint32_t pid);
    ~Display();
};

// The screen as the device shows it now: the profile it boots with (its width and height those of
// the screen as it is turned now), how far it is turned, the work area, and the display behind
// it, opened with the framebuffer on first use. Only the display module changes them; whether
// the screen is on is the power module's, which the display is told of.
class DisplayState {
public:
    // Reads the device's profile: the screen boots in its shape, the work area all of it.
    bool load(const std::string& confPath, std::string& error);

    const Profile& profile() const { return profile_; }
    int width() const { return profile_.width; }
    int height() const { return profile_.height; }
    RectI bounds() const { return {0, 0, profile_.width, profile_.height}; }
    uint32_t orientation() const { return orientation_; }   // quarter turns from the boot shape

    // SPI_GETWORKAREA: the whole screen until the shell sets it.
    const RectI& workArea() const { return workArea_; }
    // False, leaving it, for an empty area or one reaching past the screen.
    bool setWorkArea(const RectI& area);
    void resetWorkArea() { workArea_ = bounds(); }

    // Turns the screen to orientation (0..3) quarter turns from its boot shape: an odd number of
    // turns swaps its sides, and the work area keeps its distances from the screen's edges where
    // they fit. False, changing nothing, if the screen cannot take the shape.
    bool turn(uint32_t orientation);

    // The display, opened at first use (with the framebuffer at framebufferPath, and the screen
    // on or off as screenOn says; a failure is told in error and the display works without the
    // file); null while not opened.
    Display& open(const std::string& framebufferPath, bool screenOn, std::string& error);
    Display* opened() const { return display_.get(); }

private:
    Profile profile_;
    uint32_t orientation_ = 0;
    RectI workArea_;
    std::unique_ptr<Display> display_;
};

}  // namespace gwes
