#include "gfx/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "Raster.h"
#include "gfx/Draw.h"

namespace gfx {

char32_t DecodeUtf16(std::u16string_view text, size_t i, size_t* units)
{
    char16_t c = text[i];
    *units = 1;
    if (c >= 0xD800 && c < 0xDC00) {
        if (i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            *units = 2;
            return 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
        }
        return 0xFFFD;
    }
    if (c >= 0xDC00 && c < 0xE000) return 0xFFFD;
    return c;
}

namespace {

// One FreeType library; faces are created and destroyed under its lock, and every face keeps
// it alive.
struct Library {
    FT_Library ft = nullptr;
    std::mutex mutex;
    Library()
    {
        if (FT_Init_FreeType(&ft)) ft = nullptr;
    }
    ~Library()
    {
        if (ft) FT_Done_FreeType(ft);
    }
};

// A font file's bytes, mapped read-only: a program that draws text opens several fonts of a
// megabyte or more and FreeType reads little of each, so a copy in the heap would cost more
// than the text.
struct MappedFile {
    const uint8_t* bytes = nullptr;
    size_t length = 0;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    MappedFile() = default;
    ~MappedFile()
    {
        if (bytes) munmap(const_cast<uint8_t*>(bytes), length);
    }
    const uint8_t* data() const { return bytes; }
    size_t size() const { return length; }
    bool empty() const { return length == 0; }
};
using FileBytes = std::shared_ptr<const MappedFile>;

FileBytes ReadFile(const std::string& path)
{
    if (path.empty()) return nullptr;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    auto file = std::make_shared<MappedFile>();
    // No font is this big.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
        st.st_size <= (off_t(64) << 20)) {
        void* map = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (map != MAP_FAILED) {
            file->bytes = static_cast<const uint8_t*>(map);
            file->length = size_t(st.st_size);
        }
    }
    close(fd);
    return file->bytes ? file : nullptr;
}

// A face on a shared file, sized to a fractional pixel em.
struct Face {
    std::shared_ptr<Library> lib;
    FileBytes bytes;
    FT_Face face = nullptr;

    ~Face()
    {
        if (face) {
            std::lock_guard lock(lib->mutex);
            FT_Done_Face(face);
        }
    }
    bool Open(std::shared_ptr<Library> l, FileBytes b, double ppem)
    {
        lib = std::move(l);
        bytes = std::move(b);
        if (!lib->ft || !bytes || bytes->empty()) return false;
        {
            std::lock_guard lock(lib->mutex);
            if (FT_New_Memory_Face(lib->ft, bytes->data(), FT_Long(bytes->size()), 0, &face)) {
                face = nullptr;
                return false;
            }
        }
        if (!FT_IS_SCALABLE(face)) return false;
        return FT_Set_Char_Size(face, 0, FT_F26Dot6(std::lround(ppem * 64)), 72, 72) == 0;
    }
    FT_UInt Index(char32_t c) const
    {
        FT_UInt i = FT_Get_Char_Index(face, c);
        // Symbol fonts (Marlett, Wingdings) map their characters at U+F000.
        if (i == 0 && c < 0x100 && face->charmap && face->charmap->encoding == FT_ENCODING_MS_SYMBOL)
            i = FT_Get_Char_Index(face, 0xF000 + c);
        return i;
    }
};

std::string AsciiLower(std::u16string_view s)
{
    std::string out;
    for (char16_t c : s) {
        if (c >= 0x80) return "\x01";  // matches no family name
        out.push_back(char(c >= 'A' && c <= 'Z' ? c + 32 : c));
    }
    return out;
}

std::string AsciiLower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
    return out;
}

}  // namespace

struct Font::Glyph {
    int advance = 0;
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<uint8_t> coverage;  // width * height, 0..255
};

struct Font::Impl {
    Face main, fallback;
    bool hasFallback = false;
    bool italic = false;
    // Thicken the outlines of a bold file whose strokes are no heavier than the regular
    // file's (the advances already are bold); by this many 26.6 units.
    FT_Pos thicken = 0;
    std::unordered_map<char32_t, Glyph> glyphs;
};

Font::~Font() = default;

const Font::Glyph& Font::GlyphFor(char32_t c) const
{
    auto& cache = impl_->glyphs;
    if (auto it = cache.find(c); it != cache.end()) return it->second;
    if (cache.size() >= 4096) cache.clear();  // bound the memory of rarely repeated text
    Glyph g;
    const Face* face = &impl_->main;
    FT_UInt index = face->Index(c);
    if (index == 0 && impl_->hasFallback && impl_->fallback.Index(c) != 0) {
        face = &impl_->fallback;
        index = face->Index(c);
    }
    FT_Face f = face->face;
    // Hinted across the baseline only: each glyph advances by its designed width rounded to
    // whole pixels, as the platform's text does with its well-hinted Tahoma. Full hinting of
    // this file's outlines widens many small glyphs by a pixel (at 8 points "a", "e" and "T"
    // take 7 pixels instead of 6), so text set for the platform would not fit.
    constexpr FT_Int32 kLoad = FT_LOAD_TARGET_LIGHT;
    if (FT_Load_Glyph(f, index, kLoad | FT_LOAD_NO_BITMAP) == 0 ||
        FT_Load_Glyph(f, index, kLoad) == 0) {
        FT_GlyphSlot slot = f->glyph;
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            if (syntheticBold_) FT_GlyphSlot_Embolden(slot);
            if (impl_->thicken) FT_Outline_Embolden(&slot->outline, impl_->thicken);
            if (impl_->italic) FT_GlyphSlot_Oblique(slot);
        }
        g.advance = int((slot->advance.x + 32) >> 6);
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0) {
            const FT_Bitmap& bm = slot->bitmap;
            g.left = slot->bitmap_left;
            g.top = slot->bitmap_top;
            g.width = int(bm.width);
            g.height = int(bm.rows);
            g.coverage.resize(size_t(g.width) * g.height);
            for (int y = 0; y < g.height; ++y) {
                const uint8_t* row = bm.buffer + ptrdiff_t(y) * bm.pitch;
                for (int x = 0; x < g.width; ++x) {
                    uint8_t v = bm.pixel_mode == FT_PIXEL_MODE_MONO
                                    ? ((row[x / 8] >> (7 - x % 8)) & 1) * 255
                                    : row[x];
                    g.coverage[size_t(y) * g.width + x] = v;
                }
            }
        }
    }
    return cache.emplace(c, std::move(g)).first->second;
}

int Font::Advance(char32_t c) const
{
    std::lock_guard lock(mutex_);
    return GlyphFor(c).advance;
}

Size Font::Extent(std::u16string_view text) const
{
    std::lock_guard lock(mutex_);
    int64_t w = 0;
    for (size_t i = 0, n; i < text.size(); i += n) w += GlyphFor(DecodeUtf16(text, i, &n)).advance;
    return {SaturateInt(w), metrics_.height};
}

std::vector<int> Font::PartialExtents(std::u16string_view text) const
{
    std::lock_guard lock(mutex_);
    std::vector<int> out(text.size());
    int64_t w = 0;
    for (size_t i = 0, n; i < text.size(); i += n) {
        w += GlyphFor(DecodeUtf16(text, i, &n)).advance;
        for (size_t k = 0; k < n; ++k) out[i + k] = SaturateInt(w);
    }
    return out;
}

int Font::FitCount(std::u16string_view text, int maxExtent) const
{
    std::lock_guard lock(mutex_);
    int64_t w = 0;
    size_t fit = 0;
    for (size_t i = 0, n; i < text.size(); i += n) {
        w += GlyphFor(DecodeUtf16(text, i, &n)).advance;
        if (w > maxExtent) break;
        fit = i + n;
    }
    return int(fit);
}

int Font::Draw(const Surface& dst, int x, int y, std::u16string_view text, Colour colour,
               const Clip& clip, const TextDrawOptions& options) const
{
    std::lock_guard lock(mutex_);
    colour &= 0x00FFFFFF;
    const int64_t baseline = options.origin == TextOrigin::kTop      ? int64_t(y) + metrics_.ascent
                             : options.origin == TextOrigin::kBottom ? int64_t(y) - metrics_.descent
                                                                     : int64_t(y);
    // Advances first: the background and the bars span the whole text.
    std::vector<int> advances;
    std::vector<const Glyph*> glyphs;
    int64_t total = 0;
    for (size_t i = 0, n; i < text.size(); i += n) {
        const Glyph& g = GlyphFor(DecodeUtf16(text, i, &n));
        int adv = g.advance;
        if (!options.dx.empty()) {
            adv = 0;
            for (size_t k = i; k < i + n && k < options.dx.size(); ++k) adv += options.dx[k];
        }
        glyphs.push_back(&g);
        advances.push_back(adv);
        total += adv;
    }
    const int64_t top = baseline - metrics_.ascent;
    auto rect64 = [](int64_t l, int64_t t, int64_t r, int64_t b) {
        return Rect{SaturateInt(l), SaturateInt(t), SaturateInt(r), SaturateInt(b)};
    };
    if (options.background)
        FillRect(dst, Normalized(rect64(x, top, x + total, top + metrics_.height)),
                 *options.background & 0x00FFFFFF, clip);

    int64_t pen = x;
    for (size_t gi = 0; gi < glyphs.size(); ++gi) {
        const Glyph& g = *glyphs[gi];
        const int64_t gx = pen + g.left, gy = baseline - g.top;
        pen += advances[gi];
        if (g.coverage.empty()) continue;
        const Rect area = rect64(gx, gy, gx + g.width, gy + g.height);
        detail::ForEachClipped(dst, area, clip, [&](const Rect& a) {
            for (int py = a.top; py < a.bottom; ++py) {
                const uint8_t* cov = g.coverage.data() + size_t(py - gy) * g.width;
                uint32_t* row = dst.Row(py);
                for (int px = a.left; px < a.right; ++px) {
                    const uint32_t al = cov[px - gx];
                    if (al == 0) continue;
                    if (al == 255) {
                        row[px] = colour;
                        continue;
                    }
                    const uint32_t d = row[px];
                    uint32_t out = 0;
                    for (int sh = 0; sh <= 16; sh += 8) {
                        uint32_t sc = (colour >> sh) & 0xFF, dc = (d >> sh) & 0xFF;
                        out |= ((sc * al + dc * (255 - al) + 127) / 255) << sh;
                    }
                    row[px] = out;
                }
            }
        });
    }
    auto bar = [&](Bar b) {
        FillRect(dst, Normalized(rect64(x, baseline + b.offset, x + total,
                                        baseline + b.offset + b.thickness)),
                 colour, clip);
    };
    if (spec_.underline) bar(underline_);
    if (spec_.strikeOut) bar(strikeOut_);
    return SaturateInt(total);
}

// ---------------------------------------------------------------------------------------------

struct FontLibrary::Impl {
    std::shared_ptr<Library> lib = std::make_shared<Library>();
    std::vector<Family> families;
    Family fallback;
    std::mutex mutex;
    std::map<std::string, FileBytes> files;  // null when the file did not load
    std::map<std::string, std::weak_ptr<const Font>> fonts;

    FileBytes File(const std::string& path)
    {
        if (path.empty()) return nullptr;
        auto it = files.find(path);
        if (it == files.end()) it = files.emplace(path, ReadFile(path)).first;
        return it->second;
    }
    std::shared_ptr<const Font> Build(const FontSpec& spec, const Family& family);
};

FontLibrary::FontLibrary(std::vector<Family> families, Family fallback)
    : impl_(std::make_unique<Impl>())
{
    for (Family& f : families) f.name = AsciiLower(f.name);
    impl_->families = std::move(families);
    impl_->fallback = std::move(fallback);
}

FontLibrary::~FontLibrary() = default;

FontLibrary& FontLibrary::Default()
{
    static const std::string wine = "/usr/share/wine/fonts/";
    static const std::string dejavu = "/usr/share/fonts/truetype/dejavu/";
    static FontLibrary lib(
        {
            {"Tahoma", wine + "tahoma.ttf", wine + "tahomabd.ttf"},
            {"Marlett", wine + "marlett.ttf", ""},
            {"Symbol", wine + "symbol.ttf", ""},
            {"Wingdings", wine + "wingding.ttf", ""},
            {"Courier New", dejavu + "DejaVuSansMono.ttf", dejavu + "DejaVuSansMono-Bold.ttf"},
        },
        {"DejaVu Sans", dejavu + "DejaVuSans.ttf", dejavu + "DejaVuSans-Bold.ttf"});
    return lib;
}

std::shared_ptr<const Font> FontLibrary::Impl::Build(const FontSpec& spec, const Family& family)
{
    const bool bold = spec.weight >= 600;
    FileBytes boldBytes = bold ? File(family.bold) : nullptr;
    FileBytes bytes = boldBytes ? boldBytes : File(family.regular);
    if (!bytes) return nullptr;

    // Work out the em size from the OS/2 (or hhea) ascent and descent, as GDI does.
    Face probe;
    if (!probe.Open(lib, bytes, 12)) return nullptr;
    FT_Face pf = probe.face;
    const double upem = pf->units_per_EM ? pf->units_per_EM : 2048;
    double winAscent = pf->ascender, winDescent = -pf->descender;
    double xAvg = 0, strikePos = 0, strikeSize = 0;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(pf, FT_SFNT_OS2));
        os2 && os2->version != 0xFFFF) {
        if (os2->usWinAscent + os2->usWinDescent > 0)
            winAscent = os2->usWinAscent, winDescent = os2->usWinDescent;
        xAvg = os2->xAvgCharWidth;
        strikePos = os2->yStrikeoutPosition;
        strikeSize = os2->yStrikeoutSize;
    }
    if (winAscent + winDescent <= 0) winAscent = upem * 0.8, winDescent = upem * 0.2;
    const double lineGap = pf->height - (pf->ascender - pf->descender);

    int requested = spec.height == 0 ? -12 : std::clamp(spec.height, -1000, 1000);
    double ppem;
    TextMetrics m;
    if (requested < 0) {
        ppem = -requested;
        m.ascent = int(std::lround(winAscent * ppem / upem));
        m.descent = int(std::lround(winDescent * ppem / upem));
    } else {
        ppem = requested * upem / (winAscent + winDescent);
        m.ascent = int(std::lround(winAscent * requested / (winAscent + winDescent)));
        m.descent = requested - m.ascent;
    }
    ppem = std::max(ppem, 1.0);
    const double scale = ppem / upem;
    m.height = m.ascent + m.descent;
    m.internalLeading = std::max(0, m.height - int(std::lround(ppem)));
    m.externalLeading = std::max(
        0, int(std::lround((lineGap - ((winAscent + winDescent) - (pf->ascender - pf->descender))) *
                           scale)));
    m.maxCharWidth = int(std::lround((pf->bbox.xMax - pf->bbox.xMin) * scale));
    m.weight = bold ? 700 : 400;
    m.italic = spec.italic;
    m.underlined = spec.underline;
    m.struckOut = spec.strikeOut;

    std::shared_ptr<Font> font(new Font());
    font->impl_ = std::make_unique<Font::Impl>();
    if (!font->impl_->main.Open(lib, bytes, ppem)) return nullptr;
    font->spec_ = spec;
    font->path_ = boldBytes ? family.bold : family.regular;
    font->faceName_ = pf->family_name ? pf->family_name : family.name;
    font->syntheticBold_ = bold && !boldBytes;
    font->impl_->italic = spec.italic;
    if (boldBytes) {
        // Compare the stem of 'l' in both files: a bold file drawn with the regular strokes
        // gets them thickened so that bold text looks bold.
        Face regular;
        FileBytes regularBytes = File(family.regular);
        if (regularBytes && regular.Open(lib, regularBytes, 12)) {
            auto stem = [](FT_Face f) -> FT_Pos {
                FT_UInt i = FT_Get_Char_Index(f, 'l');
                if (!i || FT_Load_Glyph(f, i, FT_LOAD_NO_SCALE)) return 0;
                return f->glyph->metrics.width * 2048 / std::max<FT_UShort>(f->units_per_EM, 1);
            };
            FT_Pos b = stem(pf), r = stem(regular.face);
            if (b > 0 && r > 0 && b * 100 < r * 115)
                font->impl_->thicken = std::max<FT_Pos>(16, FT_Pos(std::lround(ppem * 64 / 14)));
        }
    }
    if (const Family& fb = fallback; &family != &fallback) {
        FileBytes fbBytes = bold ? File(fb.bold) : nullptr;
        if (!fbBytes) fbBytes = File(fb.regular);
        if (fbBytes && fbBytes != bytes)
            font->impl_->hasFallback = font->impl_->fallback.Open(lib, fbBytes, ppem);
    }
    font->metrics_ = m;
    if (xAvg > 0)
        font->metrics_.aveCharWidth = int(std::lround(xAvg * scale)) + (font->syntheticBold_ ? 1 : 0);
    else
        font->metrics_.aveCharWidth = font->GlyphFor(U'x').advance;

    const double ulPos = pf->underline_position, ulSize = pf->underline_thickness;
    int th = std::max(1, int(std::lround(ulSize * scale)));
    int off = int(std::lround(-ulPos * scale)) - th / 2;
    off = std::max(1, std::min(off, m.descent - th));
    font->underline_ = {std::max(1, off), th};
    int sth = std::max(1, int(std::lround((strikeSize > 0 ? strikeSize : ulSize) * scale)));
    int spos = int(std::lround((strikePos > 0 ? strikePos : upem * 0.25) * scale));
    font->strikeOut_ = {-spos, sth};
    return font;
}

std::shared_ptr<const Font> FontLibrary::Open(const FontSpec& spec)
{
    const std::string name = AsciiLower(spec.family);
    const std::string key = name + '|' + std::to_string(spec.height) + '|' +
                            (spec.weight >= 600 ? 'b' : 'n') + (spec.italic ? 'i' : 'n') +
                            (spec.underline ? 'u' : 'n') + (spec.strikeOut ? 's' : 'n');
    std::lock_guard lock(impl_->mutex);
    if (auto it = impl_->fonts.find(key); it != impl_->fonts.end())
        if (auto f = it->second.lock()) return f;
    const Family* family = &impl_->fallback;
    for (const Family& f : impl_->families)
        if (f.name == name) family = &f;
    auto font = impl_->Build(spec, *family);
    if (!font && family != &impl_->fallback) font = impl_->Build(spec, impl_->fallback);
    if (!font) return nullptr;
    for (auto it = impl_->fonts.begin(); it != impl_->fonts.end();)
        it = it->second.expired() ? impl_->fonts.erase(it) : std::next(it);
    impl_->fonts[key] = font;
    return font;
}

}  // namespace gfx
