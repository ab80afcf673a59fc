// The measured scenes: see scenes.h.
#include "scenes.h"

#include <cstring>

#include "game_state.h"
#include "host/host.h"
#include "powers/powers.h"
#include "rules/rules.h"
#include "sim/sim.h"

namespace {

// The reset camera's view at zoom 1: world (190, 800) to (1470, 1760).
constexpr int view_x = 190, view_y = 800, view_w = 1280, view_h = 960;
constexpr int thug_home = 4;  // the thug spawner inside that view, at (579, 1220)

struct Snapshot {
    Actor actors[MAX_ACTORS];
    Spawner spawn[MAX_SPAWNS];
    Bulletin bulletin;
    Camera2D camera;
    int score, score_diff, score_shake, score_derps, kills[4], game_ticks, b_charge, b_ticks, t_charge, t_ticks;
};
Snapshot saved;

// The scene's own numbers, apart from the game's random numbers.
unsigned int scene_rng = 12345;
int scene_random(int below)
{
    scene_rng = scene_rng * 1103515245u + 12345u;
    return static_cast<int>((scene_rng >> 8) % static_cast<unsigned int>(below));
}

const float tornado_at[8][2] = {{330, 880},  {700, 880},  {1080, 880},  {1400, 900},
                                {330, 1680}, {700, 1680}, {1080, 1680}, {1400, 1680}};

// Clear of every tornado's reach, so the crowd stays as built during the tick.
bool clear_of_tornadoes(int x, int y)
{
    for (const auto &t : tornado_at) {
        const int dx = x - static_cast<int>(t[0]), dy = y - static_cast<int>(t[1]);
        if (dx * dx + dy * dy < 90 * 90) return false;
    }
    return true;
}

void random_place(int &x, int &y)
{
    do {
        x = view_x + 20 + scene_random(view_w - 40);
        y = view_y + 40 + scene_random(view_h - 80);
    } while (!clear_of_tornadoes(x, y));
}

// Returns the slot it went into.
int walker(int x, int y)
{
    const float dirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    const int d = scene_random(4);
    const int slot = get_free_actor();
    spawn_actor(scene_random(3), x, y, dirs[d][0], dirs[d][1], 1 + scene_random(3), false);
    return slot;
}

void save()
{
    std::memcpy(saved.actors, actors, sizeof actors);
    std::memcpy(saved.spawn, spawn, sizeof spawn);
    saved.bulletin = bulletin;
    saved.camera = camera;
    saved.score = score;
    saved.score_diff = score_diff;
    saved.score_shake = score_shake;
    saved.score_derps = score_derps;
    saved.kills[0] = kills_good;
    saved.kills[1] = kills_bad;
    saved.kills[2] = kills_thug;
    saved.kills[3] = kills_hvt;
    saved.game_ticks = game_ticks;
    saved.b_charge = b_charge;
    saved.b_ticks = b_ticks;
    saved.t_charge = t_charge;
    saved.t_ticks = t_ticks;
}

}  // namespace

void simulation_tick()
{
    check_actors();
    check_tornadoes();
    check_spawners();
    check_recharge();
    check_time();
}

void title_frame()
{
    update_and_render();
    title_drift();
}

void scene_title()
{
    init_game_variables();
    for (int t = 0; t < 2000; t++) simulation_tick();
}

void scene_worst_play()
{
    init_game_variables();
    tutorial_seen = 1;
    game_mode = 2;
    scene_rng = 12345;

    for (const auto &t : tornado_at) whoosh(static_cast<int>(t[0]), static_cast<int>(t[1]));

    // The one under the cursor: at (640, 480) the probe point is the world point
    // (830, 1280) less (10, 4).
    spawn_actor(0, 820, 1276, 0, 0, 1, false);

    // Forty thugs round their spawner; every second one seizes a citizen beside it.
    for (int n = 0; n < 40; n++) {
        const int x = 579 - 190 + (n % 10) * 42;
        const int y = 1220 - 150 + (n / 10) * 90;
        const int thug = get_free_actor();
        spawn_actor(TYPE_THUG, x, y, (n % 2) ? 1.0f : -1.0f, 0, thug_home, true);
        if (n % 2 == 0) {
            const int victim = walker(x + 6, y + 4);
            actors[thug].state = STATE_MUGGING;
            thug_lock_on(thug, victim);
        }
    }

    // 150 thrown by tornado, all flashing on the frame measured.
    for (int n = 0; n < 150; n++) {
        int x, y;
        random_place(x, y);
        toss_actor(walker(x, y));
    }

    // Walkers into every slot left.
    while (get_free_actor() != 0) {
        int x, y;
        random_place(x, y);
        walker(x, y);
    }

    set_bulletin(16, Color{242, 103, 119, 255}, 600000);
    save();
}

void scene_flashes()
{
    init_game_variables();
    tutorial_seen = 1;
    game_mode = 2;
    scene_rng = 777;

    // A crowd packed round the middle of the view, shadows over shadows.
    constexpr int cx = 830, cy = 1280;
    for (int n = 0; n < 160; n++) walker(cx - 220 + scene_random(440), cy - 160 + scene_random(320));
    spawn_actor(0, 820, 1276, 0, 0, 1, false);  // under the cursor: the bubble too

    // Thrown over them, all flashing on the frame measured, at every opacity and
    // turn; one in four still on the ground after the tick, so with its shadow.
    for (int n = 0; n < 260; n++) {
        const int slot = walker(cx - 200 + scene_random(400), cy - 150 + scene_random(300));
        toss_actor(slot);
        Actor &a = actors[slot];
        a.alpha = 0.02f + 0.98f * static_cast<float>(scene_random(1000)) / 1000.0f;
        a.rotation = static_cast<float>(scene_random(360));
        a.z = scene_random(4) == 0 ? -1.0f : static_cast<float>(scene_random(40));
        a.anim_ticks = 0;
    }
    // A tornado among them, and a strike.
    whoosh(cx + 150, cy + 100);
    zap(cx - 150, cy - 60);

    set_bulletin(16, Color{242, 103, 119, 255}, 600000);
    save();
}

void scene_restore()
{
    std::memcpy(actors, saved.actors, sizeof actors);
    std::memcpy(spawn, saved.spawn, sizeof spawn);
    bulletin = saved.bulletin;
    camera = saved.camera;
    score = saved.score;
    score_diff = saved.score_diff;
    score_shake = saved.score_shake;
    score_derps = saved.score_derps;
    kills_good = saved.kills[0];
    kills_bad = saved.kills[1];
    kills_thug = saved.kills[2];
    kills_hvt = saved.kills[3];
    game_ticks = saved.game_ticks;
    b_charge = saved.b_charge;
    b_ticks = saved.b_ticks;
    t_charge = saved.t_charge;
    t_ticks = saved.t_ticks;
    cam_velocity = {0, 0};
    slow_time = 0;
    slow_frame = 0;
}

void scene_summary()
{
    game_mode = 2;
    score = 1234567;
    // The clock's own way of ending the round.
    game_ticks = 0;
    check_time();
}

void scene_initials()
{
    // As end_game enters the initials entry.
    game_over = 2;
    hi_score = HiScore{};
}

SceneCounts scene_counts()
{
    SceneCounts c{};
    for (int i = 1; i < MAX_ACTORS; i++) {
        const Actor &a = actors[i];
        if (!a.active) continue;
        c.active++;
        c.thugs += a.type == TYPE_THUG && a.state != STATE_TOSSED;
        c.mugging += a.state == STATE_MUGGING;
        c.tornadoes += a.look == LOOK_TORNADO;
        c.tossed += a.state == STATE_TOSSED;
        c.flashing += a.look == LOOK_FLASH;
    }
    c.bubble = e_target >= 1 && e_target < MAX_ACTORS && actors[e_target].look == LOOK_NORMAL;
    return c;
}
