// Small valid asset files made by the tests themselves: PNG pictures, the font's
// glyph grid and WAV sounds, byte for byte as the game reads them, and a
// directory of the game's gfx/ and sfx/ made of them for the raylib double.
#pragma once

#include <string>
#include <vector>

#include "raylib.h"

namespace td {

// A PNG of RGBA pixels (row after row), its image data in stored deflate blocks.
std::vector<unsigned char> png_file(int width, int height, const std::vector<Color> &pixels);

// Bytes in a zlib stream of stored (uncompressed) deflate blocks, as PNG image data.
std::vector<unsigned char> zlib_stored(const std::vector<unsigned char> &raw);

// A PNG from its chunks as given: each is a type and its body; the signature,
// lengths and CRCs are added. For building damaged pictures.
struct Chunk {
    std::string type;
    std::vector<unsigned char> body;
};
std::vector<unsigned char> png_from_chunks(const std::vector<Chunk> &chunks);
std::vector<Chunk> png_chunks(int width, int height, const std::vector<Color> &pixels);

// A font picture as raylib's LoadFontFromImage reads it: glyph boxes of w x h
// pixels in rows of per_row, on a magenta key colour with a border of 1.
std::vector<Color> font_grid(int glyphs, int per_row, int w, int h, int *width, int *height);

// A WAV of 16-bit PCM: frames of a quiet ramp in each channel.
std::vector<unsigned char> wav_file(int channels, int sample_rate, int frames);

// A directory holding every file of gfx/ and sfx/ the game loads, each a tiny
// valid file registered with the double under its name (pictures of 1 x 1, the
// font's 95 glyphs, sound n of n frames). Made once per process, removed at exit.
const char *fake_asset_dir();

// Runs load (the game's load_assets) in fake_asset_dir(), then returns to the
// working directory it was called from.
void load_from_fake_assets(void (*load)());

// A directory like fake_asset_dir() but for the pictures given, which have their
// own sizes and pixels, are registered with the double and give textures of that
// size (until reset()): for drawing the depth-ordered pass from the atlas. Made
// afresh by each call, removed at exit.
struct FakePicture {
    std::string name;
    int width, height;
    std::vector<Color> pixels;  // row after row
};
const char *sized_asset_dir(const std::vector<FakePicture> &pictures);

// Runs load in dir, then returns to the working directory it was called from.
void load_from(const char *dir, void (*load)());

// A new empty directory of the tests' own under the system's temporary directory
// (/tmp, or the Windows user's temporary folder), with / between its parts.
std::string make_scratch_dir(const char *prefix);
// Removes path and all it holds; what cannot be removed stays.
void remove_tree(const std::string &path);

}  // namespace td
