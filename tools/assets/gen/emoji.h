// Colour emoji from Noto Color Emoji (CBDT bitmaps) through FreeType, filtered
// down to the small cells the thought bubble shows.
#pragma once

#include <cstdint>
#include <string>

#include "canvas.h"

class EmojiFont {
public:
    explicit EmojiFont(const std::string& path);  // exits with a message on failure
    ~EmojiFont();
    EmojiFont(const EmojiFont&) = delete;
    EmojiFont& operator=(const EmojiFont&) = delete;

    bool has(uint32_t codepoint) const;
    // The glyph cropped to its visible pixels and fitted, centred, into size x size.
    Canvas render(uint32_t codepoint, int size) const;

private:
    struct Impl;
    Impl* impl_;
};
