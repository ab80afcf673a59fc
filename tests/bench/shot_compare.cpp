// Compares two shots of one frame (vextorm_bench --shot) pixel by pixel, within
// bounds set by how many draws of the depth-ordered pass reach each pixel
// (vextorm_bench --coverage, its red channel):
//   no draw of the pass   the same colour;
//   one draw              at most 1 apart in any channel;
//   several               at most 2 apart.
//
//   shot_compare EXPECTED.png ACTUAL.png COVERAGE.png
//
// Prints how many pixels differ and by how much, for each kind of pixel, and the
// first few pixels out of bounds; exits 1 if any is, 2 if the shots do not load.
#include <cstdio>
#include <cstdlib>

#include "raylib.h"

namespace {

struct Tally {
    long pixels = 0, differ = 0, over = 0;
    int most = 0;
};

int channel_gap(Color a, Color b)
{
    const int d[3] = {std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)};
    int most = d[0];
    if (d[1] > most) most = d[1];
    if (d[2] > most) most = d[2];
    return most;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: shot_compare EXPECTED.png ACTUAL.png COVERAGE.png\n");
        return 2;
    }
    SetTraceLogLevel(LOG_WARNING);
    Image img[3];
    for (int k = 0; k < 3; k++) {
        img[k] = LoadImage(argv[k + 1]);
        if (img[k].data != nullptr) ImageFormat(&img[k], UNCOMPRESSED_R8G8B8A8);
        if (img[k].data == nullptr || img[k].width != img[0].width || img[k].height != img[0].height) {
            std::fprintf(stderr, "shot_compare: %s does not load, or is not the size of %s\n", argv[k + 1], argv[1]);
            return 2;
        }
    }
    const Color *want = static_cast<const Color *>(img[0].data);
    const Color *got = static_cast<const Color *>(img[1].data);
    const Color *cover = static_cast<const Color *>(img[2].data);
    const char *kinds[3] = {"no draw of the pass", "one draw", "several draws"};
    const int bound[3] = {0, 1, 2};
    Tally tally[3];
    int shown = 0;
    for (int y = 0; y < img[0].height; y++)
        for (int x = 0; x < img[0].width; x++) {
            const int i = y * img[0].width + x;
            const int kind = cover[i].r >= 2 ? 2 : cover[i].r;
            const int gap = channel_gap(want[i], got[i]);
            Tally &t = tally[kind];
            t.pixels++;
            if (gap > 0) t.differ++;
            if (gap > t.most) t.most = gap;
            if (gap <= bound[kind]) continue;
            t.over++;
            if (shown++ < 10)
                std::printf("  out of bounds at (%d, %d), %d draws: expected %d %d %d, drawn %d %d %d\n", x, y,
                            cover[i].r, want[i].r, want[i].g, want[i].b, got[i].r, got[i].g, got[i].b);
        }
    long over = 0;
    for (int k = 0; k < 3; k++) {
        std::printf("%-20s %8ld pixels, %7ld differ, by at most %d (bound %d): %ld out of bounds\n", kinds[k],
                    tally[k].pixels, tally[k].differ, tally[k].most, bound[k], tally[k].over);
        over += tally[k].over;
    }
    for (Image &i : img) UnloadImage(i);
    return over > 0 ? 1 : 0;
}
