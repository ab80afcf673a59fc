// The thought emoji. Which cells are wicked comes from emoji_value, the table the
// scoring reads; the pools below only say which pictures may stand for each kind.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "assets.h"
#include "game_state.h"

namespace {
constexpr int kCells = 123, kCell = 32, kPitch = 33;

// Wicked at a glance: weapons, death, devils and monsters, rage, danger.
// The first is cell 0, the thugs' thought. Noto's pistol is a water toy and its
// ghost is cute, so neither is here.
const uint32_t kWicked[] = {
    0x1F52A,  // kitchen knife
    0x1F5E1, 0x2694,  0x1FA93, 0x1F3F9, 0x1F4A3, 0x1F9E8, 0x1F480, 0x2620,  0x1F608, 0x1F47F, 0x1F479,
    0x1F47A, 0x1F9DB, 0x1F9DF, 0x26B0,  0x1FAA6, 0x1F489, 0x1F4B0, 0x1F620, 0x1F92C, 0x1F621, 0x1F525,
    0x1FA78, 0x1F4A5, 0x2623,  0x2622,  0x26D3,  0x1F595, 0x1F44A, 0x1F4A2, 0x1F9CC, 0x1F977, 0x1F577,
};

// Plainly innocent: food, flowers, hearts, animals, balls, toys, happy faces.
const uint32_t kInnocent[] = {
    0x1F34E, 0x1F34C, 0x1F347, 0x1F349, 0x1F353, 0x1F352, 0x1F351, 0x1F34D, 0x1F95D, 0x1F34B, 0x1F34A,
    0x1F955, 0x1F33D, 0x1F355, 0x1F354, 0x1F35F, 0x1F32D, 0x1F32E, 0x1F369, 0x1F36A, 0x1F382, 0x1F370,
    0x1F9C1, 0x1F366, 0x1F368, 0x1F36B, 0x1F36D, 0x1F37F, 0x1F950, 0x1F9C0, 0x1F95E, 0x1F363, 0x2615,
    0x1F338, 0x1F339, 0x1F33B, 0x1F337, 0x1F33C, 0x1F340, 0x1F308, 0x2B50,  0x1F31E, 0x2764,  0x1F49B,
    0x1F49A, 0x1F499, 0x1F49C, 0x1F496, 0x1F495, 0x1F49D, 0x1F436, 0x1F431, 0x1F430, 0x1F43C, 0x1F428,
    0x1F438, 0x1F435, 0x1F437, 0x1F42E, 0x1F425, 0x1F427, 0x1F422, 0x1F420, 0x1F98B, 0x1F984, 0x1F419,
    0x1F433, 0x1F439, 0x26BD,  0x1F3C0, 0x1F3BE, 0x1F9F8, 0x1F388, 0x1F381, 0x1FA80, 0x1FA81, 0x1F9E9,
    0x1F3A8, 0x1F3B8, 0x1F3B5, 0x1F600, 0x1F60A, 0x1F60D, 0x1F970, 0x1F607, 0x1F973, 0x1F986, 0x1F333,
    0x1F3AE,
};

std::vector<uint32_t> assign()
{
    constexpr size_t nw = sizeof kWicked / sizeof kWicked[0], ni = sizeof kInnocent / sizeof kInnocent[0];
    std::vector<uint32_t> cells(kCells);
    size_t w = 0, i = 0;
    for (int k = 0; k < kCells; k++) {
        bool wicked = emoji_value[k] != 0;
        if (wicked ? w >= nw : i >= ni) {
            std::fprintf(stderr, "not enough %s emoji for the thought table\n", wicked ? "wicked" : "innocent");
            std::exit(1);
        }
        cells[k] = wicked ? kWicked[w++] : kInnocent[i++];
    }
    return cells;
}
}  // namespace

uint32_t thought_codepoint(int cell)
{
    static const std::vector<uint32_t> cells = assign();
    return cells.at(size_t(cell));
}

void make_thoughts(const EmojiFont& emoji, const std::string& gfx, FILE* manifest)
{
    Canvas sheet(kPitch * (kCells - 1) + kCell, kCell);
    for (int k = 0; k < kCells; k++) {
        uint32_t cp = thought_codepoint(k);
        sheet.draw(emoji.render(cp, kCell), kPitch * k, 0);
        if (manifest) std::fprintf(manifest, "%d %X %d\n", k, cp, emoji_value[k] ? 1 : 0);
    }
    save_or_die(sheet, gfx + "/foodage.png");
}
