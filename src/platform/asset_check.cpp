// The checked loading of every picture, the font and every sound (see asset_check.h).
#include "platform/asset_check.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/inflate_count.h"
#include "platform/sys.h"

// Each asset is read whole into memory, its bytes are walked by a format check, and only bytes
// that pass go to raylib's decoder, whose result is compared with what the check found. Faults
// travel up as constant strings, null meaning success, until a load_checked_ function reports them
// and returns an empty asset or the default font. A running total of decoded picture bytes is
// shared by all picture loads, so start_picture_budget() belongs before a full load. This flag,
// when false, silences reports of missing files only.
bool asset_report_missing = true;

namespace {

// Far above the largest file the game ships (the emoji sheet, about 240 KB).
constexpr size_t file_limit = 16u << 20;
// Pictures: no side longer than 8192, no more than 1 M pixels each (4 MiB as
// RGBA), and all of them together no more than 64 MiB decoded. The game's own
// largest is 240 000 pixels (tutorial.png), the widest 4058 (foodage.png), and
// all of them decode to about 3.2 MB.
constexpr uint32_t side_limit = 8192;
// 1u << 20 is 1048576, a number the fault text in check_png() spells out; change them together.
constexpr uint64_t pixel_limit = 1u << 20;
constexpr uint64_t pictures_limit = 64u << 20;
// Decoded so far, counted at four bytes a pixel, the most raylib's decoder gives.
uint64_t pictures_decoded = 0;
// The font needs a glyph for every printable ASCII character; raylib keeps 256 at most.
constexpr int font_glyphs_needed = 95;
constexpr int font_glyphs_kept = 256;
constexpr int font_first_char = 32;
constexpr int longest_sound_seconds = 30;

// PNG stores its numbers high byte first: bytes 0, 0, 1, 0 give 256. Each byte is widened to
// unsigned before the shift, because a byte of 128 or more shifted by 24 would overflow a signed
// int.
uint32_t be32(const unsigned char *p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}
// The RIFF counterpart of be32(), low byte first: bytes 0, 1, 0, 0 give 256.
uint32_t le32(const unsigned char *p)
{
    return static_cast<uint32_t>(p[3]) << 24 | static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
}
unsigned int le16(const unsigned char *p) { return static_cast<unsigned int>(p[1]) << 8 | p[0]; }

void report(const char *path, const char *fault, const char *outcome)
{
    // The match is on the exact text "missing", so the file reader's wording for an absent file
    // and this string must stay the same.
    if (!asset_report_missing && std::strcmp(fault, "missing") == 0) return;
    std::fprintf(stderr, "vextorm: %s: %s%s\n", path, fault, outcome);
}

// ---------------------------------------------------------------- PNG

// A zlib stream as a PNG's image data must be: deflate with a window of at most
// 32 KB and no preset dictionary, then the inflated size counted.
const char *image_data_fault(const unsigned char *data, size_t size, uint64_t expected)
{
    if (size < 2) return inflate_cut_short;
    const unsigned int cmf = data[0], flg = data[1];
    // The low four bits of the first byte name the method, 8 for deflate, and the high four the
    // window, where 7 means 32 KB. The two bytes read as one number must divide by 31: 0x78 0x9C
    // is 30876 = 31 * 996. Bit 32 of the second byte announces a preset dictionary.
    if ((cmf & 15) != 8 || (cmf >> 4) > 7 || (cmf * 256 + flg) % 31 != 0 || (flg & 32) != 0) return inflate_damaged;
    return deflate_size_fault(data + 2, size - 2, expected);
}

// Samples stored per pixel; a palette picture stores one index, hence 1 for type 3. The 0 for an
// unknown type does not reach the size sum, because check_png() has by then rejected such types
// through png_depth_allowed().
int png_channels(int colour)
{
    switch (colour) {
    case 0: return 1;
    case 2: return 3;
    case 3: return 1;
    case 4: return 2;
    case 6: return 4;
    default: return 0;
    }
}

bool png_depth_allowed(int colour, int depth)
{
    switch (colour) {
    case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6: return depth == 8 || depth == 16;
    default: return false;
    }
}

// The bytes the image data inflates to: each row of each pass and its filter byte.
uint64_t png_raw_size(uint64_t width, uint64_t height, int channels, int depth, bool interlaced)
{
    const uint64_t bits_per_pixel = static_cast<uint64_t>(channels) * static_cast<uint64_t>(depth);
    // Rows are padded to whole bytes, and one filter byte precedes each. Ten pixels of one bit
    // take (10 + 7) / 8 = 2 bytes, so 3 with the filter byte.
    if (!interlaced) return height * (1 + (width * bits_per_pixel + 7) / 8);
    // The seven interlace passes: pass p takes the pixels starting at column x0, row y0, in steps
    // of dx and dy.
    static const int x0[7] = {0, 4, 0, 2, 0, 1, 0}, y0[7] = {0, 0, 4, 0, 2, 0, 1};
    static const int dx[7] = {8, 8, 4, 4, 2, 2, 1}, dy[7] = {8, 8, 8, 4, 4, 2, 2};
    uint64_t total = 0;
    for (int p = 0; p < 7; p++) {
        // Rounds up the number of columns the pass touches. For the second pass (x0 4, dx 8) a
        // width of 5 gives (1 + 8 - 1) / 8 = 1. A width of 4 gives 0 through the comparison,
        // without which a smaller width would wrap the unsigned subtraction.
        const uint64_t w = width > static_cast<uint64_t>(x0[p]) ? (width - x0[p] + dx[p] - 1) / dx[p] : 0;
        const uint64_t h = height > static_cast<uint64_t>(y0[p]) ? (height - y0[p] + dy[p] - 1) / dy[p] : 0;
        // A pass with no columns or no rows stores nothing, not even filter bytes, so small
        // pictures must leave it out of the total.
        if (w != 0 && h != 0) total += h * (1 + (w * bits_per_pixel + 7) / 8);
    }
    return total;
}

bool chunk_is(const unsigned char *type, const char *name) { return std::memcmp(type, name, 4) == 0; }

bool is_letter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

// Without this call a second load of the same pictures would be added to the first, since
// unloading a picture gives nothing back to the total.
void start_picture_budget() { pictures_decoded = 0; }

// ---------------------------------------------------------------- the checks

const char *check_png(const unsigned char *data, size_t size, PngShape *shape)
{
    static const unsigned char signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    if (size < 8 || std::memcmp(data, signature, 8) != 0) return "not a PNG picture";
    uint32_t width = 0, height = 0;
    int depth = 0, colour = 0, interlace = 0;
    unsigned int palette = 0;
    // These flags, with the palette count, hold the chunk order: header first, palette before
    // transparency, both before the image data, and the image data in one unbroken run.
    bool header = false, alpha = false, in_data = false, data_over = false;
    uint64_t data_bytes = 0;
    size_t pos = 8;
    for (;;) {
        // Twelve bytes are the least a chunk takes: length, name and checksum, four each. pos
        // never passes size, so the subtraction cannot wrap.
        if (size - pos < 12) return "a chunk is cut short";
        const uint32_t length = be32(data + pos);
        const unsigned char *type = data + pos + 4;
        const unsigned char *body = data + pos + 8;
        // The length is compared with the room left instead of being added to pos, so a huge value
        // cannot overflow its way past the test.
        if (length > 0x7FFFFFFFu || length > size - pos - 12) return "a chunk runs past the end of the file";
        for (int i = 0; i < 4; i++)
            if (!is_letter(type[i])) return "a chunk has a damaged name";
        if (!header && !chunk_is(type, "IHDR")) return "it does not begin with its header";
        // The first other chunk after image data closes the run; an IDAT that follows later is
        // then refused as split.
        if (in_data && !chunk_is(type, "IDAT")) {
            in_data = false;
            data_over = true;
        }
        if (chunk_is(type, "IHDR")) {
            if (header) return "it has two headers";
            if (length != 13) return "its header is damaged";
            header = true;
            width = be32(body);
            height = be32(body + 4);
            depth = body[8];
            colour = body[9];
            interlace = body[12];
            if (width == 0 || height == 0 || width > side_limit || height > side_limit)
                return "its size is not sane";
            // Widened before multiplying. 8192 by 128 is exactly the limit and passes; 8192 by 129
            // does not.
            if (static_cast<uint64_t>(width) * height > pixel_limit) return "it has more than 1048576 pixels";
            if (!png_depth_allowed(colour, depth) || body[10] != 0 || body[11] != 0 || interlace > 1)
                return "its pixel format is not one PNG allows";
        } else if (chunk_is(type, "PLTE")) {
            if (palette != 0 || alpha || in_data || data_over || colour == 0 || colour == 4)
                return "its palette is out of place";
            // An entry is three bytes. An indexed picture may not have more entries than its depth
            // can address: at depth 4 that is 16 entries, or 48 bytes.
            if (length == 0 || length % 3 != 0 || length / 3 > 256 || (colour == 3 && length / 3 > (1u << depth)))
                return "its palette is damaged";
            palette = length / 3;
        } else if (chunk_is(type, "tRNS")) {
            if (alpha || in_data || data_over || colour == 4 || colour == 6 || (colour == 3 && palette == 0))
                return "its transparency is out of place";
            // Greyscale names one transparent value of two bytes, true colour three such values,
            // and an indexed picture gives one opacity byte per palette entry, possibly for fewer
            // entries than the palette has.
            if ((colour == 0 && length != 2) || (colour == 2 && length != 6) || (colour == 3 && length > palette))
                return "its transparency is damaged";
            alpha = true;
        } else if (chunk_is(type, "IDAT")) {
            if (data_over) return "its image data is split";
            if (colour == 3 && palette == 0) return "it has no palette";
            in_data = true;
            data_bytes += length;
        } else if (chunk_is(type, "IEND")) {
            if (length != 0) return "its end is damaged";
            pos += 12;
            break;
        } else if ((type[0] & 0x20) == 0) {
            // A capital first letter, bit 0x20 clear, marks a chunk PNG requires a decoder to
            // understand. Chunks with a small first letter are optional and are stepped over.
            return "it holds a chunk that must be understood and is not";
        }
        pos += 12 + length;
    }
    if (pos != size) return "bytes follow its end";
    // Also keeps the allocation below from asking for zero bytes, where malloc may return null and
    // the fault would be put down to memory.
    if (data_bytes == 0) return "it has no image data";

    // The image data, its chunks joined, as the decoder will see it.
    unsigned char *joined = static_cast<unsigned char *>(std::malloc(static_cast<size_t>(data_bytes)));
    if (joined == nullptr) return "its image data does not fit in memory";
    size_t at = 0;
    // This second walk repeats no length checks: it relies on the first having proved that each
    // chunk lies inside the file, and that the IDAT lengths add up to the size allocated.
    for (pos = 8; pos + 12 <= size;) {
        const uint32_t length = be32(data + pos);
        if (chunk_is(data + pos + 4, "IDAT")) {
            std::memcpy(joined + at, data + pos + 8, length);
            at += length;
        }
        pos += 12 + length;
    }
    const char *fault =
        image_data_fault(joined, at, png_raw_size(width, height, png_channels(colour), depth, interlace == 1));
    std::free(joined);
    if (fault != nullptr) return fault;
    if (shape != nullptr) *shape = PngShape{static_cast<int>(width), static_cast<int>(height)};
    return nullptr;
}

// Walks the picture in the same steps as raylib's font scan, but with bounds, so that a bad grid
// is refused before LoadFontFromImage() sees it. The first glyph fixes the side gap, the row gap
// and the height for the whole sheet; widths are measured glyph by glyph.
const char *check_font_grid(const Color *pixels, int width, int height, int *glyphs)
{
    *glyphs = 0;
    if (pixels == nullptr || width <= 0 || height <= 0) return "it has no pixels";
    const long long total = static_cast<long long>(width) * height;
    bool outside = false;
    // A pixel raylib's scan reads, by its index into the picture; one past the
    // picture stops the scan like the key colour would, and fails the check.
    auto key = [&](long long i) {
        if (i < 0 || i >= total) {
            outside = true;
            return true;
        }
        const Color c = pixels[i];
        return c.r == MAGENTA.r && c.g == MAGENTA.g && c.b == MAGENTA.b && c.a == MAGENTA.a;
    };

    // The first glyph's corner gives the spacing between glyphs and between rows.
    // At the end of a row of key colour raylib reads the next row's first pixel.
    int x = 0, y = 0;
    for (y = 0; y < height; y++) {
        for (x = 0; x < width; x++)
            if (!key(static_cast<long long>(y) * width + x)) break;
        // The inner break leaves only the row, so the same pixel is tested again to leave the
        // outer loop with x and y still on the glyph's corner.
        if (!key(static_cast<long long>(y) * width + x)) break;
    }
    if (outside || y >= height) return "it holds no glyph";
    const int spacing = x, line_spacing = y;
    // A spacing equal to the width means the row was all key colour and the glyph pixel found was
    // the next row's first. A row gap of at least 1 also makes each step of the line loop below
    // move down.
    if (spacing < 1 || spacing >= width || line_spacing < 1) return "it has no border of key colour";

    // Measured straight down the glyph's left column. The scan is sure to end, since an index past
    // the picture counts as key colour.
    int glyph_height = 0;
    while (!key(static_cast<long long>(line_spacing + glyph_height) * width + spacing)) glyph_height++;
    if (outside) return "its first glyph runs off the bottom";

    int count = 0;
    // Rows lie one glyph height plus one gap apart: with a gap of 1 and glyphs 16 high, their tops
    // are at 1, 18 and 35.
    for (int line = 0; line_spacing + line * (glyph_height + line_spacing) < height; line++) {
        const int top = line_spacing + line * (glyph_height + line_spacing);
        const long long row = static_cast<long long>(top) * width;
        for (int at = spacing; at < width && !key(row + at);) {
            // Tested before counting, so the 256th glyph is accepted and the 257th refused.
            if (count == font_glyphs_kept) return "it holds more than 256 glyphs";
            int glyph_width = 0;
            while (!key(row + at + glyph_width)) glyph_width++;
            // The index is flat, so a glyph touching the right edge is measured on into the next
            // row. In a picture 100 wide, one at column 95 measuring 8 ends at 103 and is caught
            // here.
            if (outside || at + glyph_width > width) return "a glyph runs past the right edge";
            if (top + glyph_height > height) return "a glyph runs past the bottom";
            count++;
            at += glyph_width + spacing;
        }
    }
    *glyphs = count;
    if (count < font_glyphs_needed) return "it holds fewer than the 95 glyphs of printable ASCII";
    return nullptr;
}

const char *check_wav(const unsigned char *data, size_t size, WavShape *shape)
{
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return "not a RIFF/WAVE sound";
    const uint32_t riff = le32(data + 4);
    // The RIFF size leaves out its own eight header bytes. 36 is the least it can be: 4 for WAVE,
    // 24 for a format chunk with its header, and 8 for a data chunk header.
    if (riff < 36 || riff > size - 8) return "its RIFF size does not fit the file";
    WavShape s = {0, 0, 0, 0};
    unsigned int block = 0;
    uint32_t samples = 0;
    bool format = false, sound = false;
    // raylib's reader walks every chunk to the end of the file, so this does too.
    size_t pos = 12;
    while (pos + 8 <= size) {
        const unsigned char *id = data + pos;
        const uint32_t length = le32(data + pos + 4);
        const unsigned char *body = data + pos + 8;
        if (length > size - pos - 8) return "a chunk runs past the end of the file";
        if (std::memcmp(id, "fmt ", 4) == 0) {
            if (format || sound) return "its format is out of place";
            // Either the plain 16 bytes, or at least 18, whose last two give the size of an
            // extension that must fit in the rest. Length 17 is refused before those two bytes are
            // read.
            if (length < 16 || (length > 16 && (length < 18 || le16(body + 16) > length - 18)))
                return "its format chunk is damaged";
            if (le16(body) != 1) return "not plain PCM";
            s.channels = static_cast<int>(le16(body + 2));
            // A rate too large for int becomes 0, which the range test below then refuses, instead
            // of turning negative in the cast.
            s.sample_rate = static_cast<int>(le32(body + 4) > 0x7FFFFFFFu ? 0 : le32(body + 4));
            s.bits = static_cast<int>(le16(body + 14));
            block = le16(body + 12);
            if (s.channels < 1 || s.channels > 2 || (s.bits != 8 && s.bits != 16) || s.sample_rate < 8000 ||
                s.sample_rate > 96000)
                return "its format is not one the game plays";
            // A frame holds one sample per channel: 16-bit stereo is 2 * 16 / 8 = 4 bytes, and at
            // 44100 Hz the byte rate must be 176400. Past this test block is at least 1, which the
            // division by it further down needs.
            if (block != static_cast<unsigned int>(s.channels * s.bits / 8) ||
                le32(body + 8) != static_cast<uint32_t>(s.sample_rate) * block)
                return "its format chunk contradicts itself";
            format = true;
        } else if (std::memcmp(id, "data", 4) == 0) {
            if (!format) return "its samples come before their format";
            if (sound) return "it holds two runs of samples";
            samples = length;
            sound = true;
        } else if (std::memcmp(id, "fact", 4) == 0) {
            if (length < 4) return "its fact chunk is damaged";
        } else if (std::memcmp(id, "smpl", 4) == 0) {
            // raylib's reader takes the loops the header promises, past the chunk's end if need be.
            if (length >= 36 && le32(body + 28) > (length - 36) / 24) return "its sampler chunk is damaged";
        }
        // Chunks are padded to an even length, so 5 bytes of body advance pos by 8 + 5 + 1 = 14.
        // If a last odd chunk lacks its padding, pos ends one past size and the loop condition
        // stops there.
        pos += 8 + static_cast<size_t>(length) + (length & 1);
    }
    if (!format) return "it has no format chunk";
    if (!sound) return "it has no samples";
    if (samples == 0 || samples % block != 0) return "its samples are not whole frames";
    s.frames = static_cast<int>(samples / block);
    // The product is at most 30 * 96000 = 2880000, well inside int.
    if (s.frames > longest_sound_seconds * s.sample_rate) return "longer than thirty seconds";
    if (shape != nullptr) *shape = s;
    return nullptr;
}

// ---------------------------------------------------------------- loading

const char *decode_checked_png(const unsigned char *data, size_t size, Image *out)
{
    PngShape shape;
    if (const char *fault = check_png(data, size, &shape)) return fault;
    const uint64_t decoded = 4u * static_cast<uint64_t>(shape.width) * static_cast<uint64_t>(shape.height);
    // Tested before decoding, so a picture over the budget is never expanded. The total grows only
    // after a successful decode, and a failed picture costs nothing.
    if (pictures_decoded + decoded > pictures_limit) return "the pictures together would take more than 64 MiB";
    Image image = LoadImageFromMemory("png", data, static_cast<int>(size));
    if (image.data == nullptr) return "raylib could not decode it";
    if (image.width != shape.width || image.height != shape.height) {
        UnloadImage(image);
        return "raylib decoded it to another size";
    }
    pictures_decoded += decoded;
    *out = image;
    // On success the caller owns the image and must unload it; on each fault path above, out is
    // left untouched.
    return nullptr;
}

// The image stays the caller's on success and on failure alike; only the colour copy made here is
// released here.
const char *make_checked_font(Image image, Font *out)
{
    Color *pixels = LoadImageColors(image);
    if (pixels == nullptr) return "its pixels cannot be read";
    int glyphs = 0;
    const char *fault = check_font_grid(pixels, image.width, image.height, &glyphs);
    UnloadImageColors(pixels);
    if (fault != nullptr) return fault;
    Font font = LoadFontFromImage(image, MAGENTA, font_first_char);
    if (font.texture.id == 0) {
        UnloadFont(font);
        return "raylib could not make its texture";
    }
    // As raylib's own LoadFont leaves it: the glyphs are drawn pixel for pixel.
    SetTextureFilter(font.texture, FILTER_POINT);
    *out = font;
    return nullptr;
}

const char *decode_checked_wav(const unsigned char *data, size_t size, Wave *out)
{
    WavShape shape;
    if (const char *fault = check_wav(data, size, &shape)) return fault;
    Wave wave = LoadWaveFromMemory("wav", data, static_cast<int>(size));
    if (wave.data == nullptr) return "raylib could not decode it";
    // sampleCount covers all channels together, so 1000 stereo frames must come back as 2000.
    if (wave.channels != static_cast<unsigned int>(shape.channels) ||
        wave.sampleRate != static_cast<unsigned int>(shape.sample_rate) ||
        wave.sampleCount != static_cast<unsigned int>(shape.frames * shape.channels)) {
        UnloadWave(wave);
        return "raylib read another length or format from it";
    }
    *out = wave;
    return nullptr;
}

// The file read once and its bytes decoded by the given check-and-decode half.
template <typename T>
const char *read_checked(const char *path, const char *(*decode)(const unsigned char *, size_t, T *), T *out)
{
    size_t size = 0;
    const char *fault = nullptr;
    unsigned char *data = read_whole_file(path, file_limit, &size, &fault);
    if (data == nullptr) return fault;
    fault = decode(data, size, out);
    // The file's bytes are freed whether or not decoding worked. The fault stays readable
    // afterwards because the decoders return string literals, not pointers into the buffer.
    std::free(data);
    return fault;
}

// After a fault the image is still zero-filled, and its null data is how load_checked_texture()
// recognises the failure.
Image load_checked_image(const char *path)
{
    Image image = {};
    if (const char *fault = read_checked(path, decode_checked_png, &image)) report(path, fault, "");
    return image;
}

Texture2D load_checked_texture(const char *path)
{
    Image image = load_checked_image(path);
    if (image.data == nullptr) return Texture2D{};
    const Texture2D texture = LoadTextureFromImage(image);
    // The texture has its own copy in graphics memory, so the decoded pixels can go.
    UnloadImage(image);
    return texture;
}

Font load_checked_font(const char *path)
{
    Image image = {};
    Font font = {};
    const char *fault = read_checked(path, decode_checked_png, &image);
    // A fault from reading, decoding or the glyph grid ends in the same fallback below. The image
    // is unloaded in here because it exists only if decoding succeeded.
    if (fault == nullptr) {
        fault = make_checked_font(image, &font);
        UnloadImage(image);
    }
    if (fault != nullptr) {
        report(path, fault, "; the default font is used");
        return GetFontDefault();
    }
    return font;
}

Sound load_checked_sound(const char *path)
{
    Wave wave = {};
    if (const char *fault = read_checked(path, decode_checked_wav, &wave)) {
        report(path, fault, "; its sound stays silent");
        // An empty sound leaves its slot zero-filled, so one bad file costs that effect and
        // loading goes on.
        return Sound{};
    }
    const Sound sound = LoadSoundFromWave(wave);
    // LoadSoundFromWave() copies the samples into its own buffer, so the wave is released at once.
    UnloadWave(wave);
    return sound;
}
