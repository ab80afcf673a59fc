// Replay regression: one whole cycle of the game (title, tutorial, a round with
// strikes, tornadoes, slow time, panning and zoom, the summary and a new record's
// initials) played back through the raylib double from a recording kept in the
// repository: the input of every frame and the random numbers the game drew.
// It must give the same score lines on stdout, final score, kill counts and
// user.dat bytes as when it was recorded.
//
//   replay FILE            play the recording back and compare
//   replay --record FILE   play the scripted round afresh and write the recording
//
// Record again only when the game's behaviour is meant to change, and say why in
// the commit that carries the new files.
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game_state.h"
#include "host/host.h"
#include "player.h"
#include "raylib_double.h"

namespace {

constexpr uint64_t script_seed = 20240611;

// ---------------------------------------------------------------- random numbers

// The numbers the game draws are part of the recording. A whole round draws over
// a million of them (every tornado slice tilts anew each frame), so rather than
// list them the file names the seed of this generator, which is part of the
// format and must never change, with the count and a hash of every draw, range
// included: a game that asks for one number more, or in another range, is caught
// there as well as by what it then does.
constexpr uint64_t random_seed = 0x5EEDF00DULL;

struct Draws {
    uint64_t state = random_seed;
    uint64_t hash = 1469598103934665603ULL;  // FNV-1a over min, max and value of each draw
    long count = 0;
    int first_frame_past_end = -1;           // replay only: where the game drew more than recorded
    long recorded = -1;

    void mix(int v)
    {
        for (int b = 0; b < 4; b++) {
            hash ^= static_cast<unsigned char>(static_cast<unsigned int>(v) >> (8 * b));
            hash *= 1099511628211ULL;
        }
    }
    int next(int min, int max)
    {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min) + 1;
        const int value = static_cast<int>(min + static_cast<int64_t>((state >> 33) % span));
        mix(min);
        mix(max);
        mix(value);
        if (++count > recorded && recorded >= 0 && first_frame_past_end < 0) first_frame_past_end = td::frame();
        return value;
    }
};
Draws draws;

int draw_random(int min, int max) { return draws.next(min, max); }

// ---------------------------------------------------------------- input

enum { IN_KEY, IN_BUTTON, IN_MOUSE, IN_WHEEL };
struct Input {
    int frame, kind, code;
    float x, y;  // mouse point, or the wheel move in x
};
std::vector<Input> inputs;
size_t next_input = 0;

bool key_was[512], button_was[3];
Vector2 mouse_was = {0, 0};

// Writes down what the player just set for the coming frame.
void capture_input()
{
    const int f = td::frame();
    for (int k = 0; k < 512; k++)
        if (IsKeyDown(k) != key_was[k]) {
            key_was[k] = IsKeyDown(k);
            inputs.push_back({f, IN_KEY, k * 2 + (key_was[k] ? 1 : 0), 0, 0});
        }
    for (int b = 0; b < 3; b++)
        if (IsMouseButtonDown(b) != button_was[b]) {
            button_was[b] = IsMouseButtonDown(b);
            inputs.push_back({f, IN_BUTTON, b * 2 + (button_was[b] ? 1 : 0), 0, 0});
        }
    const Vector2 m = GetMousePosition();
    if (m.x != mouse_was.x || m.y != mouse_was.y) {
        mouse_was = m;
        inputs.push_back({f, IN_MOUSE, 0, m.x, m.y});
    }
    if (GetMouseWheelMove() != 0) inputs.push_back({f, IN_WHEEL, 0, GetMouseWheelMove(), 0});
}

int frames_allowed = 0;

void apply_input()
{
    if (frames_allowed > 0 && td::frame() > frames_allowed) {
        std::fprintf(stderr, "replay: FAILED: the cycle should have ended at frame %d and still runs\n",
                     frames_allowed - 600);
        std::_Exit(1);
    }
    td::set_wheel(0);
    while (next_input < inputs.size() && inputs[next_input].frame <= td::frame()) {
        const Input &in = inputs[next_input++];
        switch (in.kind) {
        case IN_KEY: td::set_key(in.code / 2, in.code % 2 != 0); break;
        case IN_BUTTON: td::set_button(in.code / 2, in.code % 2 != 0); break;
        case IN_MOUSE: td::set_mouse(in.x, in.y); break;
        case IN_WHEEL: td::set_wheel(in.x); break;
        }
    }
}

// ---------------------------------------------------------------- what came out

struct Outcome {
    std::vector<int> lines;
    int frames = 0, score = 0, good = 0, bad = 0, thug = 0, hvt = 0;
    std::vector<int> record;  // user.dat, byte by byte
    long draws = 0;
    uint64_t draws_hash = 0;
};

std::vector<int> file_bytes(const char *name)
{
    std::vector<int> out;
    if (FILE *f = std::fopen(name, "rb")) {
        for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f)) out.push_back(c);
        std::fclose(f);
    }
    return out;
}

// One whole cycle from a fresh start, its score lines caught from stdout.
Outcome play_cycle()
{
    std::fflush(stdout);
    const int saved = dup(1);
    FILE *lines = std::tmpfile();
    if (saved < 0 || lines == nullptr || dup2(fileno(lines), 1) < 0) std::exit(2);

    game_cycle();

    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    Outcome o;
    std::rewind(lines);
    int v;
    while (std::fscanf(lines, "%d", &v) == 1) o.lines.push_back(v);
    std::fclose(lines);
    o.frames = td::frame();
    o.score = score;
    o.good = kills_good;
    o.bad = kills_bad;
    o.thug = kills_thug;
    o.hvt = kills_hvt;
    o.record = file_bytes("user.dat");
    o.draws = draws.count;
    o.draws_hash = draws.hash;
    return o;
}

// ---------------------------------------------------------------- files

bool write_file(const std::string &base, const Outcome &o, const PlayerCounts &c)
{
    FILE *t = std::fopen(base.c_str(), "w");
    if (t == nullptr) return false;
    std::fprintf(t, "# Vextorm replay: one whole cycle played by the brisk monkey (seed %" PRIu64 "),\n", script_seed);
    std::fprintf(t, "# %d strikes, %d tornadoes. Written by `replay --record`; record again only with a\n",
                 c.strikes, c.tornadoes);
    std::fprintf(t, "# commit saying why the game changed. The random numbers come from the seed below.\n");
    std::fprintf(t, "frames %d\nscore %d\nkills good %d bad %d thug %d hvt %d\n", o.frames, o.score, o.good, o.bad,
                 o.thug, o.hvt);
    std::fprintf(t, "user.dat");
    for (int b : o.record) std::fprintf(t, " %02x", b);
    std::fprintf(t, "\nrandoms %ld seed %016" PRIx64 " hash %016" PRIx64 "\n", o.draws, random_seed, o.draws_hash);
    std::fprintf(t, "lines %zu\n", o.lines.size());
    for (int v : o.lines) std::fprintf(t, "%d\n", v);
    std::fprintf(t, "inputs %zu\n", inputs.size());
    static const char kinds[] = "kbmw";
    for (const Input &in : inputs) {
        if (in.kind == IN_MOUSE) std::fprintf(t, "%d m %.9g %.9g\n", in.frame, in.x, in.y);
        else if (in.kind == IN_WHEEL) std::fprintf(t, "%d w %.9g\n", in.frame, in.x);
        else std::fprintf(t, "%d %c %d %d\n", in.frame, kinds[in.kind], in.code / 2, in.code % 2);
    }
    return std::fclose(t) == 0;
}

bool read_file(const std::string &base, Outcome &o)
{
    FILE *t = std::fopen(base.c_str(), "r");
    if (t == nullptr) return false;
    char line[256];
    size_t n = 0;
    auto next = [&]() {
        while (std::fgets(line, sizeof line, t))
            if (line[0] != '#') return true;
        return false;
    };
    unsigned long long hash = 0, seed = 0;
    bool ok = next() && std::sscanf(line, "frames %d", &o.frames) == 1 && next() &&
              std::sscanf(line, "score %d", &o.score) == 1 && next() &&
              std::sscanf(line, "kills good %d bad %d thug %d hvt %d", &o.good, &o.bad, &o.thug, &o.hvt) == 4 &&
              next() && std::strncmp(line, "user.dat", 8) == 0;
    if (ok) {
        for (char *p = line + 8; *p;) {
            char *end;
            const long b = std::strtol(p, &end, 16);
            if (end == p) break;
            o.record.push_back(static_cast<int>(b));
            p = end;
        }
        ok = next() && std::sscanf(line, "randoms %ld seed %llx hash %llx", &o.draws, &seed, &hash) == 3 &&
             seed == random_seed && next() && std::sscanf(line, "lines %zu", &n) == 1;
        o.draws_hash = hash;
    }
    for (size_t i = 0; ok && i < n; i++) {
        int v;
        ok = next() && std::sscanf(line, "%d", &v) == 1;
        o.lines.push_back(v);
    }
    ok = ok && next() && std::sscanf(line, "inputs %zu", &n) == 1;
    for (size_t i = 0; ok && i < n; i++) {
        Input in{};
        char kind;
        int code, down;
        ok = next() && std::sscanf(line, "%d %c", &in.frame, &kind) == 2;
        if (!ok) break;
        if (kind == 'm') {
            in.kind = IN_MOUSE;
            ok = std::sscanf(line, "%*d m %f %f", &in.x, &in.y) == 2;
        } else if (kind == 'w') {
            in.kind = IN_WHEEL;
            ok = std::sscanf(line, "%*d w %f", &in.x) == 1;
        } else {
            in.kind = kind == 'k' ? IN_KEY : IN_BUTTON;
            ok = std::sscanf(line, "%*d %*c %d %d", &code, &down) == 2;
            in.code = code * 2 + down;
        }
        inputs.push_back(in);
    }
    std::fclose(t);
    return ok;
}

int differences = 0;

template <typename T>
void compare(const char *what, const T &got, const T &want)
{
    if (got == want) return;
    differences++;
    std::fprintf(stderr, "replay: %s differs: got %lld, recorded %lld\n", what, static_cast<long long>(got),
                 static_cast<long long>(want));
}

void compare_lines(const std::vector<int> &got, const std::vector<int> &want)
{
    const size_t n = got.size() < want.size() ? got.size() : want.size();
    for (size_t i = 0; i < n; i++)
        if (got[i] != want[i]) {
            differences++;
            std::fprintf(stderr, "replay: score line %zu is %d, recorded %d\n", i + 1, got[i], want[i]);
            return;
        }
    compare("number of score lines", got.size(), want.size());
}

void compare_record(const std::vector<int> &got, const std::vector<int> &want)
{
    if (got == want) return;
    differences++;
    std::fprintf(stderr, "replay: user.dat differs:");
    for (int b : got) std::fprintf(stderr, " %02x", b);
    std::fprintf(stderr, " instead of");
    for (int b : want) std::fprintf(stderr, " %02x", b);
    std::fprintf(stderr, "\n");
}

int record(const std::string &base)
{
    draws = Draws{};
    td::random_source = draw_random;
    player_start(script_seed, brisk_style, capture_input);
    const Outcome o = play_cycle();
    const PlayerCounts &c = player_counts();
    if (c.records != 1 || o.record.size() != 7) {
        std::fprintf(stderr, "replay: the scripted round set no record; choose another seed\n");
        return 1;
    }
    if (!write_file(base, o, c)) {
        std::perror("replay: writing the recording");
        return 1;
    }
    std::printf("replay: recorded %d frames, %zu inputs, %ld random numbers, %zu score lines, score %d\n", o.frames,
                inputs.size(), o.draws, o.lines.size(), o.score);
    return 0;
}

int replay(const std::string &base)
{
    Outcome want;
    if (!read_file(base, want)) {
        std::fprintf(stderr, "replay: cannot read the recording %s\n", base.c_str());
        return 2;
    }
    draws.recorded = want.draws;
    frames_allowed = want.frames + 600;
    td::random_source = draw_random;
    td::on_frame = apply_input;
    apply_input();
    const Outcome got = play_cycle();

    compare_lines(got.lines, want.lines);
    compare("final score", got.score, want.score);
    compare("good kills", got.good, want.good);
    compare("bad kills", got.bad, want.bad);
    compare("thug kills", got.thug, want.thug);
    compare("high-value kills", got.hvt, want.hvt);
    compare_record(got.record, want.record);
    compare("frames in the cycle", got.frames, want.frames);
    compare("random numbers drawn", got.draws, want.draws);
    if (got.draws_hash != want.draws_hash) {
        differences++;
        std::fprintf(stderr, "replay: the random numbers were drawn in other ranges or another order\n");
    }
    if (draws.first_frame_past_end >= 0)
        std::fprintf(stderr, "replay: the game drew more random numbers than recorded, from frame %d on\n",
                     draws.first_frame_past_end);
    if (differences > 0) {
        std::fprintf(stderr, "replay: FAILED: the game no longer plays the recorded round the same way\n");
        return 1;
    }
    std::printf("replay: %d frames, %zu score lines, score %d, kills %d/%d/%d/%d and user.dat as recorded\n",
                got.frames, got.lines.size(), got.score, got.good, got.bad, got.thug, got.hvt);
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    const bool recording = argc == 3 && std::strcmp(argv[1], "--record") == 0;
    if (!(argc == 2 || recording)) {
        std::fprintf(stderr, "usage: replay [--record] FILE\n");
        return 2;
    }
    // The file is named from where the command was given, before the scratch directory.
    std::string base = argv[argc - 1];
    if (base[0] != '/') {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd) == nullptr) return 2;
        base = std::string(cwd) + "/" + base;
    }
    start_like_main(1);
    return recording ? record(base) : replay(base);
}
