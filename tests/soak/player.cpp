// The monkey player and the per-frame invariants: see player.h.
#include "player.h"

#include <dirent.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "fake_assets.h"
#include "game_state.h"
#include "host/host.h"
#include "raylib_double.h"
#include "render/render.h"
#include "sim/sim.h"

// The fields ending in patience are mean frames between tries, so a smaller number acts more
// often; shift_chance is per thousand frames, aim_share is a percentage of clicks, and
// shift_longest is in frames.
const PlayerStyle monkey_style = {240, 25, 1, 300, 40, 50, 300};
const PlayerStyle brisk_style = {60, 12, 1, 60, 45, 90, 400};

namespace {

// The player's whole random state. player_start sets it from the seed, so the same seed and the
// same game give the same choices.
uint64_t rng = 1;
PlayerStyle style;
void (*after_hook)() = nullptr;
PlayerCounts counts;

// Frames left of each hold; 0 is up.
int key_left[512];
int button_left[3];
int pending_click = 0;       // a left click waits one frame for the mouse to be sampled
float mouse_x = 640, mouse_y = 480;
// The game's values as of the previous frame, which note_phases compares with the current ones to
// find changes.
int last_mode = 0, last_over = 0, last_b = 0, last_t = 0;

// Keys a player might touch; Escape is left out, since it would end the run.
const int any_keys[] = {KEY_SPACE, KEY_LEFT, KEY_RIGHT, KEY_UP, KEY_DOWN, KEY_W, KEY_A, KEY_S, KEY_D,
                        KEY_LEFT_SHIFT, KEY_RIGHT_SHIFT, KEY_ENTER, KEY_TAB, KEY_BACKSPACE, KEY_Q,
                        KEY_E, KEY_Z, KEY_X, KEY_ZERO, KEY_NINE, KEY_F1, KEY_LEFT_CONTROL};
const int pan_keys[] = {KEY_LEFT, KEY_RIGHT, KEY_UP, KEY_DOWN, KEY_W, KEY_A, KEY_S, KEY_D};

// N is taken from the array itself, so the index stays within whichever key list is passed.
template <size_t N>
int pick(const int (&from)[N])
{
    return from[player_random(N)];
}

// True once in mean_frames calls on average: chance(30) holds in about one frame of thirty. Zero
// or less is never true and draws no random number.
bool chance(int mean_frames) { return mean_frames > 0 && player_random(static_cast<uint32_t>(mean_frames)) == 0; }

// Only ever lengthens a hold, so a short press landing on a key already held cannot cut it off.
// The key is used as an index and must be below 512.
void hold_key(int key, int frames)
{
    if (key_left[key] < frames) key_left[key] = frames;
}

// Some holds last a single frame, where a press and its release meet.
int hold_length() { return player_random(8) == 0 ? 1 : 2 + static_cast<int>(player_random(12)); }

void move_mouse_randomly()
{
    if (player_random(4) == 0) {
        // Now and then far outside the window, where raylib still reports it.
        mouse_x = static_cast<float>(player_random(1600)) - 160.0f;
        // With a window of 1280 by 960, x runs from -160 to 1439 and y from -120 to 1079, so the
        // cursor can leave by any side.
        mouse_y = static_cast<float>(player_random(1200)) - 120.0f;
    } else {
        mouse_x = static_cast<float>(player_random(1280));
        mouse_y = static_cast<float>(player_random(960));
    }
}

// Puts the cursor where a strike would throw someone worth striking; false if
// nobody is in view.
bool aim_at_worthy_target()
{
    // Slots are drawn at random instead of searched in order, which spreads the strikes over the
    // crowd. Forty draws can all miss, so false may come back even with a target in view.
    for (int tries = 0; tries < 40; tries++) {
        const int i = 1 + static_cast<int>(player_random(MAX_ACTORS - 1));
        const Actor &a = actors[i];
        if (!a.active || a.look != LOOK_NORMAL) continue;
        // A thought of 0 is accepted as it is. Any other must be within 0..127 before it may index
        // emoji_value, and is passed over if its value there is 0.
        if (a.thought != 0 && (a.thought < 0 || a.thought > 127 || emoji_value[a.thought] == 0)) continue;
        // The strike's centre sits 8 up and left of the cursor's world point.
        const float sx = (a.x + 8.0f - camera.target.x) * camera.zoom;
        // World to screen: the distance from the camera's target, times the zoom. With a.y 100,
        // target.y 60 and zoom 2, the cursor goes to (108 - 60) * 2 = 96.
        const float sy = (a.y + 8.0f - camera.target.y) * camera.zoom;
        if (sx < 0 || sy < 0 || sx >= screenWidth || sy >= screenHeight) continue;
        mouse_x = sx;
        mouse_y = sy;
        return true;
    }
    return false;
}

void play_wait()
{
    // Space or a click; either completes a wait once it is let go.
    if (chance(style.wait_patience)) {
        if (player_random(2) == 0) hold_key(KEY_SPACE, hold_length());
        else button_left[0] = hold_length();
    }
}

void play_round()
{
    // Drawn every frame against a thousand, unlike the patience fields, which go through chance.
    if (player_random(1000) < static_cast<uint32_t>(style.shift_chance))
        hold_key(player_random(2) ? KEY_LEFT_SHIFT : KEY_RIGHT_SHIFT, 1 + static_cast<int>(player_random(style.shift_longest)));
    if (chance(30)) hold_key(pick(pan_keys), 1 + static_cast<int>(player_random(90)));
    // No new click starts while one is pending or the left button is still down, so the two kinds
    // of click do not run into each other.
    if (chance(style.click_patience) && pending_click == 0 && button_left[0] == 0) {
        // An aimed click only moves the cursor now; on_frame presses the button on the next frame.
        // When no target is found, the click falls back to wherever the cursor already is.
        if (player_random(100) < static_cast<uint32_t>(style.aim_share) && aim_at_worthy_target())
            pending_click = 1;
        else
            button_left[0] = hold_length();
    }
    if (chance(style.tornado_patience)) button_left[1] = hold_length();
}

void play_summary()
{
    if (chance(style.wait_patience)) hold_key(KEY_SPACE, hold_length());
}

// One draw of ten picks the key: six parts letters, one part each for digits, left, right and
// space. Adding to KEY_A and KEY_ZERO works because raylib numbers letters and digits
// consecutively.
void play_initials()
{
    if (!chance(style.typing_patience)) return;
    const uint32_t r = player_random(10);
    if (r < 6) hold_key(KEY_A + static_cast<int>(player_random(26)), hold_length());
    else if (r < 7) hold_key(KEY_ZERO + static_cast<int>(player_random(10)), hold_length());
    else if (r < 8) hold_key(KEY_LEFT, hold_length());
    else if (r < 9) hold_key(KEY_RIGHT, hold_length());
    else hold_key(KEY_SPACE, hold_length());
}

// Counts changes, not states, so a phase lasting many frames is counted once. A charge that drops
// counts as one strike or tornado, however far it fell.
void note_phases()
{
    if (game_mode == 0 && last_mode == 2) counts.cycles++;
    if (game_over != 0 && last_over == 0) counts.rounds++;
    if (game_over == 2 && last_over != 2) counts.records++;
    if (b_charge < last_b) counts.strikes++;
    if (t_charge < last_t) counts.tornadoes++;
    last_mode = game_mode;
    last_over = game_over;
    last_b = b_charge;
    last_t = t_charge;
}

void on_frame()
{
    note_phases();

    // Holds run down before new ones are made, so a hold of 1 set below is still sent as down this
    // frame and comes up on the next.
    for (int &left : key_left)
        if (left > 0) left--;
    for (int &left : button_left)
        if (left > 0) left--;
    // After the countdown, so the new hold keeps its full 2 to 5 frames.
    if (pending_click > 0 && --pending_click == 0) button_left[0] = 2 + static_cast<int>(player_random(4));

    // Noise, in every phase.
    if (chance(90)) hold_key(pick(any_keys), hold_length());
    if (chance(60)) move_mouse_randomly();
    if (chance(200)) button_left[player_random(3)] = hold_length();
    float wheel = 0;
    if (chance(50)) wheel = player_random(2) ? 1.0f : -1.0f;
    // Rarely, a whole step from -3 to 3 replaces the usual single notch, to try several notches in
    // one frame.
    if (chance(2000)) wheel = static_cast<float>(player_random(7)) - 3.0f;

    // game_over is looked at first, so the summary and the initials get their own keys whatever
    // game_mode says.
    if (game_over == 1) play_summary();
    else if (game_over == 2) play_initials();
    else if (game_mode == 2) play_round();
    else play_wait();

    // Every key and button is sent each frame, the released ones too; that is how a hold that has
    // run out comes up.
    for (int k = 0; k < 512; k++) td::set_key(k, key_left[k] > 0);
    for (int b = 0; b < 3; b++) td::set_button(b, button_left[b] > 0);
    td::set_mouse(mouse_x, mouse_y);
    td::set_wheel(wheel);

    if (after_hook) after_hook();
}

// Shared by every failure: the text stays valid after fail returns, but the next failure
// overwrites it.
char broken[160];

const char *fail(const char *what, int index, long long value)
{
    std::snprintf(broken, sizeof broken, "%s (index %d, value %lld)", what, index, value);
    return broken;
}

bool in_table(int state)
{
    switch (state) {
    case STATE_WALK: case STATE_CAPTURED: case STATE_MUGGING: case STATE_LEAVING: case STATE_FADING:
    case STATE_PROWL: case STATE_TOSSED: case STATE_BOLT: case STATE_TORNADO: case STATE_TORNADO_END:
        return true;
    default:
        return false;
    }
}

bool slot(int index) { return index >= 0 && index < MAX_ACTORS; }

}  // namespace

uint32_t player_random(uint32_t below)
{
    // splitmix64: the player's choices never touch the game's own random numbers.
    rng += 0x9E3779B97F4A7C15ULL;
    uint64_t z = rng;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    // The result is 0 to below - 1. The test for 0 avoids a division by zero; the state has moved
    // on by then either way.
    return below == 0 ? 0 : static_cast<uint32_t>(z % below);
}

// The last values are taken from the game as it stands, so its starting state is not counted as a
// change. Call it once the game is set up.
void player_start(uint64_t seed, const PlayerStyle &s, void (*after)())
{
    rng = seed;
    style = s;
    after_hook = after;
    counts = PlayerCounts{};
    for (int &left : key_left) left = 0;
    for (int &left : button_left) left = 0;
    pending_click = 0;
    last_mode = game_mode;
    last_over = game_over;
    last_b = b_charge;
    last_t = t_charge;
    td::on_frame = on_frame;
}

const PlayerCounts &player_counts() { return counts; }

// Returns nullptr when everything holds, otherwise the first breach found, as text in the shared
// buffer. An index of -1 means the breach belongs to no single slot.
const char *check_invariants()
{
    if (game_mode < 0 || game_mode > 2) return fail("game_mode outside 0..2", -1, game_mode);
    if (game_over < 0 || game_over > 2) return fail("game_over outside 0..2", -1, game_over);
    if (e_target < -1 || e_target >= MAX_ACTORS) return fail("e_target outside -1..767", -1, e_target);
    if (score < 0 || score > 99999999) return fail("score outside 0..99999999", -1, score);
    if (b_charge < 0 || b_charge > b_max) return fail("lightning charges outside 0..6", -1, b_charge);
    if (t_charge < 0 || t_charge > t_max) return fail("tornado charges outside 0..4", -1, t_charge);
    if (bulletin.message < 0 || bulletin.message >= NUM_BULLETINS) return fail("ticker message outside the table", -1, bulletin.message);
    if (hi_score.pos < 0 || hi_score.pos > 3) return fail("initials place outside 0..3", -1, hi_score.pos);
    // The value is reported in thousandths, since fail takes a whole number: a zoom of 2.5 shows
    // as 2500.
    if (!(camera.zoom > 0.3f && camera.zoom < 2.2f)) return fail("zoom outside its steps", -1, static_cast<long long>(camera.zoom * 1000));

    int active = 0;
    for (int i = 0; i < MAX_ACTORS; i++) {
        const Actor &a = actors[i];
        if (a.prey < -1 || a.prey >= MAX_ACTORS) return fail("prey outside -1..767", i, a.prey);
        if (a.home < 0 || a.home >= MAX_SPAWNS) return fail("home outside the spawners", i, a.home);
        if (!a.active) {
            if (a.state != STATE_FREE || a.prey != -1) return fail("free slot not cleared", i, a.state);
            continue;
        }
        active++;
        if (!in_table(a.state)) return fail("active actor in a state outside the table", i, a.state);
        if (a.state == STATE_MUGGING && !slot(a.prey)) return fail("mugging thug without prey", i, a.prey);
        if (a.look < LOOK_NORMAL || a.look > LOOK_TORNADO) return fail("look outside 0..3", i, a.look);
        if (a.thought < 0 || a.thought > 122) return fail("thought outside 0..122", i, a.thought);
        if (a.type < 0 || a.type > 5 || a.type == 3) return fail("type off the sheet", i, a.type);
        if (a.frame < 0 || a.frame > 7 || a.frame == 4) return fail("frame off the sheet", i, a.frame);
        if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(a.z) || !std::isfinite(a.alpha))
            return fail("position or alpha not finite", i, 0);
    }
    if (active > MAX_ACTORS) return fail("pool holds more than 768", -1, active);
    for (int k = 1; k < MAX_SPAWNS; k++)
        if (get_population(k) > MAX_ACTORS - 1) return fail("population above 767", k, get_population(k));

    // The draw order of the frame just drawn: each active actor once, keys ascending.
    static bool seen[MAX_ACTORS];
    // The array is static, so marks from the previous call must be wiped first.
    for (bool &s : seen) s = false;
    int listed = 0;
    for (int p = 0; p < MAX_ACTORS; p++) {
        // Equal keys are allowed. Empty entries, with index -1, must keep the order too, since
        // this comes before they are skipped.
        if (p > 0 && sorted[p - 1].key > sorted[p].key) return fail("draw order not ascending", p, sorted[p].key);
        const int index = sorted[p].index;
        if (index == -1) continue;
        if (!slot(index)) return fail("draw order holds an index outside 0..767", p, index);
        if (seen[index]) return fail("draw order lists an actor twice", p, index);
        seen[index] = true;
        listed++;
        if (!actors[index].active) return fail("draw order lists a free slot", p, index);
    }
    // Each listed entry was shown to be active and listed once, so equal counts prove that no
    // active actor was left out.
    if (listed != active) return fail("draw order misses active actors", -1, active - listed);
    return nullptr;
}

namespace {
char scratch[64];
void remove_scratch()
{
    if (scratch[0] == 0) return;
    char path[160];
    std::snprintf(path, sizeof path, "%s/user.dat", scratch);
    unlink(path);
    std::snprintf(path, sizeof path, "%s/user.dat.tmp", scratch);
    unlink(path);
    // Each round's replay, kept beside the record.
    std::snprintf(path, sizeof path, "%s/replays", scratch);
    if (DIR *d = opendir(path)) {
        while (const dirent *e = readdir(d)) {
            // Skips the directory's own entries, "." and "..".
            if (e->d_name[0] == '.') continue;
            char file[sizeof path + 256];
            std::snprintf(file, sizeof file, "%s/%s", path, e->d_name);
            unlink(file);
        }
        closedir(d);
        rmdir(path);
    }
    // rmdir removes only an empty directory, so the files and replays have to go first.
    rmdir(scratch);
}
}  // namespace

const char *scratch_dir() { return scratch; }

void start_like_main(unsigned int seed)
{
    std::snprintf(scratch, sizeof scratch, "/tmp/vextorm_soak_XXXXXX");
    // mkdtemp writes the real name over the X's in scratch. Moving into the directory makes the
    // files the game opens by relative name land there.
    if (mkdtemp(scratch) == nullptr || chdir(scratch) != 0) {
        std::perror("scratch directory");
        std::exit(2);
    }
    // Runs last of the exit handlers, after the caller's report.
    std::atexit(remove_scratch);
    td::reset(seed);
    td::recording = false;
    if (!open_devices()) std::exit(2);
    td::load_from_fake_assets(load_assets);
    // Exit handlers run in reverse order of registration: a report the caller registers later
    // comes first, then cleanup, then remove_scratch.
    std::atexit(cleanup);
}
