// How many bytes a picture's image data inflates to, counted before raylib
// decodes it, so a stream made to inflate to gigabytes is refused after the
// first bytes past the picture's size. One implementation a build:
// inflate_zlib.cpp where the build has zlib (the desktop), inflate_walk.cpp,
// our own walk, where it has none (the browser).
#pragma once

#include <cstddef>
#include <cstdint>

// A raw deflate stream (the zlib stream's body, after its two-byte header):
// nullptr when it inflates to exactly `expected` bytes, otherwise the fault,
// one of the four below. What follows its last block is not read.
const char *deflate_size_fault(const unsigned char *data, size_t size, uint64_t expected);

// The faults, in the same words from either implementation.
inline constexpr const char *inflate_cut_short = "its image data is cut short";
inline constexpr const char *inflate_damaged = "its image data is damaged";
inline constexpr const char *inflate_too_much = "its image data inflates past the picture's size";
inline constexpr const char *inflate_shorter = "its image data is shorter than the picture";
