// Every angle the title drift can reach, through the drift's own sine and cosine:
// the count and one hash of every bit of every value. Built for the desktop and for
// the browser (web/CMakeLists.txt) from the game's own source; the two must print
// the same line (the web.drift test), as glibc's and the browser's sin and cos do not.
#include <cstdio>
#include <cstring>

#include "game_state.h"
#include "host/host.h"

namespace {

unsigned long long hash = 14695981039346656037ull;

void mix(double v)
{
    unsigned char bytes[8];
    std::memcpy(bytes, &v, 8);
    for (unsigned char b : bytes) hash = (hash ^ b) * 1099511628211ull;
}

}  // namespace

int main()
{
    float angle = 1.0f, first_lap = -1.0f;
    long angles = 0;
    for (;; angles++) {
        const double x = angle * rad_conv;
        mix(drift_sin(x));
        mix(drift_cos(x));
        // The drift's own step, as title_drift takes it.
        angle = static_cast<float>(angle + 0.1);
        if (angle >= 360) {
            angle -= 360;
            if (angle == first_lap) break;
            if (first_lap < 0) first_lap = angle;
        }
    }
    std::printf("%ld angles, sin and cos hash %016llx\n", angles + 1, hash);
    return 0;
}
