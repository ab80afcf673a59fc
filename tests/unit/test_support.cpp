/*
 * Puts the raylib double and the game's globals into one known state, so that a test does not
 * depend on what another left behind. reset_game works in layers: the double first, then the
 * assets loaded through it, then the globals by hand, and the round reset last. place_walker fills
 * single slots of the shared actors array, so it belongs after reset_game, whose memset would wipe
 * them.
 */
#include "test_support.h"

#include <cstring>

#include "fake_assets.h"
#include "platform/input.h"

namespace {
// bulletins[] is constant-initialised, so this copy is taken before any test runs.
const char *const built_in_top_score = bulletins[5];
}

void load_test_sounds()
{
    char name[32];
    for (int i = 1; i <= 13; i++) {
        std::snprintf(name, sizeof name, "sfx/%03d.wav", i);
        sfx[i] = LoadSound(name);
    }
}

Actor &place_walker(int index, float x, float y, int thought)
{
    Actor &a = actors[index];
    // Drops what the slot's last occupant left, such as spin or home, before the fields below are
    // set.
    a = Actor{};
    a.x = x;
    a.y = y;
    a.alpha = 1.0f;
    a.state = STATE_WALK;
    a.look = LOOK_NORMAL;
    a.frame = 1;
    a.timer = 500;
    a.thought = thought;
    a.prey = -1;
    a.active = true;
    return a;
}

void reset_game(unsigned int seed)
{
    td::reset(seed);
    // Every texture gets its own id, the font its base size 16, the sounds their slots.
    InitAudioDevice();
    td::load_from_fake_assets(load_assets);
    td::clear_records();

    game_mode = 0;
    game_over = 0;
    tutorial_seen = 0;
    clear_wait_flags();
    std::memset(top_score_text, 0, sizeof top_score_text);
    bulletins[5] = built_in_top_score;
    bulletin = Bulletin{};
    std::memset(actors, 0, sizeof actors);
    std::memset(spawn, 0, sizeof spawn);
    cam_velocity = {0, 0};
    input_clear_pan();
    mouse = {0, 0};
    mouse_cam = {0, 0};
    e_target = -1;
    b_ticks = 0;
    t_ticks = 0;
    score_derps = 0;
    clock_min = clock_sec = clock_sub = 0;
    hi_score = HiScore{};
    high_score = 666;
    std::memcpy(high_init, "VYX", 4);
    t_angle[0] = 0;
    t_angle[1] = 90;
    t_angle[2] = 180;
    t_angle[3] = 270;
    std::memset(custom_text, 0, sizeof custom_text);

    // No replay recorded or playing, nothing stopped.
    replay_record_drop();
    replay_play_end();
    watching_replay = false;
    begin_cycle();

    init_game_variables();
    // Cleared again so that tests counting draws or random numbers start from empty lists.
    td::clear_records();
}
