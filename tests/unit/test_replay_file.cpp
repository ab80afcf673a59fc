// A replay's bytes: every frame written comes back bit for bit, a round whose
// pointer moves every frame stays small, and a file from anyone is refused with
// one line unless every byte of it is a replay's.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "raylib.h"  // the key names
#include "replay/replay.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Shared by the tests in this file that write a replay: each new replay starts at its first byte,
// so a finished one must be copied out before the next is begun. At file scope because a buffer
// for the longest replay is large for a stack.
unsigned char file[replay_max_bytes];
ReplayCheckpoint checkpoints[replay_max_frames / replay_checkpoint_frames];

// Compares floats by pattern, not by value: 0.0f == -0.0f holds, so a plain comparison would let a
// lost sign through, and a NaN would not even equal itself. The memcpy reads the bits without
// breaking the aliasing rules.
unsigned int bits(float v)
{
    unsigned int b;
    std::memcpy(&b, &v, 4);
    return b;
}

// The braces zero the rest of the frame, so it has no buttons, keys, wheel or pan until a test
// sets them.
InputFrame at(float x, float y)
{
    InputFrame f{};
    f.pointer = ReplayVec2{x, y};
    return f;
}

// A key's bit is its place in replay_key_codes, not its raylib code. A key missing from that table
// gives 0 and vanishes without a word when it is or-ed into a mask, so use only listed keys here.
unsigned long long key(int code)
{
    for (int i = 0; i < replay_key_count; i++)
        if (replay_key_codes[i] == code) return 1ull << i;
    return 0;
}

// A replay of these frames: the input of every frame run and the one after.
Bytes written(const std::vector<InputFrame> &frames, const ReplayCarry &carry = ReplayCarry{})
{
    ReplayWriter w;
    // The version given here must match the one refusal() and read_back() open with, or a good
    // file is refused as another game's.
    replay_write_start(w, file, checkpoints, carry, "1.0.0");
    for (const InputFrame &f : frames) EXPECT_TRUE(replay_write_frame(w, f));
    ReplayClaims claims{};
    // The last input is the one after the last frame run, so 200 inputs claim 199 frames. The list
    // needs at least two inputs, since a replay of 0 frames is refused.
    claims.frames = static_cast<long>(frames.size()) - 1;
    claims.whole = true;
    // One checkpoint for each full stretch of replay_checkpoint_frames, rounded down, because the
    // reader refuses any other count: the 199 frames of the refusal test have 3. The numbers in
    // them are made up and vary with i; opening the file does not need them to match a game.
    for (long i = 0; i < claims.frames / replay_checkpoint_frames; i++)
        replay_write_checkpoint(w, ReplayCheckpoint{static_cast<int>(i), 0, 0, 0, 0, 0, 4, 2, 7ull * i, 9ull * i});
    const long size = replay_write_finish(w, claims);
    EXPECT_GT(size, 0);
    // A copy, so the caller's bytes survive the next use of the shared buffer.
    return Bytes(file, file + size);
}

// Gives the reader's reason, or an empty string if the file opens. Only replay_open is called, yet
// faults in single frames are reported too: opening walks the whole input before a frame is handed
// out.
std::string refusal(const Bytes &bytes)
{
    ReplayReader r;
    char why[200];
    if (replay_open(r, bytes.data(), static_cast<long>(bytes.size()), "1.0.0", why, sizeof why)) return "";
    return why;
}

std::vector<InputFrame> read_back(const Bytes &bytes)
{
    ReplayReader r;
    char why[200];
    EXPECT_TRUE(replay_open(r, bytes.data(), static_cast<long>(bytes.size()), "1.0.0", why, sizeof why)) << why;
    std::vector<InputFrame> frames;
    // Ends at the first false from the reader. A good file gives back as many inputs as were
    // written, the one after the last frame included, which is why callers compare the sizes.
    for (InputFrame f; replay_next_frame(r, &f);) frames.push_back(f);
    return frames;
}

// The index only labels a failure. Pointer and pan are compared by their bits, the other fields by
// value.
void expect_same(const InputFrame &got, const InputFrame &want, size_t i)
{
    EXPECT_EQ(bits(got.pointer.x), bits(want.pointer.x)) << "frame " << i;
    EXPECT_EQ(bits(got.pointer.y), bits(want.pointer.y)) << "frame " << i;
    EXPECT_EQ(got.buttons_down, want.buttons_down) << "frame " << i;
    EXPECT_EQ(got.buttons_pressed, want.buttons_pressed) << "frame " << i;
    EXPECT_EQ(got.wheel, want.wheel) << "frame " << i;
    EXPECT_EQ(got.keys_down, want.keys_down) << "frame " << i;
    EXPECT_EQ(got.keys_pressed, want.keys_pressed) << "frame " << i;
    EXPECT_EQ(got.panning, want.panning) << "frame " << i;
    // Without a pan in progress the pan's value carries no meaning, so it is left unchecked.
    if (want.panning) {
        EXPECT_EQ(bits(got.pan.x), bits(want.pan.x)) << "frame " << i;
        EXPECT_EQ(bits(got.pan.y), bits(want.pan.y)) << "frame " << i;
    }
}

// The little-endian fields the rejection cases change (docs/replay-format.md).
void put32(Bytes &b, size_t at, unsigned long v)
{
    // Lowest byte first: 240 is stored as F0 00 00 00. The four bytes must already exist, as
    // nothing is grown here.
    for (int i = 0; i < 4; i++) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}
// The last four bytes hold the checksum of all those before them. Call it after every other
// change, or the file is refused as damaged before the check under test is reached.
void seal(Bytes &b) { put32(b, b.size() - 4, crc32_bytes(b.data(), static_cast<long>(b.size()) - 4)); }

// A file with the given input stream in place of a writer's, for frames frames.
Bytes with_stream(const Bytes &stream, unsigned long frames)
{
    // Borrows a valid header from the shortest replay there is, two inputs for one frame.
    Bytes b = written({InputFrame{}, InputFrame{}});
    // Keeps the 132 header bytes and drops the rest. What follows is laid down in file order: the
    // stream's length at 132, the stream at 136, the checkpoint count, 42 bytes a checkpoint, the
    // checksum.
    b.resize(132);
    put32(b, 96, frames);
    b.resize(136);
    put32(b, 132, stream.size());
    b.insert(b.end(), stream.begin(), stream.end());
    const unsigned long count = frames / replay_checkpoint_frames;
    // The new bytes are zero, which serves as the checkpoints' content. With an 11-byte stream and
    // 1 frame there are none: the count sits at 147, the checksum at 151, and the file is 155
    // bytes long.
    b.resize(b.size() + 4 + 42 * count + 4);
    put32(b, 136 + stream.size(), count);
    seal(b);
    return b;
}

}  // namespace

TEST(ReplayFile, EveryFrameComesBackBitForBit)
{
    InputFrame pressed_by_touch = at(100, 100);
    pressed_by_touch.buttons_pressed = 1;  // raylib reports a tap without the button going down
    InputFrame keys = at(100, 100);
    keys.keys_down = key(KEY_W) | key(KEY_D) | key(KEY_LEFT_SHIFT) | key(KEY_RIGHT);
    keys.keys_pressed = keys.keys_down;
    // A key counts as pressed only in the frame it goes down; afterwards it is down but not
    // pressed. The frames below build on each other, so click and the wheel frames still hold
    // these four keys.
    InputFrame held = keys;
    held.keys_pressed = 0;
    InputFrame click = held;
    click.buttons_down = click.buttons_pressed = 3;
    InputFrame wheel_in = click, wheel_out = click;
    wheel_in.buttons_pressed = wheel_out.buttons_pressed = 0;
    wheel_in.wheel = 1;
    wheel_out.wheel = -1;
    InputFrame pan = at(100, 100);
    pan.panning = true;
    pan.pan = ReplayVec2{-3.0f, 7.0f};  // whole pixels, as the input layer hands them on
    const struct {
        const char *name;
        std::vector<InputFrame> frames;
    } cases[] = {
        {"idle", std::vector<InputFrame>(500, at(640, 480))},
        {"whole steps", {at(0, 0), at(1, 0), at(-40, 3), at(-40, 960), at(1280, 959)}},
        // A scaled window gives fractions; rounding them would move a strike.
        {"fractions of a scaled window", {at(639.333374f, 12.5f), at(639.666687f, 12.75f), at(0.1f, 1e-7f)}},
        {"off the window, as X11 reports with a button held", {at(-160, -120), at(1600, 1200), at(-32768, 32767)}},
        {"signed zero", {at(0.0f, -0.0f), at(-0.0f, 0.0f)}},
        {"keys held and let go", {keys, held, held, at(100, 100), keys}},
        {"buttons, wheel, a press no key made", {click, wheel_in, wheel_out, pressed_by_touch, at(100, 100)}},
        {"a touch drag's hand-off", {pan, pan, at(100, 100), pan}},
    };
    // Each list goes through writer and reader whole, since a frame is stored as its change from
    // the one before: the order within a list is part of the case.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<InputFrame> back = read_back(written(c.frames));
        // Must stop the test on a mismatch, as the loop below indexes both lists by the same i.
        ASSERT_EQ(back.size(), c.frames.size());
        for (size_t i = 0; i < back.size(); i++) expect_same(back[i], c.frames[i], i);
    }
}

TEST(ReplayFile, ARoundWhosePointerMovesEveryFrameStaysUnder100KB)
{
    // Sixteen thousand frames, a round with its waits, the pointer moving each frame
    // and a click every second.
    std::vector<InputFrame> frames;
    for (int i = 0; i <= 16000; i++) {
        // x runs through 340 to 939 and y through 480 to 559, by whole pixels: frame 0 is at (340,
        // 480), frame 1 at (377, 491), and frame 17 has wrapped to x 369. The limit below leaves
        // about 6 bytes a frame.
        InputFrame f = at(static_cast<float>(640 + (i * 37) % 600 - 300), static_cast<float>(480 + (i * 11) % 80));
        // Down for three frames, pressed in the first of them only, as a real click arrives.
        if (i % 60 < 3) f.buttons_down = 1;
        if (i % 60 == 0) f.buttons_pressed = 1;
        frames.push_back(f);
    }
    const Bytes b = written(frames);
    EXPECT_LT(b.size(), 100000u);
    EXPECT_EQ(read_back(b).size(), frames.size());
}

TEST(ReplayFile, TheLongestReplayFitsAndOneFrameMoreDoesNot)
{
    // Every frame a fraction away from the last: the most a frame costs honestly.
    ReplayWriter w;
    replay_write_start(w, file, checkpoints, ReplayCarry{}, "1.0.0");
    // The bound is inclusive: a replay of replay_max_frames frames also holds the input after the
    // last one. ASSERT stops at the first refusal instead of printing one for each frame left.
    for (long i = 0; i <= replay_max_frames; i++)
        ASSERT_TRUE(replay_write_frame(w, at(0.5f + static_cast<float>(i % 1000) * 1.337f, 3.25f))) << i;
    EXPECT_FALSE(replay_write_frame(w, at(1, 1)));
    EXPECT_TRUE(w.full);
}

TEST(ReplayFile, ARefusedFileSaysWhyInOneLine)
{
    std::vector<InputFrame> moving;
    // Steps of 0.75 are never whole, so each point is stored as a raw float and the input is long
    // enough for the cut at byte 300 to fall inside it.
    for (int i = 0; i < 200; i++) moving.push_back(at(static_cast<float>(i) * 0.75f, 10));
    const Bytes good = written(moving);
    // Every case is this file with one change, so it has to pass first, or a case could be refused
    // for a reason of its own.
    ASSERT_EQ(refusal(good), "");
    // Overwrites in place and keeps the length: '2', '.', '0' over "1.0.0" reads 2.0.0. It reseals
    // unless the checksum itself is the case.
    auto changed = [&](size_t offset, std::vector<unsigned char> bytes, bool reseal = true) {
        Bytes b = good;
        for (size_t i = 0; i < bytes.size(); i++) b[offset + i] = bytes[i];
        if (reseal) seal(b);
        return b;
    };
    // Not resealed, nor is the padded file: lengths are checked before the checksum, so these are
    // told apart from a damaged file.
    auto cut = [&](size_t size) { return Bytes(good.begin(), good.begin() + static_cast<long>(size)); };
    Bytes padded = good;
    padded.push_back(0);
    // A quiet NaN, 0x7FC00000, lowest byte first. The floats below are written the same way: 0, 0,
    // 0, 0x41 is 0x41000000, which is 8.
    const unsigned char nan_bits[4] = {0x00, 0x00, 0xC0, 0x7F};
    const struct {
        const char *name;
        Bytes file;
        const char *says;
    } cases[] = {
        {"empty", Bytes{}, "not a Vextorm replay"},
        {"another file", Bytes{'P', 'K', 3, 4, 0, 0, 0, 0, 0, 0}, "not a Vextorm replay"},
        {"ends in the header", cut(60), "truncated: it ends inside its header"},
        {"ends in the input", cut(300), "truncated: it ends inside its input"},
        {"ends in the checkpoints", cut(good.size() - 10), "truncated"},
        {"a byte more", padded, "1 bytes after the end of the replay"},
        {"a byte changed", changed(40, {0x55}, false), "damaged: its checksum"},
        {"the next format", changed(8, {2, 0}), "replay format version 2; this vextorm reads version 1"},
        {"another game's", changed(12, {'2', '.', '0'}), "made by vextorm 2.0.0; this is vextorm 1.0.0"},
        {"no frames", changed(96, {0, 0, 0, 0}), "0 frames, where a replay holds 1 to 216000"},
        {"absurd frames", changed(96, {0xFF, 0xFF, 0xFF, 0xFF}), "4294967295 frames"},
        {"frames beyond the checkpoints", changed(96, {240, 0, 0, 0}), "3 checkpoints, where 240 frames have 4"},
        {"an unknown key held before", changed(76 + 6, {0x80}), "unknown key held before the reset"},
        {"a flag of 2", changed(85, {2}), "malformed header"},
        {"a title angle not a number", changed(56, {nan_bits[0], nan_bits[1], nan_bits[2], nan_bits[3]}),
         "carried t_angle[0] nan out of range"},
        // What play leaves at a round reset, and nothing beyond it.
        {"a negative run of innocents", changed(28, {0xFF, 0xFF, 0xFF, 0xFF}), "carried score_derps -1 out of range (0 or more)"},
        {"the lightning's ticks past its rate", changed(32, {61, 0, 0, 0}), "carried b_ticks 61 out of range (0 to 60)"},
        {"the lightning's ticks at INT_MAX", changed(32, {0xFF, 0xFF, 0xFF, 0x7F}), "carried b_ticks 2147483647 out of range"},
        {"negative lightning ticks", changed(32, {0xFF, 0xFF, 0xFF, 0xFF}), "carried b_ticks -1 out of range"},
        {"the tornado's ticks past its rate", changed(36, {0x2D, 0x01, 0, 0}), "carried t_ticks 301 out of range (0 to 300)"},
        {"a pan speed of 8", changed(40, {0, 0, 0, 0x41}), "carried cam_velocity x 8 out of range (a whole number from -7 to 7)"},
        {"a pan speed of half a pixel", changed(44, {0, 0, 0, 0x3F}), "carried cam_velocity y 0.5 out of range"},
        {"a title angle of 360", changed(60, {0, 0, 0xB4, 0x43}), "carried t_angle[1] 360 out of range (0 up to 360)"},
        {"a negative title angle", changed(68, {0, 0, 0x80, 0xBF}), "carried t_angle[3] -1 out of range"},
    };
    for (const auto &c : cases) {
        const std::string why = refusal(c.file);
        // An accepted file fails here too: its reason is empty, and no expected text is found in
        // that.
        EXPECT_NE(why.find(c.says), std::string::npos) << c.name << ": " << why;
        EXPECT_EQ(why.find('\n'), std::string::npos) << c.name;
    }
}

TEST(ReplayFile, HostileInputIsRefusedAtItsFrame)
{
    // Tags (docs/replay-format.md): 0 a run; bits 0-1 and 2-3 how x and y change (1 a
    // whole step, 2 raw float), 4 and 5 the buttons, 6 key changes, 7 a second byte.
    const Bytes raw_point = {0x0A, 0, 0, 0x20, 0x44, 0, 0, 0x70, 0x43};  // x 640, y 240
    // Puts the bytes after a valid first frame at (640, 240), so the fault lies in frame 2. Its
    // tag 0x0A says raw x and raw y.
    auto then = [&](Bytes more) {
        Bytes s = raw_point;
        s.insert(s.end(), more.begin(), more.end());
        return s;
    };
    // Counts and key codes come seven bits a byte, lowest first, the top bit meaning more follows:
    // 0xAC, 0x02 is 44 + 2 * 128 = 300. The frames field is the number run, so 1 means two inputs,
    // the valid point and the one under test.
    const struct {
        const char *name;
        Bytes stream;
        unsigned long frames;
        const char *says;
    } cases[] = {
        {"a run past the end", then({0, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F}), 10, "frame 2: a run of 4294967295 frames"},
        {"a run of none", then({0, 0}), 10, "frame 2: a run of 0 frames"},
        {"a number of six bytes", then({0, 0x81, 0x80, 0x80, 0x80, 0x80, 0x01}), 10, "frame 2: a run of"},
        {"an unknown key", then({0x40, 1, 0xAC, 0x02}), 1, "frame 2: unknown key code 300"},
        {"a key twice", then({0x40, 2, 0x41, 0x41}), 1, "frame 2: key code 65 listed twice"},
        {"forty-four keys", then({0x40, 44}), 1, "frame 2: a list of 44 keys"},
        {"x not a number", then({0x02, 0, 0, 0xC0, 0x7F}), 1, "frame 2: pointer x nan out of range"},
        {"x infinite", then({0x02, 0, 0, 0x80, 0x7F}), 1, "frame 2: pointer x inf out of range"},
        {"x beyond what a screen reports", then({0x02, 0, 0, 0, 0x47}), 1,
         "frame 2: pointer x 32768 out of range (-32768 to 32767, as a screen reports it)"},
        {"y below what a screen reports", then({0x08, 0, 0x01, 0, 0xC7}), 1, "frame 2: pointer y -32769 out of range"},
        {"a step beyond what a screen reports", then({0x01, 0xFE, 0xFF, 0x0F}), 1, "frame 2: pointer x"},
        {"a fourth way to change x", then({0x03}), 1, "frame 2: malformed input"},
        {"the wheel both ways", then({0x80, 0x03}), 1, "frame 2: malformed input"},
        {"an unknown second byte", then({0x80, 0x40}), 1, "frame 2: malformed input"},
        {"a pan not a number", then({0x80, 0x20, 1, 0, 0, 0xC0, 0x7F, 0, 0, 0, 0}), 1, "frame 2: pan x nan out of range"},
        {"a pan of half a pixel", then({0x80, 0x20, 1, 0, 0, 0, 0, 0, 0, 0, 0x3F}), 1,
         "frame 2: pan y 0.5 out of range (a whole number from -4096 to 4096)"},
        {"a pan beyond 4096", then({0x80, 0x20, 1, 0, 0x08, 0x80, 0x45, 0, 0, 0, 0}), 1, "frame 2: pan x 4097 out of range"},
        // A strike lands where the pointer was the frame before; the game drops a
        // press begun off the picture.
        {"a press off the picture", then({0x12, 0, 0, 0x80, 0xBF}), 1,
         "frame 2: a left press with the pointer off the picture (-1, 240)"},
        {"a press the frame after the pointer was off the picture", then({0x02, 0, 0, 0xA0, 0x44, 0x22, 0, 0, 0xC8, 0x42}),
         2, "frame 3: a right press with the pointer off the picture the frame before (1280, 240)"},
        {"a pan flag of 2", then({0x80, 0x20, 2}), 1, "frame 2: malformed input"},
        {"ends in a frame", then({0x02, 0, 0}), 1, "frame 2: the input ends in the middle of a frame"},
        {"ends before its frames", raw_point, 5, "the input ends after 1 of its 6 frames"},
        {"input after the last frame", then({0x00, 0x01, 0x00}), 1, "bytes of input after its last frame"},
    };
    // A run of one unchanged frame after the valid point. If this were refused, the cases could
    // fail for the harness's own mistake.
    EXPECT_EQ(refusal(with_stream(then({0x00, 0x01}), 1)), "") << "the frame the cases start from";
    // A button held while the pointer drags outside the window, as X11 reports it,
    // then let go back on the picture: no press, nothing refused.
    EXPECT_EQ(refusal(with_stream(then({0x92, 0x04, 0, 0, 0x80, 0xBF, 0x12, 0, 0, 0xC8, 0x42}), 2)), "")
        << "a drag outside the picture";
    for (const auto &c : cases) {
        const std::string why = refusal(with_stream(c.stream, c.frames));
        EXPECT_NE(why.find(c.says), std::string::npos) << c.name << ": " << why;
    }
}

TEST(ReplayFile, ChecksumsAreZlibsAndHashesFnv1a)
{
    // Known values, so a file can be checked and a stdout hashed by any other tool.
    const unsigned char text[] = "123456789";
    // The length leaves out the string's closing zero, which would change the sum.
    EXPECT_EQ(crc32_bytes(text, 9), 0xCBF43926ul);
    // The first argument is the hash so far, fnv_start for a new one. FNV-1a takes in the byte
    // before it multiplies; the other order gives a different value even for one letter.
    EXPECT_EQ(fnv_bytes(fnv_start, "a", 1), 0xaf63dc4c8601ec8cull);
}
