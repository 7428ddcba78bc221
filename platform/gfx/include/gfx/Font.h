// Fonts through FreeType: GDI-style sizes and metrics, measurement and antialiased drawing of
// UTF-16 text.
//
// A FontLibrary maps family names to font files; the default one knows the device's fonts
// ("Tahoma" from /usr/share/wine/fonts, with DejaVu Sans for anything else or when Tahoma is not
// installed). Fonts are shared and thread-safe; glyphs are cached per font. Drawing is integer
// arithmetic on FreeType's hinted output, so the same text gives the same pixels every run.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "gfx/Surface.h"

namespace gfx {

struct FontSpec {
    std::u16string family;  // matched without regard to ASCII case
    // LOGFONT lfHeight: < 0 is the em (character) height in pixels, > 0 the cell height
    // (ascent + descent, including internal leading), 0 a default em height of 12 pixels.
    int height = 0;
    int weight = 400;       // >= 600 is bold
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
};

// The TEXTMETRIC values GDI reports.
struct TextMetrics {
    int height = 0, ascent = 0, descent = 0;
    int internalLeading = 0, externalLeading = 0;
    int aveCharWidth = 0, maxCharWidth = 0;
    int weight = 400, overhang = 0;
    bool italic = false, underlined = false, struckOut = false;
    char16_t firstChar = 0x20, lastChar = 0xFFFC, defaultChar = 0x1F, breakChar = 0x20;
};

// Where Draw's y coordinate is (TA_TOP, TA_BASELINE, TA_BOTTOM).
enum class TextOrigin { kTop, kBaseline, kBottom };

struct TextDrawOptions {
    TextOrigin origin = TextOrigin::kTop;
    // Fill the text's cell (its advance by the font height) with this colour first (OPAQUE).
    std::optional<Colour> background;
    // ExtTextOut's lpDx: the advance after each UTF-16 unit, replacing the font's advances.
    std::span<const int> dx;
};

class Font {
public:
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const TextMetrics& Metrics() const { return metrics_; }
    const FontSpec& Spec() const { return spec_; }
    const std::string& FilePath() const { return path_; }
    // The family name of the file actually used (e.g. "DejaVu Sans" when Tahoma is missing).
    const std::string& FaceName() const { return faceName_; }
    bool SyntheticBold() const { return syntheticBold_; }

    // Advance width of one code point in pixels.
    int Advance(char32_t c) const;
    // Width (sum of advances) and height (the font height) of a string.
    Size Extent(std::u16string_view text) const;
    // For each UTF-16 unit, the width of the text up to and including it (GetTextExtentExPoint's
    // partial extents). Both units of a surrogate pair get the extent after the pair.
    std::vector<int> PartialExtents(std::u16string_view text) const;
    // How many UTF-16 units fit in maxExtent pixels (never splitting a surrogate pair).
    int FitCount(std::u16string_view text, int maxExtent) const;
    // The underline (or strike-out) bar below (above) a baseline: top offset from the baseline
    // (positive is down) and thickness, both in pixels.
    struct Bar {
        int offset, thickness;
    };
    Bar Underline() const { return underline_; }
    Bar StrikeOut() const { return strikeOut_; }

    // Draw text with its left edge at x; y per options.origin. Returns the advance used.
    int Draw(const Surface& dst, int x, int y, std::u16string_view text, Colour colour,
             const Clip& clip = Clip::All(), const TextDrawOptions& options = {}) const;

private:
    friend class FontLibrary;
    struct Glyph;
    struct Impl;
    Font() = default;
    const Glyph& GlyphFor(char32_t c) const;  // with mutex_ held

    FontSpec spec_;
    std::string path_, faceName_;
    TextMetrics metrics_;
    Bar underline_{}, strikeOut_{};
    bool syntheticBold_ = false;
    std::unique_ptr<Impl> impl_;
    mutable std::mutex mutex_;
};

class FontLibrary {
public:
    struct Family {
        std::string name;  // ASCII, compared without case
        std::string regular, bold;  // bold may be empty: emboldened regular then
    };
    // families are tried by name; `fallback` serves every other name and any family whose
    // files fail to load.
    FontLibrary(std::vector<Family> families, Family fallback);
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // The device's fonts.
    static FontLibrary& Default();

    // A font for spec; the same spec gives the same shared font while it is in use. nullptr
    // only when neither the family's nor the fallback's files can be loaded.
    std::shared_ptr<const Font> Open(const FontSpec& spec);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// UTF-16 decoding shared by the text code: the code point at text[i] and how many units it
// takes (a lone surrogate is U+FFFD, one unit).
char32_t DecodeUtf16(std::u16string_view text, size_t i, size_t* units);

}  // namespace gfx
