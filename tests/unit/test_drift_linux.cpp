#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "game_state.h"
#include "host/host.h"

namespace {

// Units in the last place between two doubles of one sign.
int64_t ulps(double a, double b)
{
    int64_t ia, ib;
    std::memcpy(&ia, &a, 8);
    std::memcpy(&ib, &b, 8);
    return ia > ib ? ia - ib : ib - ia;
}

// Whether some float target t with 64 <= |t| < 4096 moves to another float by a
// than by b. Within one binade the sum's rounding depends only on the addend and
// the parity of t's last bit, so two targets of each parity inside each binade,
// and those next to its ends where the sum leaves it, stand for all of them.
bool moves_a_target_apart(double a, double b)
{
    for (int e = 6; e <= 11; e++) {
        const float base = std::ldexp(1.0f, e), u = std::ldexp(1.0f, e - 23);
        const float targets[] = {base, base + u, base + 2 * u, base + 8 * u, base + 9 * u,
                                 2 * base - u, 2 * base - 2 * u, 2 * base - 3 * u};
        for (float t : targets)
            for (float s : {t, -t})
                if (static_cast<float>(s + a) != static_cast<float>(s + b)) return true;
    }
    return false;
}

}  // namespace

// Every angle the title drift can ever reach: from the reset's 1 degree, 0.1 more a
// frame, wrapped below 360, until a lap starts where an earlier lap started (about
// 5.8 million angles, a day of title). Against the C library's sin and cos, which
// the desktop used before: the same within one unit in the last place, and never a
// different float for the camera target anywhere the drift takes it (it stays
// within x 150..1400, y 200..1400; the city ends below 4096), so the desktop
// drifts exactly as it did.
TEST(Drift, SameCameraAsTheCLibraryAtEveryAngleOfTheDrift)
{
    float angle = 1.0f, first_lap = -1.0f;
    long angles = 0, differing = 0;
    for (;; angles++) {
        const double x = angle * rad_conv;
        const double s = drift_sin(x), c = drift_cos(x), libm_s = std::sin(x), libm_c = std::cos(x);
        if (s != libm_s || c != libm_c) {
            differing++;
            ASSERT_LE(ulps(s, libm_s), 1) << "sin at " << angle << " degrees";
            ASSERT_LE(ulps(c, libm_c), 1) << "cos at " << angle << " degrees";
            ASSERT_FALSE(moves_a_target_apart(s, libm_s)) << "sin at " << angle << " degrees";
            ASSERT_FALSE(moves_a_target_apart(c, libm_c)) << "cos at " << angle << " degrees";
        }
        angle = static_cast<float>(angle + 0.1);
        if (angle >= 360) {
            angle -= 360;
            if (angle == first_lap) break;
            if (first_lap < 0) first_lap = angle;
        }
    }
    EXPECT_GT(angles, 5000000);
    std::printf("%ld angles, %ld of them a unit apart from the C library's\n", angles, differing);
}

TEST(Drift, ExactAtZeroAndPreciseNearTheZeros)
{
    EXPECT_EQ(drift_sin(0.0), 0.0);
    EXPECT_EQ(drift_cos(0.0), 1.0);
    // Near the zeros the reduction must keep its precision: relative, not absolute.
    for (double x : {3.1415926292538643, 1.5707963705062866, 4.7123889803846897, 6.2831852})
        EXPECT_LE(std::fabs(drift_sin(x) - std::sin(x)), std::fabs(std::sin(x)) * 4e-16 + 1e-300) << x;
}
