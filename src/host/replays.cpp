// Every live round recorded as it is played, and kept once its round end is done;
// a replay played back from its round reset, watched in the window (--replay) or
// the page, or verified without either; and the stop that ends every loop of a
// cycle at once.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game_state.h"
#include "host/host.h"
#include "platform/input.h"
#include "platform/sys.h"
#include "rules/rules.h"

namespace {

enum class Mode { live, watch, verify };
Mode mode = Mode::live;
bool stopped = false;
bool cut_asked = false;

// --replay's own keys, read from the real keyboard: Space pauses, the right arrow
// held runs four times as fast.
bool viewer_keys = false;
bool paused = false;
bool fast = false;
constexpr int normal_fps = 60;
constexpr int fast_fps = 4 * normal_fps;

// A replay read whole, from a file or from the page, played from here.
unsigned char loaded[replay_max_bytes];

// How the replay played: its first mismatch, or how it ended.
char verdict[200];
bool mismatched = false;
bool stretch_over = false;   // a stretch's last frame has run
bool interrupted = false;    // the page's stop

// What a live game had before it watched a replay, and gets back after.
struct Live {
    ReplayCarry carry;
    char top_score[TOP_SCORE_TEXT_LEN + 1];
    const char *ticker_line;
};

Live live_now()
{
    Live l{};
    l.carry = replay_carry_now();
    std::memcpy(l.top_score, top_score_text, sizeof l.top_score);
    l.ticker_line = bulletins[5];
    return l;
}

void put_back(const Live &l)
{
    replay_carry_apply(l.carry);
    std::memcpy(top_score_text, l.top_score, sizeof l.top_score);
    bulletins[5] = l.ticker_line;
}

// Each file the keep finds in replays/, read whole here: what the reader takes of
// it, not its name, says whether it is a replay of this game and what it scored.
// Its header, checksum and claims: the walk of every frame would cost the keep
// three times as much, and tells nothing a forged score could not pass as well.
unsigned char judged[replay_max_bytes];

long long claimed_score(const unsigned char *bytes, long size)
{
    static ReplayReader reader;
    char why[160];
    if (!replay_open_header(reader, bytes, size, why, sizeof why)) return -1;
    return std::strcmp(reader.game_version, game_version()) == 0 ? reader.claims.score : -1;
}

void keep_recording(bool whole)
{
    const unsigned char *bytes = nullptr;
    const long size = replay_record_finish(whole, &bytes);
    if (size > 0) {
        replay_keep(bytes, size, score, whole, replay_judge());
    } else if (replay_record_full()) {
        std::fputs("vextorm: this round ran longer than a replay holds; it has none\n", stderr);
    }
    if (whole) board_round_kept(size > 0 ? bytes : nullptr, size);
}

void viewer_step()
{
    if (input_live_key_pressed(KEY_SPACE)) paused = true;
    while (paused) {
        vid_show_again();
        if (WindowShouldClose()) std::exit(0);
        if (input_live_key_pressed(KEY_SPACE)) paused = false;
    }
    const bool now = input_live_key_down(KEY_RIGHT);
    if (now != fast) {
        fast = now;
        SetTargetFPS(fast ? fast_fps : normal_fps);
    }
}

// The loaded replay's cycle, from its round reset; true when the replay held. The
// verdict says how it went.
bool play_loaded(Mode how)
{
    const Live live = live_now();
    stopped = false;
    mismatched = stretch_over = interrupted = false;
    paused = false;
    clear_wait_flags();
    init_game_variables();
    replay_play_begin();
    show_top_score();
    mode = how;
    watching_replay = how == Mode::watch;
    round_phases();
    mode = Mode::live;
    watching_replay = false;

    bool held = false;
    if (interrupted)
        std::snprintf(verdict, sizeof verdict, "stopped before its end");
    else if (!mismatched)
        held = replay_play_claims_hold(verdict, sizeof verdict);
    replay_play_end();
    put_back(live);
    stopped = false;
    if (fast) SetTargetFPS(normal_fps);
    fast = false;
    return held;
}

}  // namespace

bool cycle_stopped() { return stopped; }

const ReplayJudge &replay_judge()
{
    static const ReplayJudge judge = {judged, replay_max_bytes, claimed_score};
    return judge;
}

void ask_recording_cut() { cut_asked = true; }

void begin_cycle()
{
    stopped = false;
    clear_wait_flags();
}

void round_begins()
{
    InputFrame first;
    input_sample(&first);
    replay_record_begin(first);
}

void round_ends()
{
    if (stopped) {
        replay_record_drop();
        board_round_over();
        return;
    }
    keep_recording(true);
    board_round_over();
}

void after_frame()
{
    if (mode == Mode::live) {
        InputFrame next;
        input_sample(&next);
        replay_record_frame_done(next);
        board_frame();
        if ((replay_cut_asked() || cut_asked) && replay_recording()) keep_recording(false);
        cut_asked = false;
        // A replay the page offered starts from a title: the live one gives way to it.
        if (game_mode == 0 && game_over == 0 && replay_offer_waiting()) stopped = true;
        return;
    }
    char line[sizeof verdict];
    const ReplayStep step = replay_play_frame_done(line, sizeof line);
    if ((step == ReplayStep::differs || step == ReplayStep::over) && !mismatched) {
        std::memcpy(verdict, line, sizeof verdict);
        mismatched = true;
    }
    // Watched, a replay that no longer matches still plays on to its last frame.
    if (step == ReplayStep::over || (step == ReplayStep::differs && mode == Mode::verify)) stopped = true;
    if (step == ReplayStep::ended) stretch_over = stopped = true;
    if (mode != Mode::watch) return;
    if (replay_stop_asked()) interrupted = stopped = true;
    if (viewer_keys) viewer_step();
}

bool play_offered_replay()
{
    const long size = replay_offer_take(loaded, sizeof loaded);  // -1 also for one too large
    if (size < 0) return false;
    char why[160];
    if (!replay_load(loaded, size, why, sizeof why)) {
        std::snprintf(verdict, sizeof verdict, "not a replay it can play: %s", why);
        replay_watched(verdict);
        return false;
    }
    play_loaded(Mode::watch);
    replay_watched(verdict);
    return true;
}

// Read before the game runs (--replay, the verifier): the platform's one read of a
// whole file, a regular file only and none larger than a replay may be.
bool load_replay_file(const char *path, char *why, int why_size)
{
    size_t size = 0;
    const char *fault = nullptr;
    unsigned char *bytes = read_whole_file(path, replay_max_bytes, &size, &fault);
    if (bytes == nullptr) {
        std::snprintf(why, why_size, "%s", fault);
        return false;
    }
    std::memcpy(loaded, bytes, size);
    std::free(bytes);
    return replay_load(loaded, static_cast<long>(size), why, why_size);
}

int watch_loaded_replay()
{
    viewer_keys = true;
    play_loaded(Mode::watch);
    viewer_keys = false;
    replay_watched(verdict);
    return 0;
}

int verify_loaded_replay()
{
    const bool held = play_loaded(Mode::verify);
    // A verdict nobody can read is no verdict: a caller that reads only the status
    // must not take silence for "verified".
    std::printf("%s\n", verdict);
    const bool flushed = std::fflush(stdout) == 0 && !std::ferror(stdout);
    if (stdout_was_closed()) {
        std::fputs("vextorm: standard output is closed: the verdict was not written\n", stderr);
        return verify_unwritten;
    }
    if (!flushed) {
        std::fprintf(stderr, "vextorm: the verdict could not be written to standard output: %s\n", std::strerror(errno));
        return verify_unwritten;
    }
    if (!held) return verify_mismatch;
    return replay_loaded().claims.whole ? verify_held : verify_stretch;
}

int verify_replay_file(const char *path)
{
    char why[160];
    if (!load_replay_file(path, why, sizeof why)) {
        std::fprintf(stderr, "vextorm: %s: %s\n", path, why);
        return verify_unreadable;
    }
    return verify_loaded_replay();
}
