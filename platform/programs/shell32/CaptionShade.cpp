// The caption shade: colours worked out in HSV (hue in degrees, value on the 0..255 scale of
// the channels) and drawn as horizontal gradient ramps meeting at the screen's centre.
#include "CaptionShade.h"

#include <cmath>

namespace shell {

namespace {

struct Hsv {
    double hue = -1;   // -1: undefined (a grey)
    double saturation = 0;
    double value = 0;
};

Hsv ToHsv(double r, double g, double b)
{
    double low = r < g ? r : g;
    low = low < b ? low : b;
    double high = r > g ? r : g;
    high = high > b ? high : b;
    Hsv out;
    out.value = high;
    double range = high - low;
    if (high == 0) return out;
    out.saturation = range / high;
    if (out.saturation == 0) return out;
    if (r == high) out.hue = (g - b) / range * 60;
    else if (g == high) out.hue = (b - r) / range * 60 + 120;
    else out.hue = (r - g) / range * 60 + 240;
    while (out.hue < 0) out.hue += 360;
    return out;
}

// False when the hue falls in no sector (an undefined hue with some saturation).
bool ToRgb(double hue, double saturation, double value, double rgb[3])
{
    if (saturation == 0) {
        rgb[0] = rgb[1] = rgb[2] = value;
        return true;
    }
    while (hue >= 360) hue -= 360;
    double h = hue * 0.016666666666666666;
    int sector = int(std::floor(h));
    double f = h - sector;
    double p = (1 - saturation) * value;
    double q = (1 - f * saturation) * value;
    double t = (1 - (1 - f) * saturation) * value;
    double out[6][3] = {{value, t, p}, {q, value, p}, {p, value, t},
                        {p, q, value}, {t, p, value}, {value, p, q}};
    if (sector < 0 || sector > 5) return false;
    for (int i = 0; i < 3; ++i) rgb[i] = out[sector][i];
    return true;
}

int Channel(double x)
{
    int n = int(x);   // truncates toward zero
    return n < 0 ? 0 : n > 255 ? 255 : n;
}

struct Pair {
    COLORREF centre;
    COLORREF edge;
};

COLORREF FromRgb(const double rgb[3])
{
    return RGB(Channel(rgb[0]), Channel(rgb[1]), Channel(rgb[2]));
}

// The centre colour may be brightened past white: the excess takes saturation away instead.
// The edge colour may be darkened past black: the shortfall adds saturation instead.
Pair MakePair(const Hsv& base, double centreSat, double centreVal, double edgeSat, double edgeVal)
{
    if (centreVal > 255) {
        centreSat -= (centreVal - 255) * 0.00392156862745098;
        centreVal = 255;
    }
    if (centreSat < 0) centreSat = 0;
    if (edgeVal < 0) {
        edgeSat -= edgeVal * 0.00390625;
        edgeVal = 0;
    }
    if (edgeSat > 1) edgeSat = 1;
    double centre[3] = {0, 0, 0};
    double edge[3];
    ToRgb(base.hue, centreSat, centreVal, centre);
    // A grey has no hue to saturate toward: its edge keeps the centre colour.
    if (!ToRgb(base.hue, edgeSat, edgeVal, edge))
        for (int i = 0; i < 3; ++i) edge[i] = centre[i];
    return {FromRgb(centre), FromRgb(edge)};
}

TRIVERTEX Vertex(int x, int y, COLORREF c)
{
    TRIVERTEX v;
    v.x = x;
    v.y = y;
    v.Red = COLOR16(GetRValue(c) << 8);
    v.Green = COLOR16(GetGValue(c) << 8);
    v.Blue = COLOR16(GetBValue(c) << 8);
    v.Alpha = 0;
    return v;
}

void Ramp(HDC dc, int x0, int y0, COLORREF c0, int x1, int y1, COLORREF c1)
{
    TRIVERTEX vertices[2] = {Vertex(x0, y0, c0), Vertex(x1, y1, c1)};
    GRADIENT_RECT rect = {0, 1};
    GradientFill(dc, vertices, 2, &rect, 1, GRADIENT_FILL_RECT_H);
}

// One band of rows: a ramp from the screen's left edge to its centre and one from the centre
// to its right edge, each drawn only where it meets rect.
void Band(HDC dc, const RECT& rect, int screenX, int y0, int y1, const Pair& pair)
{
    int half = GetSystemMetrics(SM_CXSCREEN) / 2;
    if (rect.left < half - screenX)
        Ramp(dc, -screenX, y0, pair.edge, half - screenX, y1, pair.centre);
    if (rect.right > half - screenX)
        Ramp(dc, half - screenX, y0, pair.centre, 2 * half - screenX, y1, pair.edge);
}

}  // namespace

COLORREF CaptionColour(int osVersion)
{
    if (osVersion >= 500) return GetSysColor(COLOR_ACTIVECAPTION);
    COLORREF colour = GetSysColor(COLOR_ACTIVECAPTION);
    HKEY key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, TEXT("Software\\Microsoft\\Color"), 0, 0, &key) ==
        ERROR_SUCCESS) {
        DWORD value = 0, size = sizeof(value), type = 0;
        if (RegQueryValueExW(key, TEXT("8"), nullptr, &type, reinterpret_cast<BYTE*>(&value),
                             &size) == ERROR_SUCCESS &&
            size == sizeof(value))
            colour = value & 0x00FFFFFF;
        RegCloseKey(key);
    }
    return colour;
}

void PaintCaption(HDC dc, const RECT& rect, COLORREF colour, int screenX, int bandTop,
                  int osVersion, int scale)
{
    if (osVersion < 500) {
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc, &rect, brush);
        DeleteObject(brush);
        return;
    }
    Hsv base = ToHsv(GetRValue(colour), GetGValue(colour), GetBValue(colour));
    double s = base.saturation, v = base.value;
    if (osVersion < 502) {
        Band(dc, rect, screenX, rect.top, rect.bottom,
             MakePair(base, s - 0.12, v + 30, s + 0.12, v - 26));
        return;
    }
    // The lit strip: 9 bands per scale step, each starting at bandTop and one row shorter than
    // the one before, so that the lightest band ends up on top; then the body below them.
    int n = 9 * scale;
    double ds = scale;
    for (int i = 0; i <= n; ++i) {
        double k = i;
        Pair pair = MakePair(base, (0.78 - (k * 0.026) / ds) * s, ((k * 0.014) / ds + 0.88) * v,
                             (0.5 - (k * 0.0128) / ds) * s, ((k * 0.06) / ds + 0.32) * v);
        int top = i == n ? rect.top : bandTop;
        Band(dc, rect, screenX, top, bandTop + scale + (n - i), pair);
    }
    Band(dc, rect, screenX, bandTop + n, rect.bottom,
         MakePair(base, s * 1.18, v * 0.78, s * 1.18, v * 0.36));
}

}  // namespace shell
