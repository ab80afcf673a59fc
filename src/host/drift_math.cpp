// The title drift's sine and cosine, from plain double arithmetic, so the camera
// target carried into play comes out the same bits on every build: glibc's libm and
// the browser's differ in the last bit for about one angle in thirty.
//
// The angle is reduced to [-pi/4, pi/4] by the nearest multiple of pi/2, with pi/2 in
// three parts whose products by the quadrant are exact; the remainder keeps its
// rounding error (lo) for the polynomials, which are Taylor's to well below one unit
// in the last place. Accurate to within one unit in the last place for 0 <= x < 8.
#include "host/host.h"

namespace {

constexpr double two_over_pi = 0x1.45f306dc9c883p-1;
// pi/2 = half_pi_1 + half_pi_2 + half_pi_3 to about 1e-37; the first two have 33
// significant bits, so a small quadrant times either is exact.
constexpr double half_pi_1 = 0x1.921fb544p+0;
constexpr double half_pi_2 = 0x1.0b4611a6p-34;
constexpr double half_pi_3 = 0x1.3198a2e037073p-69;

struct Reduced {
    int quadrant;   // 0..3
    double hi, lo;  // x - quadrant * pi/2 = hi + lo
};

Reduced reduce(double x)
{
    const int n = static_cast<int>(x * two_over_pi + 0.5);
    const double a = x - n * half_pi_1;
    const double b = n * half_pi_2;
    const double ab = a - b;
    const double ab_error = (a - ab) - b;  // exact: a - b = ab + ab_error
    const double tail = n * half_pi_3 - ab_error;
    const double hi = ab - tail;
    return Reduced{n & 3, hi, (ab - hi) - tail};
}

// sin(hi + lo) for |hi| <= pi/4.
double sin_near_zero(double hi, double lo)
{
    const double z = hi * hi;
    const double p =
        -1.0 / 6 +
        z * (1.0 / 120 +
             z * (-1.0 / 5040 +
                  z * (1.0 / 362880 +
                       z * (-1.0 / 39916800 +
                            z * (1.0 / 6227020800.0 + z * (-1.0 / 1307674368000.0 + z * (1.0 / 355687428096000.0)))))));
    return hi + (z * hi * p + lo * (1 - z * 0.5));
}

// cos(hi + lo) for |hi| <= pi/4; 1 - z/2 is split so its rounding error is kept.
double cos_near_zero(double hi, double lo)
{
    const double z = hi * hi;
    const double q =
        1.0 / 24 +
        z * (-1.0 / 720 +
             z * (1.0 / 40320 +
                  z * (-1.0 / 3628800 + z * (1.0 / 479001600 + z * (-1.0 / 87178291200.0 + z * (1.0 / 20922789888000.0))))));
    const double half_z = 0.5 * z;
    const double w = 1.0 - half_z;
    return w + (((1.0 - w) - half_z) + (z * z * q - hi * lo));
}

}  // namespace

double drift_sin(double x)
{
    const Reduced r = reduce(x);
    switch (r.quadrant) {
    case 0: return sin_near_zero(r.hi, r.lo);
    case 1: return cos_near_zero(r.hi, r.lo);
    case 2: return -sin_near_zero(r.hi, r.lo);
    default: return -cos_near_zero(r.hi, r.lo);
    }
}

double drift_cos(double x)
{
    const Reduced r = reduce(x);
    switch (r.quadrant) {
    case 0: return cos_near_zero(r.hi, r.lo);
    case 1: return -sin_near_zero(r.hi, r.lo);
    case 2: return -cos_near_zero(r.hi, r.lo);
    default: return sin_near_zero(r.hi, r.lo);
    }
}
