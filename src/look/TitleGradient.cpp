#include "look/TitleColour.h"

#include "shell/AppState.h"

namespace {

struct Hsv {
    double hue, saturation, value;
};

// The centre colour may not be brighter than 255: the excess is taken from the saturation.
void AdjustCentre(double* saturation, double* value)
{
    if (*value > 255) {
        *saturation -= (*value - 255) * 0.00392156862745098;
        *value = 255;
    }
    if (*saturation < 0) *saturation = 0;
}

// The edge colour may not be darker than 0: the shortfall goes into the saturation.
void AdjustEdge(double* saturation, double* value)
{
    if (*value < 0) {
        *saturation -= *value * 0.00390625;
        *value = 0;
    }
    if (*saturation > 1) *saturation = 1;
}

COLORREF ChannelsToColour(double red, double green, double blue)
{
    return RGB(ClampChannel(red), ClampChannel(green), ClampChannel(blue));
}

// Both colours go through the same channels: an edge colour whose hue names no sector keeps
// the centre's channels, so such a band shows the centre colour across.
void ShadeBand(const Hsv& colour, double centreSaturation, double centreValue,
               double edgeSaturation, double edgeValue, int y0, int y1, TitleBand* band)
{
    double red = 0, green = 0, blue = 0;
    AdjustCentre(&centreSaturation, &centreValue);
    HsvToRgb(colour.hue, centreSaturation, centreValue, &red, &green, &blue);
    band->centre = ChannelsToColour(red, green, blue);
    AdjustEdge(&edgeSaturation, &edgeValue);
    HsvToRgb(colour.hue, edgeSaturation, edgeValue, &red, &green, &blue);
    band->edge = ChannelsToColour(red, green, blue);
    band->y0 = y0;
    band->y1 = y1;
}

TRIVERTEX Vertex(int x, int y, COLORREF colour)
{
    TRIVERTEX vertex;
    vertex.x = x;
    vertex.y = y;
    vertex.Red = static_cast<COLOR16>(GetRValue(colour) << 8);
    vertex.Green = static_cast<COLOR16>(GetGValue(colour) << 8);
    vertex.Blue = static_cast<COLOR16>(GetBValue(colour) << 8);
    vertex.Alpha = 0;
    return vertex;
}

BOOL FillRamp(HDC dc, const TRIVERTEX& left, const TRIVERTEX& right)
{
    TRIVERTEX vertices[2] = {left, right};
    GRADIENT_RECT mesh = {0, 1};
    return GradientFill(dc, vertices, 2, &mesh, 1, GRADIENT_FILL_RECT_H);
}

// The ramps are fixed on the screen, from its left edge to its centre and on to its right edge;
// the dc clips them to its own extent.
BOOL FillBand(HDC dc, const TitleBand& band, const RECT& rect, int half, int screenX)
{
    BOOL result = TRUE;
    const int centre = half - screenX;
    if (rect.left < centre)
        result = FillRamp(dc, Vertex(-screenX, band.y0, band.edge),
                          Vertex(centre, band.y1, band.centre));
    if (rect.right > centre)
        result = FillRamp(dc, Vertex(centre, band.y0, band.centre),
                          Vertex(2 * half - screenX, band.y1, band.edge));
    return result;
}

}  // namespace

int TitleGradientBands(COLORREF colour, UINT osVersion, int scale, int top, int bottom,
                       TitleBand bands[kMaxTitleBands])
{
    if (osVersion < kCe5) return 0;

    Hsv hsv;
    RgbToHsv(GetRValue(colour), GetGValue(colour), GetBValue(colour), &hsv.hue, &hsv.saturation,
             &hsv.value);
    const double S = hsv.saturation, V = hsv.value;
    if (osVersion < kWm6) {
        ShadeBand(hsv, S - 0.12, V + 30, S + 0.12, V - 26, top, bottom, &bands[0]);
        return 1;
    }

    // Windows Mobile 6: a lit strip along the top, built from bands that all start at the top,
    // each a row shorter than the one before, and the body painted over their lower part.
    if (scale < 1) scale = 1;   // the display scale is 1 or 2, and so is the bands' room
    if (scale > 2) scale = 2;
    const int n = 9 * scale;
    const double s = scale;
    int count = 0;
    for (int i = 0; i <= n; ++i) {
        const double di = i;
        ShadeBand(hsv, (0.78 - (di * 0.026) / s) * S, ((di * 0.014) / s + 0.88) * V,
                  (0.5 - (di * 0.0128) / s) * S, ((di * 0.06) / s + 0.32) * V, top,
                  top + scale + (n - i), &bands[count++]);
    }
    ShadeBand(hsv, S * 1.18, V * 0.78, S * 1.18, V * 0.36, top + n, bottom, &bands[count++]);
    return count;
}

BOOL PaintTitleGradient(HDC dc, COLORREF colour, const RECT* rect, int screenX)
{
    TitleBand bands[kMaxTitleBands];
    const int count = TitleGradientBands(colour, AppState.osVersion, AppState.displayScale,
                                         rect->top, rect->bottom, bands);
    if (count == 0) return FillRect(dc, rect, AppState.titleBrush);

    const int half = GetSystemMetrics(SM_CXSCREEN) / 2;
    BOOL result = TRUE;
    for (int i = 0; i < count; ++i) result = FillBand(dc, bands[i], *rect, half, screenX);
    return result;
}
