// MulDiv: a * b / c without the overflow of 32-bit arithmetic.
#include <windows.h>

#include <cstdint>

extern "C" {

int WINAPI MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0) return -1;
    const int64_t product = int64_t(number) * numerator;
    const bool negative = (product < 0) != (denominator < 0);
    const int64_t a = product < 0 ? -product : product;
    const int64_t d = denominator < 0 ? -int64_t(denominator) : int64_t(denominator);
    // Rounded to the nearest; halves away from zero.
    int64_t q = (a + d / 2) / d;
    if (negative) q = -q;
    return q > INT32_MAX || q < INT32_MIN ? -1 : int(q);
}

}  // extern "C"
