// Start-up, asset loading and release, and the game's endless outer cycle.
#include <cstdarg>
#include <cstdio>

#include "game_state.h"
#include "host/host.h"
#include "platform/asset_check.h"
#include "platform/input.h"
#include "platform/sys.h"
#include "render/render.h"
#include "rules/rules.h"

namespace {

// The press-then-release wait; cleared before the tutorial wait and before play.
int wait_pressed = 0;
int wait_released = 0;

// Standard output carries only the score lines, so raylib's log goes to stderr.
void log_to_stderr(int level, const char *text, va_list args)
{
    if (level < LOG_WARNING) return;
    std::vfprintf(stderr, text, args);
    std::fputc('\n', stderr);
}

}  // namespace

bool open_devices()
{
    // The first score line would otherwise make the C library allocate stdout's
    // buffer in the middle of play.
    static char stdout_buffer[BUFSIZ];
    std::setvbuf(stdout, stdout_buffer, _IOLBF, sizeof stdout_buffer);
    SetTraceLogCallback(log_to_stderr);
    // raylib exits on any error by default; a machine without a sound card
    // logs one in InitAudioDevice and must still play, silently.
    SetTraceLogExit(LOG_NONE);

    if (!vid_open()) {
        std::fprintf(stderr, "vextorm: could not open a window (no display?)\n");
        return false;
    }
    InitAudioDevice();
    SetTargetFPS(60);
    return true;
}

void load_assets()
{
    asset_report_missing = assets_found();
    start_picture_budget();
    ground = load_checked_texture(asset_path("gfx/ground.png"));
    cursor = load_checked_texture(asset_path("gfx/arrow_4x.png"));
    emoji = load_checked_texture(asset_path("gfx/foodage.png"));
    marks = load_checked_texture(asset_path("gfx/marks.png"));
    title = load_checked_texture(asset_path("gfx/title.png"));
    shadow = load_checked_texture(asset_path("gfx/shadow.png"));
    bubble = load_checked_texture(asset_path("gfx/thought_bubble.png"));
    tutorial = load_checked_texture(asset_path("gfx/tutorial.png"));
    tornado = load_checked_texture(asset_path("gfx/tornado.png"));
    tornado_top = load_checked_texture(asset_path("gfx/tornado_top.png"));
    lightning = load_checked_texture(asset_path("gfx/lightning.png"));
    top_icons = load_checked_texture(asset_path("gfx/top_icons.png"));
    gameover = load_checked_texture(asset_path("gfx/game_over.png"));
    happy_tex = load_checked_texture(asset_path("gfx/happy_tex.png"));
    _8_sprites = load_checked_texture(asset_path("gfx/actors.png"));
    font1 = load_checked_font(asset_path("gfx/16x_bubble.png"));
    build_actor_atlas();

    // Without an audio device the slots stay empty, which raylib plays as silence.
    if (!IsAudioDeviceReady()) return;

    static const float volume[14] = {0, 0.5f, 0.5f, 0.2f, 0.5f, 0.5f, 0.5f, 0.5f,
                                     0.5f, 0.5f, 0.05f, 0.05f, 0.5f, 0.5f};
    char name[16];
    for (int i = 1; i <= 13; i++) {
        std::snprintf(name, sizeof name, "sfx/%03d.wav", i);
        sfx[i] = load_checked_sound(asset_path(name));
    }
    for (int i = 1; i <= 13; i++) SetSoundVolume(sfx[i], volume[i]);
    SetSoundPitch(sfx[10], 0.5f);
    SetSoundPitch(sfx[11], 0.35f);
}

void cleanup()
{
    UnloadTexture(ground);
    UnloadTexture(emoji);
    UnloadTexture(marks);
    UnloadTexture(title);
    UnloadTexture(cursor);
    UnloadTexture(shadow);
    UnloadTexture(bubble);
    UnloadTexture(tornado);
    UnloadTexture(tutorial);
    UnloadTexture(gameover);
    UnloadTexture(top_icons);
    UnloadTexture(lightning);
    UnloadTexture(happy_tex);
    UnloadTexture(_8_sprites);
    UnloadTexture(tornado_top);
    release_actor_atlas();
    UnloadFont(font1);
    for (int i = 1; i <= 13; i++) UnloadSound(sfx[i]);
    CloseWindow();
}

void post_top_score()
{
    if (read_high_score()) show_top_score();
}

void show_top_score()
{
    // A skipped place is stored as byte 0, which would end the text there: it shows as a blank.
    char shown[3];
    for (int i = 0; i < 3; i++) shown[i] = high_init[i] == 0 ? ' ' : high_init[i];
    // snprintf cuts the line at its 36th character: a longer score only loses blanks.
    std::snprintf(top_score_text, sizeof top_score_text, "TOP SCORE: %08d BY %c%c%c          ", high_score,
                  shown[0], shown[1], shown[2]);
    bulletins[5] = top_score_text;
}

bool wait_rule()
{
    if (input_key_down(KEY_SPACE) || input_button_pressed(MOUSE_LEFT_BUTTON)) wait_pressed = 1;
    if (wait_pressed && !input_key_down(KEY_SPACE) && !input_button_down(MOUSE_LEFT_BUTTON)) wait_released = 1;
    return wait_released != 0;
}

void clear_wait_flags()
{
    wait_pressed = 0;
    wait_released = 0;
}

void title_drift()
{
    camera.target.x = static_cast<float>(camera.target.x + drift_sin(anims[15] * rad_conv));
    camera.target.y = static_cast<float>(camera.target.y + drift_cos(anims[15] * rad_conv));
    anims[15] = static_cast<float>(anims[15] + 0.1);
    if (anims[15] >= 360) anims[15] -= 360;
}

// Each loop of the cycle also ends once the cycle is stopped (a replay stopped or
// played out, or the page's replay taking the title's place).
void title_wait()
{
    do {
        update_and_render();
        title_drift();
    } while (!wait_rule() && !cycle_stopped());
}

void title_fade()
{
    // Lets the top-score line fade out over about four seconds instead of staying up.
    bulletin.ticks = 256;
    do {
        anims[0] = static_cast<float>(anims[0] - 0.025);
        update_and_render();
    } while (anims[0] > 0 && !cycle_stopped());
}

void tutorial_phase()
{
    if (tutorial_seen || cycle_stopped()) return;
    clear_wait_flags();
    game_mode = 1;
    do {
        update_and_render();
    } while (!wait_rule() && !cycle_stopped());
    do {
        anims[1] = static_cast<float>(anims[1] - 0.04);
        update_and_render();
    } while (anims[1] > 0 && !cycle_stopped());
    tutorial_seen = 1;
}

void play_round()
{
    clear_wait_flags();
    game_mode = 2;
    while (game_over == 0 && !cycle_stopped()) update_and_render();
}

void round_phases()
{
    title_wait();
    title_fade();
    tutorial_phase();
    play_round();
    end_game();
}

void game_cycle()
{
    // The page's replay, when one waits, takes this cycle's place.
    if (play_offered_replay()) return;
    begin_cycle();
    post_top_score();
    init_game_variables();
    board_round_reset();
    round_begins();
    round_phases();
    round_ends();
}
