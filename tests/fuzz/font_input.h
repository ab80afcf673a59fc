// The font fuzzer's input: the width and the height, each two bytes little-endian
// taken as 1 + value % 512, then one byte a pixel in rows, its low two bits the
// colour: 0 the key colour (magenta), 1 white ink, 2 transparent, 3 magenta with
// alpha 254, which is not the key. Pixels past the input are key colour.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "raylib.h"

inline Color *font_input_pixels(const uint8_t *data, size_t size, int *width, int *height)
{
    if (size < 4) return nullptr;
    *width = 1 + (data[0] | data[1] << 8) % 512;
    *height = 1 + (data[2] | data[3] << 8) % 512;
    const size_t count = static_cast<size_t>(*width) * static_cast<size_t>(*height);
    Color *pixels = static_cast<Color *>(std::malloc(count * sizeof(Color)));
    const Color colours[4] = {MAGENTA, WHITE, BLANK, Color{255, 0, 255, 254}};
    for (size_t i = 0; i < count; i++) pixels[i] = 4 + i < size ? colours[data[4 + i] & 3] : MAGENTA;
    return pixels;
}
