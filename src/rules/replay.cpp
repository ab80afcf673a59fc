// Each round's replay, recorded as the round is played, and a replay played back
// and held against what it claims: the round's carried-in state, the checkpoints,
// the score lines and the record. The bytes themselves are src/replay's.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "game_state.h"
#include "platform/sys.h"
#include "rules/rules.h"

namespace {

// The recording: the file as it grows, and its checkpoints. Made with the program,
// as every buffer of the game is.
unsigned char recorded[replay_max_bytes];
ReplayCheckpoint recorded_checkpoints[replay_max_checkpoints];
ReplayWriter writer;
bool recording = false;
InputFrame pending;        // the input of the frame to come, committed once it has run
InputFrame last_read{};    // the input the last frame read: the next round's "before"

ReplayReader reader;
bool playing = false;
InputFrame played;         // what input_playback points at

// Since the reset.
long frames_run = 0;
unsigned long long lines_hash = fnv_start;
unsigned long lines = 0;
// Pointer positions and score lines go into one running hash, so it also catches a line that comes
// out on a different frame.
unsigned long long trace = fnv_start;
bool record_written = false;
unsigned char record_bytes[7];

template <typename T>
unsigned long long mix(unsigned long long h, const T &v)
{
    // Hashes the raw bytes of the value, so T must have no padding, and floats have to match bit
    // for bit: 0.0 and -0.0 count as different.
    return fnv_bytes(h, &v, sizeof v);
}

// Field by field, so no padding byte of a record is ever hashed.
unsigned long long mix_actor(unsigned long long h, int index, const Actor &a)
{
    // The slot number goes in first, so the same actor in another slot gives another hash. Slots
    // matter because they are the index the rest of the game refers to an actor by.
    h = mix(h, index);
    for (float f : {a.x, a.y, a.z, a.vx, a.vy, a.alpha, a.rotation, a.spin}) h = mix(h, f);
    for (int i : {a.state, a.look, a.home, a.anim_ticks, a.timer, a.frame, a.type, a.thought, a.prey}) h = mix(h, i);
    return h;
}

// Folds the live globals into one number. The choice of fields and their order are part of what a
// stored checkpoint means: adding, dropping or reordering one makes earlier recordings fail at
// their first checkpoint.
unsigned long long world_hash()
{
    unsigned long long h = fnv_start;
    for (float f : {camera.target.x, camera.target.y, camera.offset.x, camera.offset.y, camera.rotation, camera.zoom,
                    cam_velocity.x, cam_velocity.y})
        h = mix(h, f);
    // Not the clock's shown fields nor the initials before their screen: a round
    // works them out afresh before it reads them.
    for (int i : {game_mode, game_over, slow_time, slow_frame, game_ticks, frame_ticks, happy_tex_x, happy_tex_y,
                  happy_update, e_target, b_ticks, t_ticks, score_shake, score_derps, tutorial_seen})
        h = mix(h, i);
    if (game_over == 2) {
        for (int i : {hi_score.pos, hi_score.blink, hi_score.blink_ticks}) h = mix(h, i);
        h = fnv_bytes(h, hi_score.initials, 3);
    }
    for (int w : warning) h = mix(h, w);
    for (int k = 0; k < MAX_SPAWNS; k++) {
        const Spawner &s = spawn[k];
        if (!s.active) continue;
        // Inactive spawners are skipped, so the index is needed to tell a spawner in slot 2 from
        // the same one in slot 5.
        h = mix(h, k);
        for (float f : {s.x, s.y, s.dir_x, s.dir_y}) h = mix(h, f);
        for (int i : {s.kind, s.interval, s.ticks}) h = mix(h, i);
    }
    // Free slots keep an earlier round's position, frame and type, which no replay carries.
    for (int i = 0; i < MAX_ACTORS; i++)
        if (actors[i].active) h = mix_actor(h, i, actors[i]);
    return h;
}

}  // namespace

// Used both to write a checkpoint and to check one, so the two sides cannot drift apart. It must
// be called after trace_frame for the frame, or trace lags behind.
ReplayCheckpoint replay_checkpoint_now()
{
    ReplayCheckpoint c{};
    c.score = score;
    c.score_diff = score_diff;
    c.kills_good = kills_good;
    c.kills_bad = kills_bad;
    c.kills_thug = kills_thug;
    c.kills_hvt = kills_hvt;
    c.b_charge = b_charge;
    c.t_charge = t_charge;
    c.world = world_hash();
    c.trace = trace;
    return c;
}

namespace {

// Recording and playback share these counters, and both start them here so that their frame
// numbers and hashes begin alike.
void start_counting()
{
    frames_run = 0;
    lines_hash = fnv_start;
    lines = 0;
    trace = fnv_start;
    record_written = false;
    std::memset(record_bytes, 0, sizeof record_bytes);
}

// Every frame: where the pointer pointed in the world, which aims the next strike.
void trace_frame()
{
    trace = mix(trace, mouse_cam.x);
    trace = mix(trace, mouse_cam.y);
}

// "<what> <claimed> claimed, <simulated> simulated", and the score when that is not it.
bool differ_int(char *line, int size, long frame, const char *what, long long claimed, long long simulated)
{
    // Equal values leave line untouched, which lets callers chain these tests with || and keep the
    // first mismatch.
    if (claimed == simulated) return false;
    if (std::strcmp(what, "score") == 0)
        std::snprintf(line, size, "mismatch at frame %ld: score %lld claimed, %lld simulated", frame, claimed, simulated);
    else
        std::snprintf(line, size, "mismatch at frame %ld: %s %lld claimed, %lld simulated (score %d)", frame, what,
                      claimed, simulated, score);
    return true;
}

bool differ_hash(char *line, int size, long frame, const char *what, unsigned long long claimed,
                 unsigned long long simulated)
{
    if (claimed == simulated) return false;
    std::snprintf(line, size, "mismatch at frame %ld: %s %016llx claimed, %016llx simulated (score %d)", frame, what,
                  claimed, simulated, score);
    return true;
}

// Stops at the first difference. The plain counts come before the hashes, so the message names a
// concrete value where it can, and falls back on a hash only when all counts agree.
bool differ_checkpoint(char *line, int size, const ReplayCheckpoint &want)
{
    const ReplayCheckpoint got = replay_checkpoint_now();
    const long f = frames_run;
    return differ_int(line, size, f, "score", want.score, got.score) ||
           differ_int(line, size, f, "pending score", want.score_diff, got.score_diff) ||
           differ_int(line, size, f, "good kills", want.kills_good, got.kills_good) ||
           differ_int(line, size, f, "bad kills", want.kills_bad, got.kills_bad) ||
           differ_int(line, size, f, "thug kills", want.kills_thug, got.kills_thug) ||
           differ_int(line, size, f, "high-value kills", want.kills_hvt, got.kills_hvt) ||
           differ_int(line, size, f, "lightning charges", want.b_charge, got.b_charge) ||
           differ_int(line, size, f, "tornado charges", want.t_charge, got.t_charge) ||
           differ_hash(line, size, f, "the city's hash", want.world, got.world) ||
           differ_hash(line, size, f, "the pointer's and score lines' hash", want.trace, got.trace);
}

}  // namespace

// ---------------------------------------------------------------- the round's carried state

ReplayCarry replay_carry_now()
{
    ReplayCarry c{};
    c.score_derps = score_derps;
    c.b_ticks = b_ticks;
    c.t_ticks = t_ticks;
    c.cam_velocity = ReplayVec2{cam_velocity.x, cam_velocity.y};
    c.tutorial_seen = tutorial_seen;
    c.high_score = high_score;
    std::memcpy(c.high_init, high_init, 3);
    for (int i = 0; i < 4; i++) c.t_angle[i] = t_angle[i];
    c.random_state = GetRandomState();
    c.keys_down = last_read.keys_down;
    c.buttons_down = last_read.buttons_down;
    return c;
}

void replay_carry_apply(const ReplayCarry &c)
{
    score_derps = c.score_derps;
    b_ticks = c.b_ticks;
    t_ticks = c.t_ticks;
    cam_velocity = Vector2{c.cam_velocity.x, c.cam_velocity.y};
    tutorial_seen = c.tutorial_seen;
    high_score = c.high_score;
    std::memcpy(high_init, c.high_init, 3);
    high_init[3] = 0;
    for (int i = 0; i < 4; i++) t_angle[i] = c.t_angle[i];
    SetRandomState(c.random_state);
}

// ---------------------------------------------------------------- recording

void replay_record_begin(const InputFrame &first)
{
    // The carried state has to be taken before the round's first frame changes it. The first input
    // is only held in pending here, and is written once its frame has run.
    replay_write_start(writer, recorded, recorded_checkpoints, replay_carry_now(), game_version());
    start_counting();
    pending = first;
    recording = true;
}

// Runs one input behind: begin with A, then frames done with B and C, write A and B and leave C
// pending. Finishing writes C, so a recording of 2 frames holds 3 inputs.
void replay_record_frame_done(const InputFrame &next)
{
    if (!recording) return;
    replay_write_frame(writer, pending);
    last_read = pending;
    frames_run++;
    trace_frame();
    // Count, trace, then checkpoint: playback keeps the same order, and changing it on one side
    // alone would make checkpoints mismatch.
    if (frames_run % replay_checkpoint_frames == 0) replay_write_checkpoint(writer, replay_checkpoint_now());
    pending = next;
}

// Returns 0 if nothing is being recorded, in which case bytes is not set, or if no frame has run.
// Otherwise bytes points into the static buffer, which the next recording reuses, so the caller
// must not free it.
long replay_record_finish(bool whole, const unsigned char **bytes)
{
    if (!recording) return 0;
    recording = false;
    // The input polled after the last frame: what the round end's last test read.
    replay_write_frame(writer, pending);
    // The claims are read from the live globals, so this has to happen before the score and kills
    // are reset for another round.
    ReplayClaims k{};
    k.frames = frames_run;
    k.whole = whole;
    k.record_written = record_written;
    std::memcpy(k.record, record_bytes, 7);
    k.score = score;
    k.kills_good = kills_good;
    k.kills_bad = kills_bad;
    k.kills_thug = kills_thug;
    k.kills_hvt = kills_hvt;
    k.lines = lines;
    k.lines_hash = lines_hash;
    *bytes = recorded;
    return frames_run == 0 ? 0 : replay_write_finish(writer, k);
}

void replay_record_drop() { recording = false; }
bool replay_recording() { return recording; }
bool replay_record_full() { return writer.full; }
long replay_record_frames() { return recording ? frames_run : 0; }

bool replay_record_last_checkpoint(ReplayCheckpoint *c)
{
    if (!recording || writer.checkpoint_count == 0) return false;
    *c = writer.checkpoints[writer.checkpoint_count - 1];
    return true;
}

// ---------------------------------------------------------------- playing back

bool replay_load(const unsigned char *bytes, long size, char *why, int why_size)
{
    return replay_open(reader, bytes, size, game_version(), why, why_size);
}

const ReplayReader &replay_loaded() { return reader; }

// Needs a replay already opened by replay_load. The carried state goes in before the first input
// is fetched, and last_read takes the carried keys, so replay_carry_now would give the same carry
// back.
void replay_play_begin()
{
    replay_carry_apply(reader.carry);
    last_read = InputFrame{};
    last_read.keys_down = reader.carry.keys_down;
    last_read.buttons_down = reader.carry.buttons_down;
    start_counting();
    replay_rewind(reader);
    replay_next_frame(reader, &played);
    // Points at played for the whole playback; each later frame only replaces what played holds.
    input_playback = &played;
    playing = true;
}

// Called once after each frame. Counts it, checks it against the claimed length and any checkpoint
// due, then loads the next input. The line is written only for over and differs.
ReplayStep replay_play_frame_done(char *line, int size)
{
    if (!playing) return ReplayStep::go_on;
    frames_run++;
    // With 100 frames claimed, the 100th call still passes and the 101st returns over.
    if (frames_run > reader.claims.frames) {
        std::snprintf(line, size, "mismatch at frame %ld: the round goes on past the replay's %ld frames (score %d)",
                      frames_run, reader.claims.frames, score);
        return ReplayStep::over;
    }
    trace_frame();
    // Checkpoints are numbered from 0: the first multiple of the interval is checked against
    // number 0, the second against number 1.
    if (frames_run % replay_checkpoint_frames == 0 &&
        differ_checkpoint(line, size, replay_checkpoint_at(reader, frames_run / replay_checkpoint_frames - 1)))
        return ReplayStep::differs;
    // After the last frame, the input polled then, which the round end's last test reads.
    replay_next_frame(reader, &played);
    // Only a stretch cut short stops here. A whole replay goes on, because the round is expected
    // to end by itself.
    if (frames_run == reader.claims.frames && !reader.claims.whole) return ReplayStep::ended;
    return ReplayStep::go_on;
}

bool replay_play_claims_hold(char *line, int size)
{
    const ReplayClaims &k = reader.claims;
    const long f = frames_run;
    if (k.whole && f != k.frames) {
        std::snprintf(line, size, "mismatch at frame %ld: the round ended there, %ld frames claimed (score %d)", f,
                      k.frames, score);
        return false;
    }
    if (differ_int(line, size, f, "score", k.score, score) ||
        differ_int(line, size, f, "good kills", k.kills_good, kills_good) ||
        differ_int(line, size, f, "bad kills", k.kills_bad, kills_bad) ||
        differ_int(line, size, f, "thug kills", k.kills_thug, kills_thug) ||
        differ_int(line, size, f, "high-value kills", k.kills_hvt, kills_hvt) ||
        differ_int(line, size, f, "score lines", static_cast<long long>(k.lines), static_cast<long long>(lines)) ||
        differ_hash(line, size, f, "the score lines' hash", k.lines_hash, lines_hash) ||
        differ_int(line, size, f, "records written", k.record_written, record_written))
        return false;
    if (record_written && std::memcmp(k.record, record_bytes, 7) != 0) {
        std::snprintf(line, size, "mismatch at frame %ld: the record written differs (score %d)", f, score);
        return false;
    }
    // A stretch is no round: its line says so first, so no reader takes it for one.
    if (k.whole)
        std::snprintf(line, size, "verified: score %d, kills %d %d %d %d, %ld frames", score, kills_good, kills_bad,
                      kills_thug, kills_hvt, f);
    else
        std::snprintf(line, size, "stretch held: score %d, kills %d %d %d %d, %ld frames, cut short before the round's end",
                      score, kills_good, kills_bad, kills_thug, kills_hvt, f);
    return true;
}

void replay_play_end()
{
    // The globals set by replay_carry_apply are not put back; they stay as the played round left
    // them.
    playing = false;
    input_playback = nullptr;
}

bool replay_playing() { return playing; }

// ---------------------------------------------------------------- what the round puts out

bool replay_saw_score_line(const char *text, int length)
{
    // The text goes into lines_hash, which covers score lines alone, and into trace, where it
    // mixes with the pointer. False tells the caller that the line comes from a playback.
    lines_hash = fnv_bytes(lines_hash, text, length);
    lines++;
    trace = fnv_bytes(trace, text, length);
    return !playing;
}

bool replay_saw_record(const unsigned char (&bytes)[7])
{
    // A flag, not a count: a second record in the same round replaces the bytes of the first.
    record_written = true;
    std::memcpy(record_bytes, bytes, 7);
    return !playing;
}
