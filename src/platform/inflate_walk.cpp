// The inflate walk, for the build that has no zlib (the browser, where
// emscripten's zlib port would need a download): it walks a deflate stream as a
// decoder does but keeps no output, counting the bytes and stopping as soon as
// they pass the size the picture can hold. Copies are checked to reach back no
// further than the start. Natively it is fuzzed against zlib and behind raylib's
// own decoder (tests/fuzz), and runs the picture checks' unit tests.
#include <cstdint>
#include <cstring>

#include "platform/inflate_count.h"

namespace {

unsigned int le16(const unsigned char *p) { return static_cast<unsigned int>(p[1]) << 8 | p[0]; }

struct BitReader {
    const unsigned char *data;
    size_t size, pos;
    uint32_t buffer;
    int count;
    bool ran_out;
};

uint32_t bits(BitReader &r, int n)
{
    while (r.count < n) {
        if (r.pos >= r.size) {
            r.ran_out = true;
            return 0;
        }
        r.buffer |= static_cast<uint32_t>(r.data[r.pos++]) << r.count;
        r.count += 8;
    }
    const uint32_t v = r.buffer & ((1u << n) - 1);
    r.buffer >>= n;
    r.count -= n;
    return v;
}

// A canonical Huffman code: how many codes of each length, the symbols in code
// order, and for the codes of up to fast_bits bits a table by the next bits read.
constexpr int fast_bits = 9;

struct Huffman {
    short count[16];
    short symbol[288];
    short fast[1 << fast_bits];  // symbol | length << 9, or -1
};

// False for lengths that promise more codes than there are bit patterns.
bool build_code(Huffman &h, const unsigned char *length, int n)
{
    for (short &c : h.count) c = 0;
    for (int s = 0; s < n; s++) h.count[length[s]]++;
    int left = 1;
    for (int len = 1; len < 16; len++) {
        left = (left << 1) - h.count[len];
        if (left < 0) return false;
    }
    short offset[16] = {0};
    for (int len = 1; len < 15; len++) offset[len + 1] = static_cast<short>(offset[len] + h.count[len]);
    for (int s = 0; s < n; s++)
        if (length[s] != 0) h.symbol[offset[length[s]]++] = static_cast<short>(s);
    // Codes are sent from their top bit down, so the table is indexed by the bits reversed.
    for (short &f : h.fast) f = -1;
    int next[16] = {0};
    for (int len = 1, code = 0; len < 16; len++) {
        code = (code + h.count[len - 1] * (len > 1)) << 1;
        next[len] = code;
    }
    for (int s = 0; s < n; s++) {
        const int len = length[s];
        if (len == 0 || len > fast_bits) continue;
        const int code = next[len]++;
        int reversed = 0;
        for (int i = 0; i < len; i++) reversed |= ((code >> i) & 1) << (len - 1 - i);
        for (int fill = reversed; fill < (1 << fast_bits); fill += 1 << len)
            h.fast[fill] = static_cast<short>(s | len << 9);
    }
    return true;
}

// The next symbol, or -1 for a pattern the code does not hold.
int decode(BitReader &r, const Huffman &h)
{
    while (r.count < fast_bits && r.pos < r.size) {
        r.buffer |= static_cast<uint32_t>(r.data[r.pos++]) << r.count;
        r.count += 8;
    }
    if (r.count >= fast_bits) {
        const int f = h.fast[r.buffer & ((1u << fast_bits) - 1)];
        if (f >= 0) {
            r.buffer >>= f >> 9;
            r.count -= f >> 9;
            return f & 511;
        }
    }
    int code = 0, first = 0, index = 0;
    for (int len = 1; len < 16; len++) {
        code |= static_cast<int>(bits(r, 1));
        const int count = h.count[len];
        if (code - count < first) return h.symbol[index + (code - first)];
        index += count;
        first = (first + count) << 1;
        code <<= 1;
    }
    return -1;
}

const short length_base[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                               31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const short length_extra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
const unsigned short distance_base[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                          193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const short distance_extra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

const char *const cut_short = inflate_cut_short;
const char *const damaged = inflate_damaged;
const char *const too_much = inflate_too_much;

// The two codes of a block with its own Huffman codes.
bool read_codes(BitReader &r, Huffman &literal, Huffman &distance)
{
    static const unsigned char order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    const int literals = static_cast<int>(bits(r, 5)) + 257;
    const int distances = static_cast<int>(bits(r, 5)) + 1;
    const int code_lengths = static_cast<int>(bits(r, 4)) + 4;
    if (literals > 286 || distances > 30) return false;
    unsigned char length[286 + 30] = {0};
    for (int i = 0; i < code_lengths; i++) length[order[i]] = static_cast<unsigned char>(bits(r, 3));
    Huffman lengths_code;
    if (!build_code(lengths_code, length, 19)) return false;
    std::memset(length, 0, sizeof length);
    int index = 0;
    while (index < literals + distances) {
        const int symbol = decode(r, lengths_code);
        if (symbol < 0 || r.ran_out) return false;
        if (symbol < 16) {
            length[index++] = static_cast<unsigned char>(symbol);
            continue;
        }
        unsigned char repeated = 0;
        int times;
        if (symbol == 16) {
            if (index == 0) return false;
            repeated = length[index - 1];
            times = 3 + static_cast<int>(bits(r, 2));
        } else if (symbol == 17) {
            times = 3 + static_cast<int>(bits(r, 3));
        } else {
            times = 11 + static_cast<int>(bits(r, 7));
        }
        if (index + times > literals + distances) return false;
        while (times-- > 0) length[index++] = repeated;
    }
    // A block needs its end-of-block code.
    return length[256] != 0 && build_code(literal, length, literals) &&
           build_code(distance, length + literals, distances);
}

}  // namespace

const char *deflate_size_fault(const unsigned char *data, size_t size, uint64_t expected)
{
    BitReader r = {data, size, 0, 0, 0, false};
    uint64_t out = 0;
    bool last = false;
    while (!last) {
        last = bits(r, 1) != 0;
        const uint32_t type = bits(r, 2);
        if (r.ran_out) return cut_short;
        if (type == 0) {
            // To a byte boundary: what is left of the current byte goes, whole bytes
            // read ahead go back.
            r.pos -= static_cast<size_t>(r.count / 8);
            r.buffer = 0;
            r.count = 0;
            if (r.size - r.pos < 4) return cut_short;
            const unsigned int len = le16(r.data + r.pos), nlen = le16(r.data + r.pos + 2);
            r.pos += 4;
            if (len != (~nlen & 0xFFFFu)) return damaged;
            if (r.size - r.pos < len) return cut_short;
            r.pos += len;
            out += len;
            if (out > expected) return too_much;
            continue;
        }
        Huffman literal, distance;
        if (type == 1) {
            unsigned char length[288];
            for (int i = 0; i < 288; i++) length[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
            build_code(literal, length, 288);
            for (int i = 0; i < 30; i++) length[i] = 5;
            build_code(distance, length, 30);
        } else if (type == 2) {
            if (!read_codes(r, literal, distance)) return r.ran_out ? cut_short : damaged;
        } else {
            return damaged;
        }
        for (;;) {
            const int symbol = decode(r, literal);
            if (r.ran_out) return cut_short;
            if (symbol < 0 || symbol > 285) return damaged;
            if (symbol == 256) break;
            if (symbol < 256) {
                out += 1;
            } else {
                const int l = symbol - 257;
                const uint32_t len = static_cast<uint32_t>(length_base[l]) + bits(r, length_extra[l]);
                const int d = decode(r, distance);
                if (d < 0 || d >= 30) return r.ran_out ? cut_short : damaged;
                const uint32_t dist = distance_base[d] + bits(r, distance_extra[d]);
                if (r.ran_out) return cut_short;
                if (dist > out) return damaged;
                out += len;
            }
            if (out > expected) return too_much;
        }
    }
    return out == expected ? nullptr : inflate_shorter;
}
