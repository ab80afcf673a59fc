// One function per group of game files; each writes its files into the given
// directory (gfx/ or sfx/) and exits with a message if it cannot.
#pragma once

#include <cstdio>
#include <string>

#include "canvas.h"
#include "console_font.h"
#include "emoji.h"

void save_or_die(const Canvas& cv, const std::string& path);

// 16x_bubble.png: the game's one text font, as a raylib image font.
void make_text_font(const ConsoleFont& font, const std::string& gfx);
// foodage.png; writes "cell codepoint wicked" lines to manifest when it is not null.
void make_thoughts(const EmojiFont& emoji, const std::string& gfx, FILE* manifest);
// ground.png
void make_ground(const std::string& gfx);
// actors.png, shadow.png, thought_bubble.png
void make_people(const std::string& gfx);
// lightning.png, tornado.png, tornado_top.png, top_icons.png, marks.png, arrow_4x.png
void make_powers(const std::string& gfx);
// title.png, tutorial.png, game_over.png, happy_tex.png
void make_screens(const ConsoleFont& font, const EmojiFont& emoji, const std::string& gfx);
// sfx/001.wav .. 013.wav
void make_sounds(const std::string& sfx);
// vextorm_N.png for N of 16, 32, 48, 64, 128, 256 and 512, and vextorm.ico: the desktop menu's icon
void make_icons(const std::string& dir);
// gfx/icon_N.png for N of 16, 32, 48, 64 and 128: the same icon, for the game's own window
void make_window_icons(const std::string& gfx);

// Shared with the tutorial, which shows the people it talks about.
Canvas actor_sheet();
// The emoji drawn for thought cell k (0..122), and the thought numbers by kind.
uint32_t thought_codepoint(int cell);
