// libFuzzer target for the font picture's check and raylib 3.5's LoadFontFromImage
// behind it, on pixels given directly so the fuzzer can shape the glyph grid:
// whatever the check passes, raylib must scan without reading or writing out of
// its picture or its arrays. The input's format is in font_input.h.
#include <cstdint>
#include <cstdlib>

#include "font_input.h"
#include "platform/asset_check.h"
#include "quiet_raylib.h"
#include "raylib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    int width = 0, height = 0;
    // Exactly the picture's size on the heap, so a read past it is a report.
    Color *pixels = font_input_pixels(data, size, &width, &height);
    if (pixels == nullptr) return 0;
    Image image = {pixels, width, height, 1, UNCOMPRESSED_R8G8B8A8};
    Font font;
    if (make_checked_font(image, &font) == nullptr) {
        if (font.charsCount < 95 || font.charsCount > 256 || font.baseSize < 1) __builtin_trap();
        UnloadFont(font);
    }
    std::free(pixels);
    return 0;
}
