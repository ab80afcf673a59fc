// The 8 x 8 VGA console font from Debian's console-setup-linux (public domain),
// read from its PSF1 file; the game's text font and the lettering on the pictures
// are all built from these glyphs.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "canvas.h"

class ConsoleFont {
public:
    // Reads a gzip'd PSF1 font with a Unicode table; exits with a message on failure.
    explicit ConsoleFont(const std::string& path);

    // Row bits of the glyph for an ASCII character, bit 7 = leftmost pixel;
    // 0x18..0x1B are the arrows up, down, right, left.
    const std::array<uint8_t, 8>& glyph(char c) const;
    bool on(char c, int x, int y) const;

    // Draws text with each glyph pixel as a scale x scale block; advance is 8 x scale.
    void text(Canvas& cv, int x, int y, const std::string& s, int scale, Rgba c) const;
    static int width(const std::string& s, int scale) { return int(s.size()) * 8 * scale; }

private:
    std::array<std::array<uint8_t, 8>, 128> ascii_{};
};
