#include "look/TitleColour.h"

#include <math.h>

void RgbToHsv(double red, double green, double blue, double* hue, double* saturation,
              double* value)
{
    double min = red < green ? red : green;
    if (blue < min) min = blue;
    double max = red > green ? red : green;
    if (blue > max) max = blue;

    *value = max;
    const double d = max - min;
    if (max == 0) {
        *saturation = 0;
        *hue = -1;
        return;
    }
    *saturation = d / max;
    if (*saturation == 0) {
        *hue = -1;
        return;
    }
    if (red == max)
        *hue = ((green - blue) / d) * 60;
    else if (green == max)
        *hue = ((blue - red) / d) * 60 + 120;
    else
        *hue = ((red - green) / d) * 60 + 240;
    while (*hue < 0) *hue += 360;
}

void HsvToRgb(double hue, double saturation, double value, double* red, double* green,
              double* blue)
{
    if (saturation == 0) {
        *red = *green = *blue = value;
        return;
    }
    while (hue >= 360) hue -= 360;

    const double h = hue * 0.016666666666666666;
    const int i = static_cast<int>(floor(h));
    const double f = h - i;
    const double p = (1 - saturation) * value;
    const double q = (1 - f * saturation) * value;
    const double t = (1 - (1 - f) * saturation) * value;
    switch (i) {
    case 0: *red = value; *green = t; *blue = p; break;
    case 1: *red = q; *green = value; *blue = p; break;
    case 2: *red = p; *green = value; *blue = t; break;
    case 3: *red = p; *green = q; *blue = value; break;
    case 4: *red = t; *green = p; *blue = value; break;
    case 5: *red = value; *green = p; *blue = q; break;
    }
}

int ClampChannel(double x)
{
    // Compare before converting: a double beyond int's range has no integer value.
    if (!(x > -1)) return 0;
    if (x >= 256) return 255;
    return static_cast<int>(x);
}
