// The device screen and its framebuffer file.
#include "display.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace gwes {

// Releases the mapping and leaves the file itself in place.
Screen::~Screen()
{
    if (fb_) munmap(fb_, fbSize_);
}

// May be called again: the old mapping goes first and its pointer is cleared, so an early failure
// cannot leave fb_ pointing at unmapped memory.
bool Screen::open(int width, int height, int bitsPerPixel, const std::string& path,
                  std::string& error)
{
    if (fb_) munmap(fb_, fbSize_);
    fb_ = nullptr;
    fbSize_ = 0;
    // A depth other than 16 is treated as 32, so the rest of the class has two cases to handle.
    bpp_ = bitsPerPixel == 16 ? 16 : 32;
    auto image = gfx::Bitmap::Create(width, height, 0);
    if (!image) {
        error = "bad screen size";
        // A one-pixel image keeps width(), height() and the drawing methods usable after the
        // failure.
        image_ = gfx::Bitmap(1, 1, 0);
        return false;
    }
    image_ = std::move(*image);
    if (path.empty()) return true;

    // A new file every time: a client that still maps an old one never sees it shrink.
    unlink(path.c_str());
    // O_EXCL makes the call fail, rather than reuse the file, if something appears at the path
    // after the unlink.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        error = "cannot create the framebuffer " + path + ": " + strerror(errno);
        return false;
    }
    // Rows are packed without padding: 240x320 takes 153600 bytes at 16 bits and 307200 at 32.
    size_t size = size_t(width) * size_t(height) * size_t(bpp_ / 8);
    // Starting as MAP_FAILED sends a failed ftruncate down the same error path as a failed mmap.
    void* p = MAP_FAILED;
    if (ftruncate(fd, off_t(size)) == 0)
        p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    // Saved because close may overwrite errno before the message is built. Closing is fine on
    // success too, as a mapping outlives its descriptor.
    int saved = errno;
    ::close(fd);
    if (p == MAP_FAILED) {
        error = "cannot map the framebuffer " + path + ": " + strerror(saved);
        unlink(path.c_str());
        return false;
    }
    fb_ = p;
    fbSize_ = size;
    present(bounds());
    return true;
}

bool Screen::reshape(int width, int height)
{
    // 240x320 to 320x240 passes, as both hold 76800 pixels. The sign test comes first because a
    // negative side would turn into a huge size_t.
    if (width <= 0 || height <= 0 || size_t(width) * size_t(height) !=
                                         size_t(image_.Width()) * size_t(image_.Height()))
        return false;
    auto image = gfx::Bitmap::Create(width, height, 0);
    if (!image) return false;
    // Replaced once the new bitmap exists, so a failure keeps the old picture. The present that
    // follows blackens the file, whose old rows would be read at the wrong width.
    image_ = std::move(*image);
    present(bounds());
    return true;
}

// Brings the given part of the framebuffer in line with the image and the power state. Does
// nothing without a framebuffer, so callers need not test for one.
void Screen::present(const gfx::Rect& area)
{
    if (!fb_) return;
    gfx::Rect r = gfx::Intersect(area, bounds());
    if (r.Empty()) return;
    int w = width();
    if (bpp_ == 32) {
        auto* fb = static_cast<uint32_t*>(fb_);
        for (int y = r.top; y < r.bottom; ++y) {
            // The row length equals the current width, so at width 240 the pixel (10, 2) is at
            // index 2 * 240 + 10 = 490.
            uint32_t* out = fb + size_t(y) * w + r.left;
            if (on_) std::memcpy(out, image_.View().Row(y) + r.left, size_t(r.Width()) * 4);
            else std::memset(out, 0, size_t(r.Width()) * 4);
        }
    } else {
        gfx::Surface16 fb{static_cast<uint16_t*>(fb_), w, height(), w};
        if (on_) {
            gfx::Convert32To565(image_.View(), fb, r);
        } else {
            for (int y = r.top; y < r.bottom; ++y)
                std::memset(fb.Row(y) + r.left, 0, size_t(r.Width()) * 2);
        }
    }
}

// Copies pixels keeping their colour bits only (the source is a client's memory, never the image).
static void ColourBits(uint32_t* __restrict out, const uint32_t* __restrict in, int n)
{
    for (int x = 0; x < n; ++x) out[x] = in[x] & 0x00FFFFFFu;
}

void Screen::composite(const gfx::Surface& src, gfx::Point origin, const gfx::Region& clip)
{
    if (src.Empty()) return;
    // The source's rectangle in screen coordinates, cut to the screen. Whatever part of the clip
    // lies inside it has a source pixel behind it, so the row arithmetic below stays within src.
    gfx::Rect srcArea = gfx::Intersect(
        gfx::Offset(src.Bounds(), origin.x, origin.y), bounds());
    gfx::Surface img = image_.View();
    int w = width();
    for (const gfx::Rect& c : clip.Rects()) {
        gfx::Rect r = gfx::Intersect(c, srcArea);
        if (r.Empty()) continue;
        int n = int(r.Width());
        // One pass into the image and, while the screen is on, the framebuffer.
        for (int y = r.top; y < r.bottom; ++y) {
            // Back from screen to source coordinates: with origin (-10, 5), screen pixel (0, 5)
            // comes from column 10 of row 0.
            const uint32_t* in = src.Row(y - origin.y) + (r.left - origin.x);
            uint32_t* out = img.Row(y) + r.left;
            if (bpp_ == 16) {
                // While the screen is off the image is still updated and just the framebuffer is
                // skipped; setPower copies the image over when it turns on.
                uint16_t* fb = fb_ && on_ ? static_cast<uint16_t*>(fb_) + size_t(y) * w + r.left
                                          : nullptr;
                for (int x = 0; x < n; ++x) {
                    uint16_t v = gfx::To565(in[x]);
                    // The image gets the rounded colour, not the source's, so it matches what the
                    // 16-bit framebuffer shows.
                    out[x] = gfx::From565(v);
                    if (fb) fb[x] = v;
                }
            } else {
                ColourBits(out, in, n);
                if (fb_ && on_)
                    std::memcpy(static_cast<uint32_t*>(fb_) + size_t(y) * w + r.left, out,
                                size_t(n) * 4);
            }
        }
    }
}

void Screen::fill(const gfx::Region& area, gfx::Colour colour)
{
    // Rounded once up front, so a filled area holds the same values in the image as one drawn by
    // composite.
    if (bpp_ == 16) colour = gfx::From565(gfx::To565(colour));
    colour &= 0x00FFFFFFu;
    gfx::Surface img = image_.View();
    for (const gfx::Rect& c : area.Rects()) {
        gfx::Rect r = gfx::Intersect(c, bounds());
        if (r.Empty()) continue;
        for (int y = r.top; y < r.bottom; ++y)
            std::fill(img.Row(y) + r.left, img.Row(y) + r.right, colour);
        present(r);
    }
}

void Screen::setPower(bool on)
{
    if (on == on_) return;
    // Set before present, which reads it to choose between copying the image and writing black.
    on_ = on;
    present(bounds());
}

// Returns a copy of its own, which later drawing does not change. The bitmap starts zeroed, so
// while off there is nothing more to do.
gfx::Bitmap Screen::shown() const
{
    gfx::Bitmap out(width(), height(), 0);
    if (on_) std::memcpy(out.Data(), image_.Data(), size_t(width()) * height() * 4);
    return out;
}

void Display::forgetProcess(uint32_t pid)
{
    std::erase_if(icons, [pid](const auto& e) { return e.second.ownerPid == pid; });
    for (auto it = surfaces.begin(); it != surfaces.end();) {
        // The upper half of the key is the pid: process 7 with descriptor 12 is stored under
        // 0x70000000C. Erasing yields the next iterator, so the loop steps forward itself just for
        // entries it keeps.
        if (uint32_t(it->first >> 32) != pid) { ++it; continue; }
        // SharedSurface does not free anything itself, so the mapping and the descriptor must be
        // released before the entry is erased.
        if (it->second.map) munmap(const_cast<uint8_t*>(it->second.map), it->second.size);
        if (it->second.fd >= 0) ::close(it->second.fd);
        it = surfaces.erase(it);
    }
}

// Releases the surfaces of processes still present at the end, for the same reason as in
// forgetProcess.
Display::~Display()
{
    for (auto& [key, s] : surfaces) {
        if (s.map) munmap(const_cast<uint8_t*>(s.map), s.size);
        if (s.fd >= 0) ::close(s.fd);
    }
}

}  // namespace gwes
