// libFuzzer target for the browser's inflate walk against zlib's inflate, the
// desktop's count: the first three bytes give the size the picture needs, the
// rest is a raw deflate stream. Wherever zlib finds the stream inflating to
// exactly that size, so must the walk. The walk may pass more than zlib does in
// one way only: zlib refuses a Huffman code that leaves bit patterns unused,
// which the walk, like raylib's decoder, takes as long as no such pattern comes.
#include <cstdint>
#include <cstring>

#include "platform/inflate_count.h"
#include "zlib_whole.h"

const char *walk_deflate_size_fault(const unsigned char *data, size_t size, uint64_t expected);

namespace {

bool incomplete_code(const char *why)
{
    return std::strcmp(why, "invalid code lengths set") == 0 || std::strcmp(why, "invalid literal/lengths set") == 0 ||
           std::strcmp(why, "invalid distances set") == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3) return 0;
    const uint64_t expected = static_cast<uint64_t>(data[0]) << 16 | static_cast<uint64_t>(data[1]) << 8 | data[2];
    const uint8_t *stream = data + 3;
    const char *zlib = deflate_size_fault(stream, size - 3, expected);
    const char *walk = walk_deflate_size_fault(stream, size - 3, expected);
    if (zlib == nullptr && walk != nullptr) __builtin_trap();
    if (walk == nullptr && zlib != nullptr &&
        !(std::strcmp(zlib, inflate_damaged) == 0 && incomplete_code(zlib_whole(stream, size - 3).why)))
        __builtin_trap();
    return 0;
}
