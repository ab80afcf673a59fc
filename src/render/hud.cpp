// The blue bar across the top: a banner on the title, the clock, the score and
// the charges in play.
#include <cstdio>

#include "game_state.h"
#include "render/render.h"

namespace {

const Rectangle lightning_cell = {0, 0, 32, 32};
const Rectangle tornado_cell = {32, 0, 32, 32};
const Rectangle score_cell = {64, 0, 32, 32};
const Rectangle clock_cell = {96, 0, 32, 32};
const Rectangle lightning_mark = {0, 0, 8, 32};
const Rectangle tornado_mark = {8, 0, 8, 32};

float hud_text_size() { return static_cast<float>(font1.baseSize * 2); }

void draw_bar() { DrawRectangleGradientV(0, 0, 1280, 60, Fade(BLUE, 1.0f), Fade(BLUE, 0.1f)); }

// The black backing is the icon's own cell stretched a little, so it reads as an outline.
void draw_icon(Rectangle cell, Rectangle backing, Rectangle icon)
{
    DrawTexturePro(top_icons, cell, backing, Vector2{0, 0}, 0.0f, BLACK);
    DrawTexturePro(top_icons, cell, icon, Vector2{0, 0}, 0.0f, WHITE);
}

void draw_marks(Rectangle cell, float x, int count)
{
    for (int k = 0; k < count; k++) {
        DrawTextureRec(marks, cell, Vector2{x, 14}, WHITE);
        x += 10;
    }
}

}  // namespace

void draw_title_hud()
{
    draw_bar();
    snprintf(custom_text, sizeof custom_text, "A VYX COMMUNITY CHALLENGE PROJECT");
    DrawTextEx(font1, custom_text, Vector2{100, 14}, hud_text_size(), 1.0f, YELLOW);
}

void draw_top_hud()
{
    draw_bar();

    snprintf(custom_text, sizeof custom_text, "%08d", score);
    Vector2 score_pos = {1006, 14};
    Color score_color = YELLOW;
    if (score_shake != 0) {
        // Fresh jitter each frame around the resting place; dx is drawn first.
        const int dx = GetRandomValue(-2, 2);
        const int dy = GetRandomValue(-2, 2);
        score_pos.x += dx;
        score_pos.y += dy;
        score_color = RED;
    }
    DrawTextEx(font1, custom_text, score_pos, hud_text_size(), 1.0f, score_color);
    draw_icon(score_cell, Rectangle{947, 12, 37, 36}, Rectangle{950, 14, 32, 32});

    draw_icon(lightning_cell, Rectangle{4, 10, 43, 42}, Rectangle{10, 14, 32, 32});
    draw_marks(lightning_mark, 60, b_charge);

    draw_icon(tornado_cell, Rectangle{194, 11, 44, 40}, Rectangle{200, 14, 32, 32});
    draw_marks(tornado_mark, 250, t_charge);

    draw_icon(clock_cell, Rectangle{396, 10, 40, 40}, Rectangle{400, 14, 32, 32});
    snprintf(custom_text, sizeof custom_text, "%02d:%02d:%02d", clock_min, clock_sec, clock_sub);
    DrawTextEx(font1, custom_text, Vector2{456, 14}, hud_text_size(), 1.0f, WHITE);
}

void draw_replay_mark()
{
    const float size = static_cast<float>(font1.baseSize * 2);
    const Vector2 at{1280.0f - MeasureTextEx(font1, "REPLAY", size, 1.0f).x - 20.0f, 72.0f};
    DrawTextEx(font1, "REPLAY", at, size, 1.0f, RED);
}
