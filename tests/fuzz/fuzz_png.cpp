// libFuzzer target for the pictures: the check, then raylib 3.5's own picture
// loader behind it, as the game calls it, and the font's check and raylib's font
// scan on what it decodes. Whatever passes the check must decode without a
// sanitizer report and to the size the check found.
#include <cstdint>

#include "platform/asset_check.h"
#include "quiet_raylib.h"
#include "raylib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    PngShape shape;
    if (check_png(data, size, &shape) != nullptr) return 0;
    Image image = LoadImageFromMemory("png", data, static_cast<int>(size));
    // raylib may still refuse it (a row filter the check does not read): that is safe.
    if (image.data == nullptr) return 0;
    if (image.width != shape.width || image.height != shape.height) __builtin_trap();
    Font font;
    if (make_checked_font(image, &font) == nullptr) UnloadFont(font);
    UnloadImage(image);
    return 0;
}
