// The pictures, the font and the sounds checked before raylib sees them. raylib
// 3.5 trusts what it loads: its font scan runs off a picture that lacks the
// layout, a WAV header that lies makes it allocate gigabytes, and its picture
// loader picks a decoder by content, whatever the name. So each file is read
// once into memory with a size bound, its bytes are checked, and the same bytes
// go to raylib's decoders. Start-up only.
#pragma once

#include <cstddef>

#include "raylib.h"

// Whether a missing file gets its line on stderr; off when the whole data
// directory is missing and one line has said where the game looked.
extern bool asset_report_missing;

// The pictures decoded count against one budget (64 MiB); this starts it afresh,
// before the game loads its pictures.
void start_picture_budget();

// The loaders. A file that is missing or fails its check gives what raylib gives
// for a missing file (an empty picture or texture, a silent sound) or, for the
// font, raylib's default font; and one line on stderr naming the file and the fault.
Image load_checked_image(const char *path);
Texture2D load_checked_texture(const char *path);
Font load_checked_font(const char *path);
Sound load_checked_sound(const char *path);

// The loaders' second half, from bytes already in memory: nullptr and the result
// set when the bytes pass their check and raylib decodes them as checked,
// otherwise the fault, and nothing left to release.
const char *decode_checked_png(const unsigned char *data, size_t size, Image *image);
const char *make_checked_font(Image image, Font *font);  // the image stays the caller's
const char *decode_checked_wav(const unsigned char *data, size_t size, Wave *wave);

// The checks. Each gives nullptr when the bytes pass, otherwise what is wrong.
struct PngShape {
    int width, height;
};
// A PNG signature, sane dimensions (no side past 8192, at most 1 M pixels),
// well-formed chunks that fit the file, and image data that inflates to exactly
// the size its header implies.
const char *check_png(const unsigned char *data, size_t size, PngShape *shape);

// The layout raylib's LoadFontFromImage reads: a key colour (magenta) border,
// glyph boxes in rows, 95 to 256 of them, each inside the picture. The scan is
// raylib's own, done here with every pixel it would touch checked to exist.
const char *check_font_grid(const Color *pixels, int width, int height, int *glyphs);

struct WavShape {
    int channels, sample_rate, bits, frames;
};
// A RIFF/WAVE file whose chunks fit it, plain PCM of 8 or 16 bits in one or two
// channels at 8 to 96 kHz, and between one frame and thirty seconds of sound.
const char *check_wav(const unsigned char *data, size_t size, WavShape *shape);
