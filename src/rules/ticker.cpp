// The news ticker: one message at a time, scrolling left without a seam along
// the bar at the bottom, fading out over its last 254 frames.
#include "game_state.h"
#include "rules/rules.h"

const char *bulletins[NUM_BULLETINS] = {
    "UNUSED", "...", "...", "...", "...",
    "TOP SCORE: 00000666 BY VYX          ",
    "...",
    "                         PLAYER ONE HAS SUPER SHITTY AIM",
    "                         PLAYER ONE NEEDS SOME FUCKING GLASSES",
    "...",
    "                         HIGH VALUE TARGET SPOTTED NORTH-EAST",
    "                         HIGH VALUE TARGET SPOTTED NORTH-WEST",
    "                         HIGH VALUE TARGET SPOTTED SOUTH-EAST",
    "                         HIGH VALUE TARGET SPOTTED SOUTH-WEST",
    "...",
    "                         A RIOT HAS STARTED TO THE NORTH-EAST",
    "                         A RIOT HAS STARTED TO THE NORTH-WEST",
    "                         A RIOT HAS STARTED TO THE SOUTH-EAST",
    "                         A RIOT HAS STARTED TO THE SOUTH-WEST",
};

namespace {

float ticker_size() { return static_cast<float>(font1.baseSize * 2); }

const char *ticker_text()
{
    int m = bulletin.message;
    return (m >= 0 && m < NUM_BULLETINS) ? bulletins[m] : bulletins[0];
}

}  // namespace

void set_bulletin(int message, Color color, int ticks)
{
    // On the title screen only the top-score line may be posted.
    if (game_mode == 0 && message != 5) return;
    if (message < 0 || message >= NUM_BULLETINS) return;
    bulletin.color = color;
    bulletin.message = message;
    bulletin.ticks = ticks;
    bulletin.scroll = 0;
}

void check_bulletin()
{
    if (bulletin.ticks < 1) return;
    bulletin.scroll += 4;
    int w = static_cast<int>(MeasureTextEx(font1, ticker_text(), ticker_size(), 1.0f).x);
    if (w < bulletin.scroll) bulletin.scroll -= w;
}

void draw_bulletin()
{
    DrawRectangleGradientV(0, 900, 1280, 60, Fade(BLACK, 0.25f), Fade(BLACK, 1.0f));
    if (bulletin.ticks < 1) return;

    const bool fading = bulletin.ticks <= 254;
    Color color = bulletin.color;
    if (fading) {
        BeginBlendMode(BLEND_ALPHA);
        color = Fade(bulletin.color, static_cast<float>(bulletin.ticks / 255.0));
    }

    const char *text = ticker_text();
    const float x = static_cast<float>(-bulletin.scroll);
    DrawTextEx(font1, text, Vector2{x, 912}, ticker_size(), 1.0f, color);
    // A second copy right behind the first keeps the line continuous while it wraps.
    const float width = MeasureTextEx(font1, text, ticker_size(), 1.0f).x;
    DrawTextEx(font1, text, Vector2{x + width, 912}, ticker_size(), 1.0f, color);

    bulletin.ticks -= 1;
    if (fading) EndBlendMode();
}
