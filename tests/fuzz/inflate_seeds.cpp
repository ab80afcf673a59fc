// Seeds for the inflate fuzzer, each three bytes of inflated size and a raw
// deflate stream: zlib's own streams of a few small inputs at every level and
// strategy (stored, fixed and own codes, runs), and the start of each of the
// game's pictures' image data.
//   inflate_seeds OUT_DIR PICTURE.png...
#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

void write_seed(const std::string &name, uint32_t inflated, const Bytes &stream)
{
    Bytes seed = {static_cast<unsigned char>(inflated >> 16), static_cast<unsigned char>(inflated >> 8),
                  static_cast<unsigned char>(inflated)};
    seed.insert(seed.end(), stream.begin(), stream.end());
    if (seed.size() > 4096) seed.resize(4096);  // the fuzzer's longest input
    if (FILE *f = std::fopen(name.c_str(), "wb")) {
        std::fwrite(seed.data(), 1, seed.size(), f);
        std::fclose(f);
    }
}

Bytes raw_deflate(const Bytes &in, int level, int strategy)
{
    z_stream z = {};
    Bytes out(in.size() * 2 + 64);
    if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, strategy) != Z_OK) return {};
    z.next_in = const_cast<unsigned char *>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// The PNG's image data, its chunks joined, less the zlib header.
Bytes image_data(const char *file)
{
    Bytes png, data;
    if (FILE *f = std::fopen(file, "rb")) {
        for (int c; (c = std::fgetc(f)) != EOF;) png.push_back(static_cast<unsigned char>(c));
        std::fclose(f);
    }
    for (size_t at = 8; at + 12 <= png.size();) {
        const size_t length = static_cast<size_t>(png[at]) << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
        if (at + 12 + length > png.size()) break;
        if (std::string(png.begin() + at + 4, png.begin() + at + 8) == "IDAT")
            data.insert(data.end(), png.begin() + at + 8, png.begin() + at + 8 + length);
        at += 12 + length;
    }
    if (data.size() > 2) data.erase(data.begin(), data.begin() + 2);
    return data;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 2) return 2;
    const std::string dir = argv[1];
    Bytes text, rows, noise;
    for (int i = 0; i < 600; i++) text.push_back(static_cast<unsigned char>("the wicked and the innocent "[i % 28]));
    for (int i = 0; i < 900; i++) rows.push_back(static_cast<unsigned char>(i % 37 == 0 ? 0 : (i / 9) & 0xF0));
    for (unsigned int i = 0, x = 1; i < 300; i++) noise.push_back(static_cast<unsigned char>((x = x * 1103515245 + 12345) >> 16));
    const Bytes *inputs[] = {&text, &rows, &noise};
    const int strategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED};
    int n = 0;
    for (const Bytes *in : inputs)
        for (int level : {0, 1, 6, 9})
            for (int strategy : strategies)
                write_seed(dir + "/zlib_" + std::to_string(n++), static_cast<uint32_t>(in->size()), raw_deflate(*in, level, strategy));
    // Cut to the fuzzer's length, so their size is only what the part would give.
    for (int i = 2; i < argc; i++) write_seed(dir + "/picture_" + std::to_string(i - 2), 0xFFFFFF, image_data(argv[i]));
    return 0;
}
