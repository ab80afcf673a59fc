#include "console_font.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

static std::vector<uint8_t> gunzip(const std::string& path)
{
    gzFile f = gzopen(path.c_str(), "rb");
    if (!f) {
        std::fprintf(stderr, "cannot open console font %s\n", path.c_str());
        std::exit(1);
    }
    std::vector<uint8_t> out;
    uint8_t buf[4096];
    int n;
    while ((n = gzread(f, buf, sizeof buf)) > 0) out.insert(out.end(), buf, buf + n);
    gzclose(f);
    return out;
}

ConsoleFont::ConsoleFont(const std::string& path)
{
    std::vector<uint8_t> d = gunzip(path);
    // PSF1: magic 36 04, mode, glyph height; mode bit 0 = 512 glyphs, bit 1 = Unicode table
    if (d.size() < 4 || d[0] != 0x36 || d[1] != 0x04 || d[3] != 8 || !(d[2] & 2)) {
        std::fprintf(stderr, "%s is not an 8-line PSF1 font with a Unicode table\n", path.c_str());
        std::exit(1);
    }
    int count = (d[2] & 1) ? 512 : 256;
    size_t table = 4 + size_t(count) * 8;
    std::array<int, 128> where;
    where.fill(-1);
    size_t p = table;
    for (int g = 0; g < count && p + 1 < d.size(); g++) {
        while (p + 1 < d.size()) {
            unsigned u = d[p] | (d[p + 1] << 8);
            p += 2;
            if (u == 0xFFFF) break;
            if (u < 128 && where[u] < 0) where[u] = g;
            // arrows for the key caps, kept where code page 437 has them
            const unsigned arrows[4][2] = {{0x2191, 0x18}, {0x2193, 0x19}, {0x2192, 0x1A}, {0x2190, 0x1B}};
            for (const auto& a : arrows)
                if (u == a[0] && where[a[1]] < 0) where[a[1]] = g;
        }
    }
    for (int c = 0x18; c < 127; c++) {
        if (c == 0x1C) c = 32;
        if (where[c] < 0) {
            std::fprintf(stderr, "%s has no glyph for character %d\n", path.c_str(), c);
            std::exit(1);
        }
        for (int r = 0; r < 8; r++) ascii_[c][r] = d[4 + size_t(where[c]) * 8 + r];
    }
    // The console V narrows only in its last two rows and, doubled on screen, reads
    // as a U at a glance ("HAUE"); taper it from the middle down to a point.
    ascii_['V'] = {0xC6, 0xC6, 0xC6, 0x6C, 0x6C, 0x38, 0x10, 0x00};
    ascii_['v'] = {0x00, 0x00, 0xC6, 0x6C, 0x6C, 0x38, 0x10, 0x00};
}

const std::array<uint8_t, 8>& ConsoleFont::glyph(char c) const
{
    unsigned u = static_cast<unsigned char>(c);
    return ascii_[u < 128 ? u : '?'];
}

bool ConsoleFont::on(char c, int x, int y) const
{
    if (x < 0 || x > 7 || y < 0 || y > 7) return false;
    return glyph(c)[y] & (0x80 >> x);
}

void ConsoleFont::text(Canvas& cv, int x, int y, const std::string& s, int scale, Rgba c) const
{
    for (size_t i = 0; i < s.size(); i++)
        for (int gy = 0; gy < 8; gy++)
            for (int gx = 0; gx < 8; gx++)
                if (on(s[i], gx, gy))
                    cv.rect(x + (int(i) * 8 + gx) * scale, y + gy * scale, scale, scale, c);
}
