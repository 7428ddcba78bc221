// Fonts: logical fonts opened through FreeType, and text metrics.
#include "gdi.h"

#include "../client.h"

using namespace coredll;
using namespace coredll::gdi;

namespace coredll::gdi {

const LOGFONTW& Font::logFont()
{
    if (points) {
        lf.lfHeight = -((points * Process().dpi + 36) / 72);
        points = 0;
    }
    return lf;
}

const gfx::Font* Font::get()
{
    if (!font) {
        logFont();
        gfx::FontSpec spec;
        for (int i = 0; i < LF_FACESIZE && lf.lfFaceName[i]; ++i) spec.family += lf.lfFaceName[i];
        // An unnamed font is the system font's face.
        if (spec.family.empty()) spec.family = u"Tahoma";
        // Sizes beyond any screen are refused by clamping: a font is never larger than this.
        spec.height = std::clamp<int>(lf.lfHeight, -2048, 2048);
        spec.weight = lf.lfWeight == FW_DONTCARE ? FW_NORMAL : int(lf.lfWeight);
        spec.italic = lf.lfItalic != 0;
        spec.underline = lf.lfUnderline != 0;
        spec.strikeOut = lf.lfStrikeOut != 0;
        font = gfx::FontLibrary::Default().Open(spec);
    }
    return font.get();
}

HGDIOBJ SelectedFont(const DC* dc) { return dc->s.font ? dc->s.font : Stock(SYSTEM_FONT); }

const gfx::Font* DCFont(DC* dc)
{
    auto* f = FindAs<Font>(SelectedFont(dc), OBJ_FONT);
    return f ? f->get() : nullptr;
}

}  // namespace coredll::gdi

extern "C" {

HFONT WINAPI CreateFontIndirectW(const LOGFONTW* lf)
{
    if (!lf) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto f = std::make_unique<Font>();
    f->type = OBJ_FONT;
    f->lf = *lf;
    f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
    Guard g(Lock());
    return static_cast<HFONT>(Insert(std::move(f)));
}

HFONT WINAPI CreateFontW(int height, int width, int escapement, int orientation, int weight,
                         DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                         DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                         DWORD pitchAndFamily, LPCWSTR face)
{
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = BYTE(italic != 0);
    lf.lfUnderline = BYTE(underline != 0);
    lf.lfStrikeOut = BYTE(strikeOut != 0);
    lf.lfCharSet = BYTE(charSet);
    lf.lfOutPrecision = BYTE(outPrecision);
    lf.lfClipPrecision = BYTE(clipPrecision);
    lf.lfQuality = BYTE(quality);
    lf.lfPitchAndFamily = BYTE(pitchAndFamily);
    for (int i = 0; face && face[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
    return CreateFontIndirectW(&lf);
}

BOOL WINAPI GetTextMetricsW(HDC hdc, LPTEXTMETRICW tm)
{
    Guard g(Lock());
    DC* dc = FindDC(hdc);
    const gfx::Font* f = dc ? DCFont(dc) : nullptr;
    if (!f || !tm) {
        SetLastError(dc ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    const gfx::TextMetrics& m = f->Metrics();
    *tm = TEXTMETRICW{};
    tm->tmHeight = m.height;
    tm->tmAscent = m.ascent;
    tm->tmDescent = m.descent;
    tm->tmInternalLeading = m.internalLeading;
    tm->tmExternalLeading = m.externalLeading;
    tm->tmAveCharWidth = m.aveCharWidth;
    tm->tmMaxCharWidth = m.maxCharWidth;
    tm->tmWeight = m.weight;
    tm->tmOverhang = m.overhang;
    tm->tmDigitizedAspectX = 96;
    tm->tmDigitizedAspectY = 96;
    tm->tmFirstChar = m.firstChar;
    tm->tmLastChar = m.lastChar;
    tm->tmDefaultChar = m.defaultChar;
    tm->tmBreakChar = m.breakChar;
    tm->tmItalic = m.italic;
    tm->tmUnderlined = m.underlined;
    tm->tmStruckOut = m.struckOut;
    // TMPF_FIXED_PITCH set means a variable-pitch font.
    bool variable = m.maxCharWidth != m.aveCharWidth;
    tm->tmPitchAndFamily = BYTE((variable ? TMPF_FIXED_PITCH : 0) | TMPF_TRUETYPE | TMPF_VECTOR |
                                (variable ? FF_SWISS : FF_MODERN));
    tm->tmCharSet = ANSI_CHARSET;
    return TRUE;
}

int WINAPI GetTextFaceW(HDC hdc, int count, LPWSTR out)
{
    Guard g(Lock());
    DC* dc = FindDC(hdc);
    auto* f = dc ? FindAs<Font>(SelectedFont(dc), OBJ_FONT) : nullptr;
    if (!f) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    int n = 0;
    while (n < LF_FACESIZE && f->logFont().lfFaceName[n]) ++n;
    if (!out) return n + 1;
    if (count <= 0) return 0;
    int m = std::min(n, count - 1);
    for (int i = 0; i < m; ++i) out[i] = f->lf.lfFaceName[i];
    out[m] = 0;
    return m;
}

}  // extern "C"
