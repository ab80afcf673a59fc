// Test-made asset files: see fake_assets.h.
#include "fake_assets.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>

#include "raylib_double.h"

namespace td {

namespace {

// Most significant byte first, the order PNG uses for its lengths and CRCs and zlib for its
// checksum: 0x01020304 goes out as 01 02 03 04.
void put_be32(std::vector<unsigned char> &out, unsigned int v)
{
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(v >> shift));
}
// The low bytes of v, least significant first, as WAV fields and stored-block lengths need: 300 in
// 2 bytes is 2C 01. Anything above the given number of bytes is dropped.
void put_le(std::vector<unsigned char> &out, unsigned int v, int bytes)
{
    for (int i = 0; i < bytes; i++) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// The CRC-32 of PNG chunks, one bit at a time. The value is inverted on the way in and out, so
// passing an earlier result as crc carries on from where that run stopped.
unsigned int crc32(const unsigned char *p, size_t n, unsigned int crc = 0)
{
    crc = ~crc;
    for (size_t i = 0; i < n; i++) {
        crc ^= p[i];
        // The subtraction makes a mask: all ones when the low bit is set, zero when it is clear,
        // so the polynomial is applied only for a set bit.
        for (int k = 0; k < 8; k++) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}


// The place in this list sets the red value of each 1 x 1 picture, from 1 for the ground to 15 for
// the actors. sized_asset_dir walks the same list, so a name added here reaches both directories.
const char *const picture_names[] = {
    "gfx/ground.png",   "gfx/arrow_4x.png",    "gfx/foodage.png",  "gfx/marks.png",      "gfx/title.png",
    "gfx/shadow.png",   "gfx/thought_bubble.png", "gfx/tutorial.png", "gfx/tornado.png", "gfx/tornado_top.png",
    "gfx/lightning.png", "gfx/top_icons.png",  "gfx/game_over.png", "gfx/happy_tex.png", "gfx/actors.png"};
const char *const font_name = "gfx/16x_bubble.png";

std::string dir;
int maker = 0;  // a forked child (a death test) must leave the directory to its parent

// The name is relative to dir, whose gfx and sfx folders must exist by then. Any failure aborts,
// since tests run on a half-made directory would mislead.
void write_file(const std::string &name, const std::vector<unsigned char> &bytes)
{
    const std::string path = dir + "/" + name;
    FILE *f = std::fopen(path.c_str(), "wb");
    // fclose is part of the test because buffered bytes may reach the disk only there. It runs
    // last, after the open and the full write have succeeded.
    if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
        std::perror(path.c_str());
        std::abort();
    }
}

// Runs at exit. A forked child inherits this handler together with the parent's maker, so its own
// process id differs and it leaves the files alone.
void remove_dir()
{
    if (getpid() != maker) return;
    remove_tree(dir);
}

}  // namespace

// Cuts raw into blocks of at most 65535 bytes, the most a 16-bit length can hold: 70000 bytes
// become 65535 and 4465. The do loop runs once even for empty input, because the stream needs a
// final block.
std::vector<unsigned char> zlib_stored(const std::vector<unsigned char> &raw)
{
    std::vector<unsigned char> z = {0x78, 0x01};
    size_t at = 0;
    do {
        const size_t n = raw.size() - at < 65535 ? raw.size() - at : 65535;
        // The lowest bit marks the last block; the two type bits above it are zero, meaning
        // stored. The length follows on the next byte boundary, so a whole byte is written.
        z.push_back(at + n == raw.size() ? 1 : 0);
        put_le(z, static_cast<unsigned int>(n), 2);
        // A stored block repeats its length with the bits inverted, and a decoder rejects the
        // block if the two do not match.
        put_le(z, static_cast<unsigned int>(~n & 0xFFFF), 2);
        z.insert(z.end(), raw.begin() + static_cast<long>(at), raw.begin() + static_cast<long>(at + n));
        at += n;
    } while (at < raw.size());
    // The closing checksum is Adler-32 over the raw bytes, not over the blocks. For the single
    // byte 1, a and b both end at 2, giving 00 02 00 02.
    unsigned int a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    put_be32(z, (b << 16) | a);
    return z;
}

// The pixels must number at least width times height, as they are read without a check. Each row
// gets a leading filter byte, so the raw data is height * (1 + 4 * width) bytes long.
std::vector<Chunk> png_chunks(int width, int height, const std::vector<Color> &pixels)
{
    std::vector<unsigned char> header;
    put_be32(header, static_cast<unsigned int>(width));
    put_be32(header, static_cast<unsigned int>(height));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, not interlaced
    std::vector<unsigned char> raw;
    for (int y = 0; y < height; y++) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < width; x++) {
            const Color c = pixels[static_cast<size_t>(y) * width + x];
            raw.insert(raw.end(), {c.r, c.g, c.b, c.a});
        }
    }
    return {{"IHDR", header}, {"IDAT", zlib_stored(raw)}, {"IEND", {}}};
}

// The length counts the body alone, while the CRC covers the type and the body. Neither the types
// nor their order are checked, which lets a caller drop, swap or alter chunks and still get
// matching CRCs.
std::vector<unsigned char> png_from_chunks(const std::vector<Chunk> &chunks)
{
    std::vector<unsigned char> out = {137, 80, 78, 71, 13, 10, 26, 10};
    for (const Chunk &c : chunks) {
        put_be32(out, static_cast<unsigned int>(c.body.size()));
        std::vector<unsigned char> typed(c.type.begin(), c.type.end());
        typed.insert(typed.end(), c.body.begin(), c.body.end());
        out.insert(out.end(), typed.begin(), typed.end());
        put_be32(out, crc32(typed.data(), typed.size()));
    }
    return out;
}

std::vector<unsigned char> png_file(int width, int height, const std::vector<Color> &pixels)
{
    return png_from_chunks(png_chunks(width, height, pixels));
}

// For 95 glyphs, 16 to a row, of 2 x 3 pixels: 6 rows, so 49 x 25 pixels. The unused cell of the
// last row stays magenta.
std::vector<Color> font_grid(int glyphs, int per_row, int w, int h, int *width, int *height)
{
    const int rows = (glyphs + per_row - 1) / per_row;
    *width = 1 + per_row * (w + 1);
    *height = 1 + rows * (h + 1);
    std::vector<Color> px(static_cast<size_t>(*width) * *height, MAGENTA);
    for (int g = 0; g < glyphs; g++) {
        const int x0 = 1 + (g % per_row) * (w + 1), y0 = 1 + (g / per_row) * (h + 1);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) px[static_cast<size_t>(y0 + y) * *width + x0 + x] = WHITE;
    }
    return px;
}

// The RIFF size is 36 plus the data, everything after its own 8 bytes. Samples rise by 64 a frame
// and keep their low 16 bits, so the ramp stays positive up to frame 511.
std::vector<unsigned char> wav_file(int channels, int sample_rate, int frames)
{
    const unsigned int data = static_cast<unsigned int>(frames * channels * 2);
    std::vector<unsigned char> out = {'R', 'I', 'F', 'F'};
    put_le(out, 36 + data, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put_le(out, 16, 4);
    put_le(out, 1, 2);  // PCM
    put_le(out, static_cast<unsigned int>(channels), 2);
    put_le(out, static_cast<unsigned int>(sample_rate), 4);
    put_le(out, static_cast<unsigned int>(sample_rate * channels * 2), 4);
    put_le(out, static_cast<unsigned int>(channels * 2), 2);
    put_le(out, 16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put_le(out, data, 4);
    for (int f = 0; f < frames; f++)
        for (int c = 0; c < channels; c++) put_le(out, static_cast<unsigned int>(f * 64), 2);
    return out;
}

// Later calls return at once. That works after a reset() too, because the double keeps its
// registered file bytes when it resets.
const char *fake_asset_dir()
{
    if (!dir.empty()) return dir.c_str();
    dir = make_scratch_dir("vextorm-fake-assets");
    std::filesystem::create_directory(dir + "/gfx");
    std::filesystem::create_directory(dir + "/sfx");
    maker = getpid();
    std::atexit(remove_dir);
    // Pictures of one pixel, each its own colour so no two files are alike.
    int n = 0;
    for (const char *name : picture_names) {
        // The double finds a picture by its bytes, so two equal files would be taken for one; the
        // differing red value keeps them apart.
        const std::vector<Color> pixel = {Color{static_cast<unsigned char>(++n), 0, 0, 255}};
        const std::vector<unsigned char> bytes = png_file(1, 1, pixel);
        write_file(name, bytes);
        image_bytes(name, bytes, 1, 1, pixel);
    }
    int w = 0, h = 0;
    const std::vector<Color> grid = font_grid(95, 16, 2, 3, &w, &h);
    const std::vector<unsigned char> font = png_file(w, h, grid);
    write_file(font_name, font);
    image_bytes(font_name, font, w, h, grid);
    // The number in the name is what the double reports as the sound's slot, and the frame count i
    // makes each file's bytes differ.
    for (int i = 1; i <= 13; i++) {
        char name[16];
        std::snprintf(name, sizeof name, "sfx/%03d.wav", i);
        const std::vector<unsigned char> bytes = wav_file(1, 22050, i);
        write_file(name, bytes);
        wave_bytes(name, bytes, 1, 22050, i);
    }
    return dir.c_str();
}

void load_from_fake_assets(void (*load)()) { load_from(fake_asset_dir(), load); }

// The working directory belongs to the whole process, so load must finish its file reading before
// it returns.
void load_from(const char *where, void (*load)())
{
    const std::filesystem::path back = std::filesystem::current_path();
    std::filesystem::current_path(where);
    load();
    std::filesystem::current_path(back);
}

namespace {
std::string sized;
int sized_maker = 0;

void remove_sized_dir()
{
    if (getpid() == sized_maker) remove_tree(sized);
}
}  // namespace

// The directory is made once and its pictures are replaced on every call, so a new call changes
// what an earlier returned path holds. Pictures are matched by their full name, such as
// gfx/actors.png; of two with one name the last counts.
const char *sized_asset_dir(const std::vector<FakePicture> &pictures)
{
    const std::string fake = fake_asset_dir();
    if (sized.empty()) {
        sized = make_scratch_dir("vextorm-sized-assets");
        std::filesystem::create_directory(sized + "/gfx");
        std::filesystem::copy(fake + "/sfx", sized + "/sfx");
        sized_maker = getpid();
        std::atexit(remove_sized_dir);
    }
    std::vector<const char *> names(std::begin(picture_names), std::end(picture_names));
    names.push_back(font_name);
    for (const char *name : names) {
        const std::string path = sized + "/" + name;
        // copy_file refuses to overwrite, so the picture left by the call before has to go first.
        std::filesystem::remove(path);
        const FakePicture *own = nullptr;
        for (const FakePicture &p : pictures)
            if (p.name == name) own = &p;
        if (own == nullptr) {
            std::filesystem::copy_file(fake + "/" + name, path);
            continue;
        }
        const std::vector<unsigned char> bytes = png_file(own->width, own->height, own->pixels);
        FILE *f = std::fopen(path.c_str(), "wb");
        if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0)
            std::abort();
        image_bytes(own->name, bytes, own->width, own->height, own->pixels);
        // reset() forgets texture sizes but not file bytes, so after a reset this function must be
        // called again to get the sizes back.
        texture_size(own->name, own->width, own->height);
    }
    return sized.c_str();
}

// create_directory returns false when the name is already taken, and the loop then tries the next
// serial. The process id keeps test programs running side by side apart.
std::string make_scratch_dir(const char *prefix)
{
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    static unsigned int serial = 0;
    for (;;) {
        const std::filesystem::path dir =
            base / (std::string(prefix) + "." + std::to_string(getpid()) + "." + std::to_string(serial++));
        if (std::filesystem::create_directory(dir)) return dir.generic_string();
    }
}

// The error_code form reports failures instead of throwing them, which matters in the exit
// handlers that call this.
void remove_tree(const std::string &path)
{
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

}  // namespace td
