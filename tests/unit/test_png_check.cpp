// The picture check: a PNG's chunks, its size and its image data, counted to
// the byte as it inflates. Built twice: into the unit tests with the desktop's
// inflate count (zlib), and on its own with the browser's walk (walk.PngCheck).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fake_assets.h"
#include "platform/asset_check.h"

namespace {

using Bytes = std::vector<unsigned char>;

std::vector<Color> solid(int w, int h, Color c) { return std::vector<Color>(static_cast<size_t>(w) * h, c); }

Bytes be32(unsigned int v)
{
    return {static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 8),
            static_cast<unsigned char>(v)};
}

// An IHDR body: size, bit depth, colour type, interlace.
Bytes header(unsigned int w, unsigned int h, int depth = 8, int colour = 6, int interlace = 0)
{
    Bytes b = be32(w);
    const Bytes hb = be32(h);
    b.insert(b.end(), hb.begin(), hb.end());
    b.insert(b.end(), {static_cast<unsigned char>(depth), static_cast<unsigned char>(colour), 0, 0,
                       static_cast<unsigned char>(interlace)});
    return b;
}

// Bits into a zlib stream, least significant first as deflate packs them; a
// Huffman code goes from its top bit down.
struct BitWriter {
    Bytes out = {0x78, 0x01};
    unsigned int acc = 0;
    int n = 0;

    void put(unsigned int bits, int count, bool code = false)
    {
        for (int i = 0; i < count; i++) {
            acc |= ((code ? bits >> (count - 1 - i) : bits >> i) & 1) << n;
            if (++n == 8) {
                out.push_back(static_cast<unsigned char>(acc));
                acc = 0;
                n = 0;
            }
        }
    }
    // The last block, stored, from the next byte boundary.
    void stored(const Bytes &bytes)
    {
        put(1, 1);
        put(0, 2);
        if (n > 0) put(0, 8 - n);
        const unsigned int len = static_cast<unsigned int>(bytes.size());
        for (unsigned int v : {len & 0xFF, len >> 8, ~len & 0xFF, (~len >> 8) & 0xFF}) put(v, 8);
        for (unsigned char c : bytes) put(c, 8);
    }
    Bytes finish()
    {
        if (n > 0) out.push_back(static_cast<unsigned char>(acc));
        out.insert(out.end(), {0, 0, 0, 0});
        return out;
    }
};

// A zlib stream of a fixed-Huffman block: one literal 0, then copies of 258 bytes
// from one back. Each copy is 13 bits, so a few kilobytes inflate to megabytes.
// With stored bytes, a stored block of them follows as the last block.
Bytes deflate_bomb(int copies, const Bytes &stored = {}, bool with_stored = false)
{
    BitWriter w;
    w.put(with_stored ? 0 : 1, 1);  // the last block?
    w.put(1, 2);                    // fixed codes
    w.put(0x30, 8, true);           // literal 0
    for (int i = 0; i < copies; i++) {
        w.put(0xC5, 8, true);       // length 258
        w.put(0, 5, true);          // distance 1
    }
    w.put(0, 7, true);              // end of block
    if (with_stored) w.stored(stored);
    return w.finish();
}

// A zlib stream of a block with its own codes, as short as they come: literal 0
// and the end of the block take one bit each. Then a stored block of the given
// bytes, the last. Such a block's end leaves more than a byte of look-ahead.
Bytes deflate_one_bit_codes(int zeros, const Bytes &stored)
{
    BitWriter w;
    w.put(0, 1);
    w.put(2, 2);                    // own codes
    w.put(0, 5);                    // 257 literal/length codes
    w.put(0, 5);                    // 1 distance code
    w.put(14, 4);                   // 18 code length codes, in the format's order:
    const int order_lengths[18] = {0, 0, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2};  // 18: 1 bit; 0 and 1: 2 bits
    for (int l : order_lengths) w.put(static_cast<unsigned int>(l), 3);
    w.put(3, 2, true);              // length 1 for literal 0
    w.put(0, 1, true), w.put(127, 7);  // 138 zeros
    w.put(0, 1, true), w.put(106, 7);  // 117 zeros, up to 255
    w.put(3, 2, true);              // length 1 for the end of block
    w.put(2, 2, true);              // no distance code
    for (int i = 0; i < zeros; i++) w.put(0, 1, true);
    w.put(1, 1, true);              // end of block
    w.stored(stored);
    return w.finish();
}

Bytes with_data(const Bytes &idat, const Bytes &ihdr = header(1, 1))
{
    return td::png_from_chunks({{"IHDR", ihdr}, {"IDAT", idat}, {"IEND", {}}});
}

// A valid 1 x 1 picture's chunks with one change.
std::vector<td::Chunk> pixel_chunks() { return td::png_chunks(1, 1, {WHITE}); }

}  // namespace

TEST(PngCheck, TheTestsOwnPicturesPass)
{
    const Bytes png = td::png_file(3, 2, solid(3, 2, RED));
    PngShape shape = {0, 0};
    EXPECT_EQ(check_png(png.data(), png.size(), &shape), nullptr);
    EXPECT_EQ(shape.width, 3);
    EXPECT_EQ(shape.height, 2);
    // Two pixels of a 2-bit palette picture with transparency and a text chunk.
    const Bytes palette = td::png_from_chunks({{"IHDR", header(2, 1, 2, 3)},
                                               {"PLTE", {255, 0, 0, 0, 255, 0}},
                                               {"tRNS", {128}},
                                               {"tEXt", {'a', 0, 'b'}},
                                               {"IDAT", td::zlib_stored({0, 0x40})},
                                               {"IEND", {}}});
    EXPECT_EQ(check_png(palette.data(), palette.size(), nullptr), nullptr);
}

TEST(PngCheck, EveryFaultIsRefusedWithItsReason)
{
    const Bytes good = td::png_file(1, 1, {WHITE});
    auto changed = [](void (*change)(std::vector<td::Chunk> &)) {
        std::vector<td::Chunk> c = pixel_chunks();
        change(c);
        return td::png_from_chunks(c);
    };
    Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, ';'};
    Bytes hdr(64, ' ');
    std::memcpy(hdr.data(), "#?RADIANCE\n", 11);
    Bytes trailing = good;
    trailing.push_back(0);
    Bytes lying_length = good;
    lying_length[8 + 3] = 200;  // IHDR says 200 bytes
    struct Case {
        const char *what;
        Bytes file;
        const char *fault;
    };
    const std::vector<Case> cases = {
        // raylib picks its decoder by content: these would reach its GIF and HDR decoders.
        {"a GIF named .png", gif, "not a PNG picture"},
        {"an HDR named .png", hdr, "not a PNG picture"},
        {"empty", {}, "not a PNG picture"},
        {"the signature alone", Bytes(good.begin(), good.begin() + 8), "a chunk is cut short"},
        {"cut in its data", Bytes(good.begin(), good.end() - 20), "a chunk runs past the end of the file"},
        {"a chunk longer than the file", lying_length, "a chunk runs past the end of the file"},
        {"bytes after its end", trailing, "bytes follow its end"},
        {"no header first", changed([](auto &c) { std::swap(c[0], c[1]); }), "it does not begin with its header"},
        {"a width of 0", changed([](auto &c) { c[0].body = header(0, 1); }), "its size is not sane"},
        {"a side of 8193", changed([](auto &c) { c[0].body = header(8193, 1); }), "its size is not sane"},
        // Valid, yet 4096 x 4096 pictures made the game start at 2 GB.
        {"5000 x 5000 pixels", changed([](auto &c) { c[0].body = header(5000, 5000); }), "it has more than 1048576 pixels"},
        {"4096 x 4096 pixels", changed([](auto &c) { c[0].body = header(4096, 4096); }), "it has more than 1048576 pixels"},
        {"1025 x 1024 pixels", changed([](auto &c) { c[0].body = header(1025, 1024); }), "it has more than 1048576 pixels"},
        {"a side of 2^31", changed([](auto &c) { c[0].body = header(0x80000000u, 1); }), "its size is not sane"},
        {"16-bit palette", changed([](auto &c) { c[0].body = header(1, 1, 16, 3); }), "its pixel format is not one PNG allows"},
        {"colour type 5", changed([](auto &c) { c[0].body = header(1, 1, 8, 5); }), "its pixel format is not one PNG allows"},
        {"interlace 2", changed([](auto &c) { c[0].body = header(1, 1, 8, 6, 2); }), "its pixel format is not one PNG allows"},
        {"a palette picture without palette", changed([](auto &c) { c[0].body = header(1, 1, 8, 3); }), "it has no palette"},
        {"a second header", changed([](auto &c) { c.insert(c.begin() + 1, c[0]); }), "it has two headers"},
        {"a header of 12 bytes", changed([](auto &c) { c[0].body.pop_back(); }), "its header is damaged"},
        {"an unknown chunk that must be understood", changed([](auto &c) { c.insert(c.begin() + 1, {"ABCD", {}}); }),
         "it holds a chunk that must be understood and is not"},
        {"a damaged chunk name", changed([](auto &c) { c.insert(c.begin() + 1, {"ab1d", {}}); }), "a chunk has a damaged name"},
        {"transparency after the data", changed([](auto &c) { c.insert(c.begin() + 2, {"tRNS", {0, 0, 0, 0, 0, 0}}); }),
         "its transparency is out of place"},
        {"image data split by another chunk",
         changed([](auto &c) { c.insert(c.begin() + 2, {{"tEXt", {'a', 0, 'b'}}, {"IDAT", {}}}); }),
         "its image data is split"},
        {"no image data", changed([](auto &c) { c.erase(c.begin() + 1); }), "it has no image data"},
        {"not a zlib stream", changed([](auto &c) { c[1].body[0] = 0x79; }), "its image data is damaged"},
        {"a stored block whose length is damaged", changed([](auto &c) { c[1].body[5] ^= 1; }), "its image data is damaged"},
        {"image data cut short", changed([](auto &c) { c[1].body.resize(6); }), "its image data is cut short"},
        {"an end with a body", changed([](auto &c) { c[2].body = {0}; }), "its end is damaged"},
        // 5 bytes of data for a picture of 2 x 1: shorter than its rows.
        {"fewer pixels than its size", changed([](auto &c) { c[0].body = header(2, 1); }),
         "its image data is shorter than the picture"},
        // Megabytes of zeros declared as one pixel: refused after its first copy, whatever follows.
        {"a zlib bomb", with_data(deflate_bomb(200000)), "its image data inflates past the picture's size"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const char *fault = check_png(c.file.data(), c.file.size(), nullptr);
        ASSERT_NE(fault, nullptr);
        EXPECT_STREQ(fault, c.fault);
    }
}

TEST(PngCheck, ADeflatedStreamIsCountedToTheByte)
{
    // deflate_bomb(k) inflates to 1 + 258 k bytes: a picture of that many grey bytes in one row passes.
    const int k = 3;
    const unsigned int row = 1 + 258 * k - 1;  // less the row's filter byte
    const Bytes file = with_data(deflate_bomb(k), header(row, 1, 8, 0));
    EXPECT_EQ(check_png(file.data(), file.size(), nullptr), nullptr);
    const Bytes wider = with_data(deflate_bomb(k), header(row + 1, 1, 8, 0));
    EXPECT_STREQ(check_png(wider.data(), wider.size(), nullptr), "its image data is shorter than the picture");
    // A stored block after a coded one starts at the next byte, however the codes ended.
    for (int copies : {0, 1, 2, 3, 5, 8}) {
        SCOPED_TRACE(copies);
        const Bytes mixed = with_data(deflate_bomb(copies, Bytes(10, 0), true), header(258 * copies + 10, 1, 8, 0));
        EXPECT_EQ(check_png(mixed.data(), mixed.size(), nullptr), nullptr);
    }
    for (int zeros = 1; zeros <= 16; zeros++) {
        SCOPED_TRACE(zeros);
        const Bytes mixed = with_data(deflate_one_bit_codes(zeros, Bytes(10, 0)), header(zeros + 10 - 1, 1, 8, 0));
        EXPECT_EQ(check_png(mixed.data(), mixed.size(), nullptr), nullptr);
    }
    // Every pass of an interlaced picture has its rows: 7 x 1 in grey holds passes
    // 1, 2, 4 and 6, of 1, 1, 2 and 3 pixels, so 11 bytes with their filter bytes.
    for (size_t bytes : {10u, 11u, 12u}) {
        SCOPED_TRACE(bytes);
        const Bytes file = with_data(td::zlib_stored(Bytes(bytes, 0)), header(7, 1, 8, 0, 1));
        const char *fault = check_png(file.data(), file.size(), nullptr);
        if (bytes == 11) EXPECT_EQ(fault, nullptr);
        else EXPECT_NE(fault, nullptr);
    }
}

