// The picture check's inflate count, by zlib's own inflate: into a small scratch
// buffer whose bytes are thrown away, counting them, and stopping as soon as they
// pass the size the picture can hold. Raw inflate, as raylib's decoder reads the
// stream: the Adler sum after the last block is not read.
#include <zlib.h>

#include "platform/inflate_count.h"

const char *deflate_size_fault(const unsigned char *data, size_t size, uint64_t expected)
{
    z_stream z = {};
    // A window of 32 KiB, the most deflate has.
    if (inflateInit2(&z, -15) != Z_OK) return "its image data cannot be checked";
    z.next_in = const_cast<unsigned char *>(data);
    // The asset files are at most 16 MiB, well within what zlib takes at once.
    z.avail_in = static_cast<uInt>(size);
    unsigned char scratch[16384];
    const char *fault = nullptr;
    for (;;) {
        z.next_out = scratch;
        z.avail_out = sizeof scratch;
        const int rc = inflate(&z, Z_NO_FLUSH);
        if (z.total_out > expected) {
            fault = inflate_too_much;
        } else if (rc == Z_STREAM_END) {
            fault = z.total_out == expected ? nullptr : inflate_shorter;
        } else if (rc == Z_OK) {
            continue;
        } else if (rc == Z_BUF_ERROR) {
            fault = inflate_cut_short;  // no input left before the last block ended
        } else if (rc == Z_MEM_ERROR) {
            fault = "its image data cannot be checked";
        } else {
            fault = inflate_damaged;
        }
        break;
    }
    inflateEnd(&z);
    return fault;
}
