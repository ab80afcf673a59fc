// The summary after the clock runs out, and the initials screen for a new record.
#include <cstdio>

#include "game_state.h"
#include "render/render.h"

namespace {

// With draw_zoom adding 4 a frame, a count that starts at 0 is drawn at 0, 4, ... 196, and 200 is
// the first value to show the standing picture: 50 frames of zoom.
constexpr int zoom_end = 199;   // frame_ticks above this: the picture stands
constexpr int blink_frames = 20; // a blink phase ends once its counter passes this

float text_size(int times) { return static_cast<float>(font1.baseSize * times); }

// Left edge that centres custom_text on the screen at this size.
float centred_x(float size)
{
    // Measures whatever custom_text holds at the call, so the text must be formatted first. The
    // size and the 1.0 spacing must match those of the drawing call, or the line sits off centre.
    const int w = static_cast<int>(MeasureTextEx(font1, custom_text, size, 1.0f).x);
    return static_cast<float>(640 - w / 2);
}

void draw_centred(float y, float size, Color color)
{
    DrawTextEx(font1, custom_text, Vector2{centred_x(size), y}, size, 1.0f, color);
}

void draw_standing_picture()
{
    // The picture is drawn at twice its size, so half its drawn width is its plain width: one 320
    // wide starts at 320 and ends at 960, centred on 640.
    const Vector2 corner = {static_cast<float>(640 - gameover.width), static_cast<float>(480 - gameover.height)};
    DrawTextureEx(gameover, corner, 0.0f, 2.0f, WHITE);
}

void draw_zoom()
{
    // The size follows the counter alone: at 196, the last zoom step, the picture is about 756 by
    // 501, growing evenly about the screen's centre.
    const float width = static_cast<float>(frame_ticks * 3.86);
    const float height = static_cast<float>(frame_ticks * 2.56);
    const Rectangle src = {0, 0, static_cast<float>(gameover.width), static_cast<float>(gameover.height)};
    const Rectangle dst = {640 - width / 2, 480 - height / 2, width, height};
    DrawTexturePro(gameover, src, dst, Vector2{0, 0}, 0.0f, WHITE);
    // Drawing advances the zoom, so draw_summary must run once per frame to keep the pace.
    frame_ticks += 4;
}

void draw_panel()
{
    const Rectangle src = {static_cast<float>(happy_tex_x), static_cast<float>(happy_tex_y), 64, 32};
    DrawTextureTiled(happy_tex, src, Rectangle{300, 310, 680, 340}, Vector2{0, 0}, 0.0f, 3.0f, Fade(WHITE, 0.8f));
    // Half speed: the pattern moves on every second frame only.
    if (happy_update == 0) {
        // The masks wrap the offsets within one 64 by 32 tile: x goes from 0 to 63 (-1 & 63) and y
        // from 31 to 0, so the pattern scrolls without a jump.
        happy_tex_x = (happy_tex_x - 1) & 63;
        happy_tex_y = (happy_tex_y + 1) & 31;
        happy_update = 1;
    } else {
        happy_update = 0;
    }
}

// The format must take exactly one int. The call overwrites custom_text, which is why the caller
// works out x beforehand.
void draw_kill_line(const char *format, int count, float x, float y)
{
    snprintf(custom_text, sizeof custom_text, format, count);
    DrawTextEx(font1, custom_text, Vector2{x, y}, text_size(2), 1.0f, WHITE);
}

}  // namespace

void draw_summary()
{
    if (frame_ticks <= zoom_end) {
        draw_zoom();
        return;
    }
    draw_standing_picture();
    draw_panel();

    snprintf(custom_text, sizeof custom_text, "%08d", score);
    draw_centred(350, text_size(4), GOLD);

    // The four counts line up under the centred first one.
    snprintf(custom_text, sizeof custom_text, "GOOD KILLS: %04d", kills_good);
    // Must come while custom_text still holds the GOOD KILLS line, the one that is measured.
    const float kills_x = centred_x(text_size(2));
    DrawTextEx(font1, custom_text, Vector2{kills_x, 460}, text_size(2), 1.0f, WHITE);
    draw_kill_line("BAD  KILLS: %04d", kills_bad, kills_x, 500);
    draw_kill_line("THUG KILLS: %04d", kills_thug, kills_x, 540);
    draw_kill_line("HVT  KILLS: %04d", kills_hvt, kills_x, 580);

    if (board_line[0] != '\0') {
        // Copied through "%s", so a percent sign in the line is printed and not read as a format.
        snprintf(custom_text, sizeof custom_text, "%s", board_line);
        draw_centred(624, text_size(1), LIGHTGRAY);
    }

    // Strictly greater: a score equal to the record gets the ordinary prompt.
    if (score > high_score) {
        snprintf(custom_text, sizeof custom_text, "NEW HIGH SCORE! PRESS [SPACE] TO SAVE");
        draw_centred(700, text_size(1), SKYBLUE);
    } else {
        snprintf(custom_text, sizeof custom_text, "PRESS [SPACE] TO CONTINUE");
        draw_centred(700, text_size(1), YELLOW);
    }
}

void draw_high_score()
{
    draw_standing_picture();

    for (int i = 0; i < 3; i++) {
        char shown = hi_score.initials[i] != 0 ? hi_score.initials[i] : '_';
        // The slot being entered shows the underscore even if it already holds a letter, and is
        // skipped altogether in the blink's off phase.
        if (i == hi_score.pos) shown = '_';
        if (hi_score.blink == 1 && i == hi_score.pos) continue;
        snprintf(custom_text, sizeof custom_text, "%c", shown);
        DrawTextEx(font1, custom_text, Vector2{static_cast<float>(360 + 200 * i), 350}, text_size(10), 1.0f, YELLOW);
    }

    hi_score.blink_ticks += 1;
    // The counter is raised before the test, so from 0 it takes 21 frames to pass 20 and flip the
    // phase.
    if (hi_score.blink_ticks > blink_frames) {
        hi_score.blink = hi_score.blink == 1 ? 0 : 1;
        hi_score.blink_ticks = 0;
    }

    snprintf(custom_text, sizeof custom_text, "ENTER INITIALS TO CONTINUE");
    draw_centred(700, text_size(1), YELLOW);
}
