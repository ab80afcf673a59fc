// The picture check's inflate count over the game's own pictures: the
// desktop's zlib count and the browser's walk, side by side in one run, each
// pass timed over every picture in turn. Run by hand, not a test:
//   build/tests/bench/inflate_bench build/game/gfx/*.png
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/inflate_count.h"
#include "zlib_whole.h"

const char *walk_deflate_size_fault(const unsigned char *data, size_t size, uint64_t expected);

namespace {

struct Picture {
    std::string name;
    std::vector<unsigned char> stream;  // the image data less its zlib header
    uint64_t inflated;
};

bool read_picture(const char *file, Picture *p)
{
    std::vector<unsigned char> png;
    FILE *f = std::fopen(file, "rb");
    if (f == nullptr) return false;
    for (int c; (c = std::fgetc(f)) != EOF;) png.push_back(static_cast<unsigned char>(c));
    std::fclose(f);
    for (size_t at = 8; at + 12 <= png.size();) {
        const size_t length = static_cast<size_t>(png[at]) << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
        if (at + 12 + length > png.size()) return false;
        if (std::string(png.begin() + at + 4, png.begin() + at + 8) == "IDAT")
            p->stream.insert(p->stream.end(), png.begin() + at + 8, png.begin() + at + 8 + length);
        at += 12 + length;
    }
    if (p->stream.size() < 2) return false;
    p->stream.erase(p->stream.begin(), p->stream.begin() + 2);
    p->name = file;
    // Its whole inflated size, from zlib with no bound.
    const ZlibWhole whole = zlib_whole(p->stream.data(), p->stream.size());
    p->inflated = whole.inflated;
    return whole.ended;
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    std::vector<Picture> pictures;
    for (int i = 1; i < argc; i++) {
        Picture p;
        if (read_picture(argv[i], &p)) pictures.push_back(p);
    }
    if (pictures.empty()) {
        std::fprintf(stderr, "usage: inflate_bench PICTURE.png...\n");
        return 2;
    }
    using Clock = std::chrono::steady_clock;
    double zlib_ms = 0, walk_ms = 0;
    int zlib_bad = 0, walk_bad = 0;
    const int rounds = 50;
    for (int r = 0; r < rounds; r++) {
        for (const Picture &p : pictures) {
            const auto t0 = Clock::now();
            zlib_bad += deflate_size_fault(p.stream.data(), p.stream.size(), p.inflated) != nullptr;
            const auto t1 = Clock::now();
            walk_bad += walk_deflate_size_fault(p.stream.data(), p.stream.size(), p.inflated) != nullptr;
            const auto t2 = Clock::now();
            zlib_ms += std::chrono::duration<double, std::milli>(t1 - t0).count();
            walk_ms += std::chrono::duration<double, std::milli>(t2 - t1).count();
        }
    }
    std::printf("%zu pictures, %d rounds: zlib %.2f ms a round, walk %.2f ms a round, walk / zlib %.2f%s\n",
                pictures.size(), rounds, zlib_ms / rounds, walk_ms / rounds, walk_ms / zlib_ms,
                zlib_bad + walk_bad ? " (a picture failed its count)" : "");
    return 0;
}
