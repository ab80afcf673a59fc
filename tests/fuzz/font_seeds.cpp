// Makes the font fuzzer's seeds (in font_input.h's format): the game's own font
// picture, as the asset generator drew it, and grids of 95, 256 and 257 glyphs.
// Decodes the picture with the stb_image that raylib carries.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include "external/stb_image.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

bool write_seed(const std::string &path, int w, int h, const std::vector<unsigned char> &classes)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const unsigned char size[4] = {static_cast<unsigned char>((w - 1) & 0xFF), static_cast<unsigned char>((w - 1) >> 8),
                                   static_cast<unsigned char>((h - 1) & 0xFF), static_cast<unsigned char>((h - 1) >> 8)};
    bool ok = std::fwrite(size, 1, 4, f) == 4 && std::fwrite(classes.data(), 1, classes.size(), f) == classes.size();
    return std::fclose(f) == 0 && ok;
}

// Glyph boxes of 2 x 3 in rows of 16 on key colour.
bool write_grid(const std::string &path, int glyphs)
{
    const int rows = (glyphs + 15) / 16, w = 1 + 16 * 3, h = 1 + rows * 4;
    std::vector<unsigned char> c(static_cast<size_t>(w) * h, 0);
    for (int g = 0; g < glyphs; g++)
        for (int y = 0; y < 3; y++)
            for (int x = 0; x < 2; x++) c[static_cast<size_t>(1 + (g / 16) * 4 + y) * w + 1 + (g % 16) * 3 + x] = 1;
    return write_seed(path, w, h, c);
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: font_seeds FONT.png OUTPUT_DIR\n");
        return 2;
    }
    int w = 0, h = 0, n = 0;
    unsigned char *px = stbi_load(argv[1], &w, &h, &n, 4);
    if (px == nullptr || w > 512 || h > 512) {
        std::fprintf(stderr, "font_seeds: cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<unsigned char> c(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < c.size(); i++) {
        const unsigned char *p = px + 4 * i;
        c[i] = p[0] == 255 && p[1] == 0 && p[2] == 255 && p[3] == 255 ? 0 : p[3] == 0 ? 2 : 1;
    }
    stbi_image_free(px);
    const std::string dir = argv[2];
    const bool ok = write_seed(dir + "/game_font", w, h, c) && write_grid(dir + "/grid_95", 95) &&
                    write_grid(dir + "/grid_256", 256) && write_grid(dir + "/grid_257", 257);
    return ok ? 0 : 1;
}
