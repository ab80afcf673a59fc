// zlib's raw inflate of a whole deflate stream, with no bound: for the inflate
// fuzzer and its benchmark, which need what zlib itself makes of a stream.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>

struct ZlibWhole {
    uint64_t inflated;  // bytes it gave
    bool ended;         // its last block ended
    const char *why;    // zlib's words for the damage, "" when there was none
};

inline ZlibWhole zlib_whole(const unsigned char *data, size_t size)
{
    static unsigned char scratch[1 << 16];
    ZlibWhole out = {0, false, ""};
    z_stream z = {};
    if (inflateInit2(&z, -15) != Z_OK) return out;
    z.next_in = const_cast<unsigned char *>(data);
    z.avail_in = static_cast<uInt>(size);
    int rc;
    do {
        z.next_out = scratch;
        z.avail_out = sizeof scratch;
        rc = inflate(&z, Z_NO_FLUSH);
    } while (rc == Z_OK);
    out.inflated = z.total_out;
    out.ended = rc == Z_STREAM_END;
    if (rc == Z_DATA_ERROR && z.msg != nullptr) out.why = z.msg;
    inflateEnd(&z);
    return out;
}
