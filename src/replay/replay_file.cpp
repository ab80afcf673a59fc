// A replay's bytes, written and read (docs/replay-format.md). Kept free of the game's
// state, so the reader can be fuzzed on its own and a score board can share it:
// replays come from other people, and nothing of one is used before every byte of
// it has been checked.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "replay/replay.h"

namespace {

// Much like PNG's signature: a copy that converts line endings changes the CR LF or the lone LF,
// so a file mangled that way already fails the first comparison in open_layout.
const unsigned char magic[8] = {0x89, 'V', 'X', 'R', '\r', '\n', 0x1A, '\n'};

// Where the fixed header's fields lie; the input stream follows it.
enum : long {
    // Each offset is the one before plus that field's width: the record's 7 bytes at 87 end at 94,
    // where the reserved two begin. The stream's four-byte size sits at 132, so the stream itself
    // starts at 136. Writer and reader share these numbers, and moving one breaks every replay
    // already written.
    at_version = 8,
    at_header_size = 10,
    at_game_version = 12,
    at_score_derps = 28,
    at_b_ticks = 32,
    at_t_ticks = 36,
    at_cam_velocity = 40,
    at_high_score = 48,
    at_high_init = 52,
    at_tutorial_seen = 55,
    at_t_angle = 56,
    at_random_state = 72,
    at_keys_down = 76,
    at_buttons_down = 84,
    at_whole = 85,
    at_record_written = 86,
    at_record = 87,
    at_reserved = 94,
    at_frames = 96,
    at_score = 100,
    at_kills = 104,
    at_lines = 120,
    at_lines_hash = 124,
    header_size = 132,
    at_stream = header_size + 4,
};
constexpr long checkpoint_size = replay_checkpoint_size;
constexpr long max_checkpoints = replay_max_checkpoints;
// The bytes around the stream: its size, the checkpoint count, the checksum.
constexpr long frame_bytes = header_size + 4 + 4 + 4;
// What is left for input once the fixed 144 bytes and all 3600 checkpoints of 42 bytes are set
// aside: 4194304 - 144 - 151200 = 4042960 bytes. Checkpoints therefore always fit, however long
// the stream grows.
constexpr long stream_room = replay_max_bytes - frame_bytes - max_checkpoints * checkpoint_size;
// The worst case stays well below this: 2 tag bytes, 8 for raw coordinates, two key lists of 50
// bytes each, 9 for the pan and 4 for a pending run make 123. Out does no bounds checks and relies
// on this reserve.
constexpr long longest_record = 256;  // a frame that changes everything at once
// The low 43 bits, one for each entry of replay_key_codes.
constexpr unsigned long long known_keys = (1ull << replay_key_count) - 1;

// Tag bits of a frame that differs from the one before (0 starts a run of alike frames).
enum : unsigned {
    // The fourth value a pair of bits can hold, 3, has no meaning and is refused by decode_frame.
    x_same = 0, x_step = 1, x_raw = 2,  // bits 0-1; the same for y in bits 2-3
    left_toggles = 1u << 4,
    right_toggles = 1u << 5,
    keys_toggle = 1u << 6,
    more = 1u << 7,
};
// The second byte, when `more` is set.
enum : unsigned {
    wheel_up = 1u << 0,
    wheel_down = 1u << 1,
    left_press_flips = 1u << 2,
    right_press_flips = 1u << 3,
    key_presses_flip = 1u << 4,
    pan_follows = 1u << 5,
    // Bits 6 and 7 of the second byte are unassigned; a frame that sets either is refused.
    more_known = (1u << 6) - 1,
};
// Up to this size a whole step is exact in a float and its varint takes at most four bytes, no
// more than the raw float would.
constexpr long max_step = 1L << 20;  // whole pointer steps coded as such; beyond, raw

// ---------------------------------------------------------------- bytes

void put_u8(unsigned char *p, unsigned v) { p[0] = static_cast<unsigned char>(v); }
// The put functions store the least significant byte first by shifting, so the file is the same
// whatever the machine's byte order.
void put_u16(unsigned char *p, unsigned v)
{
    for (int i = 0; i < 2; i++) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void put_u32(unsigned char *p, unsigned long v)
{
    for (int i = 0; i < 4; i++) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void put_u64(unsigned char *p, unsigned long long v)
{
    for (int i = 0; i < 8; i++) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
// Going through unsigned keeps the two's complement pattern: -1 is stored as four 0xFF bytes, and
// get_i32 turns them back into -1.
void put_i32(unsigned char *p, int v) { put_u32(p, static_cast<unsigned long>(static_cast<unsigned int>(v))); }
// Copies the bits and not the value, so -0.0 and NaN come through unchanged.
void put_f32(unsigned char *p, float v)
{
    unsigned int bits;
    std::memcpy(&bits, &v, 4);
    put_u32(p, bits);
}

unsigned get_u16(const unsigned char *p) { return p[0] | (static_cast<unsigned>(p[1]) << 8); }
unsigned long get_u32(const unsigned char *p)
{
    unsigned long v = 0;
    for (int i = 3; i >= 0; i--) v = (v << 8) | p[i];
    return v;
}
unsigned long long get_u64(const unsigned char *p)
{
    unsigned long long v = 0;
    for (int i = 7; i >= 0; i--) v = (v << 8) | p[i];
    return v;
}
int get_i32(const unsigned char *p) { return static_cast<int>(static_cast<unsigned int>(get_u32(p))); }
float get_f32(const unsigned char *p)
{
    const unsigned int bits = static_cast<unsigned int>(get_u32(p));
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}
// Floats are compared by bits where replays must match exactly: 0.0 and -0.0 are equal as values
// but differ here, while a NaN equals an identical NaN.
unsigned int bits_of(float v)
{
    unsigned int bits;
    std::memcpy(&bits, &v, 4);
    return bits;
}

// The key at bit i of a frame's key states, by its raylib code; -1 for a key the
// game never reads.
int key_bit(unsigned long code)
{
    // Compared as unsigned long, so a large code read from a file is not cut down to an int that
    // happens to match a key.
    for (int i = 0; i < replay_key_count; i++)
        if (static_cast<unsigned long>(replay_key_codes[i]) == code) return i;
    return -1;
}

// ---------------------------------------------------------------- writing the stream

struct Out {
    // Appends at p + n without looking at the room left. It works on a copy of the stream's size,
    // so a caller must store n back in w.stream_size or the bytes will be overwritten.
    unsigned char *p;
    long n;
    void byte(unsigned v) { p[n++] = static_cast<unsigned char>(v); }
    void varint(unsigned long v)
    {
        // Seven bits a byte, lowest first, with the top bit set on all but the last: 300 becomes
        // 0xAC 0x02.
        while (v >= 0x80) {
            byte((v & 0x7F) | 0x80);
            v >>= 7;
        }
        byte(v);
    }
    void f32(float v)
    {
        put_f32(p + n, v);
        n += 4;
    }
    // Writes the number of keys, then their raylib codes in bit order. Callers pass only a mask
    // that is not zero, since read_keys refuses an empty list.
    void keys(unsigned long long mask)
    {
        int count = 0;
        for (int i = 0; i < replay_key_count; i++) count += (mask >> i) & 1;
        varint(static_cast<unsigned long>(count));
        for (int i = 0; i < replay_key_count; i++)
            if ((mask >> i) & 1) varint(static_cast<unsigned long>(replay_key_codes[i]));
    }
};

// Maps small steps of either sign to small numbers, which keeps varints short: 0, -1, 1, -2 become
// 0, 1, 2, 3. Adding 1 before negating avoids overflow at the lowest long.
unsigned long zigzag(long v) { return v < 0 ? (static_cast<unsigned long>(-(v + 1)) << 1) | 1 : static_cast<unsigned long>(v) << 1; }
// The low bit tells the sign: 3 gives -1 - 1 = -2.
long unzigzag(unsigned long v) { return (v & 1) ? -static_cast<long>(v >> 1) - 1 : static_cast<long>(v >> 1); }

// How a coordinate changed: not, by a whole step that adds back to the same bits, or raw.
unsigned coordinate_code(float was, float now, long *step)
{
    if (bits_of(was) == bits_of(now)) return x_same;
    // From 100.5 to 103.5 is a step of 3, although neither end is whole. An infinite or NaN
    // difference falls through to raw.
    const float d = now - was;
    if (std::isfinite(d) && std::fabs(d) <= max_step && d == std::trunc(d)) {
        *step = static_cast<long>(d);
        // Repeats the addition the reader will do and accepts the step only if it lands on the
        // same bits. From 0.0 to -0.0 the step is 0, but 0.0 + 0 is not -0.0, so that change is
        // written raw.
        if (bits_of(was + static_cast<float>(*step)) == bits_of(now)) return x_step;
    }
    return x_raw;
}

void put_coordinate(Out &o, unsigned code, float now, long step)
{
    if (code == x_step) o.varint(zigzag(step));
    if (code == x_raw) o.f32(now);
}

// A frame's presses as the rules of raylib give them from the frame before: down
// now, up then. Only what differs from that is written.
unsigned long long derived_keys(const InputFrame &f, const InputFrame &before) { return f.keys_down & ~before.keys_down; }
// Gives the button bits that are down now and were up before, without the stray high bits that ~
// sets.
unsigned derived_buttons(const InputFrame &f, const InputFrame &before)
{
    return static_cast<unsigned>(f.buttons_down & ~before.buttons_down) & 3u;
}

// Must test everything put_frame can write. A frame that fails here then always has a tag other
// than 0, which leaves 0 free to mark a run. Holding a key is alike from its second frame on: the
// key was already down, so no press is derived.
bool alike(const InputFrame &f, const InputFrame &before)
{
    return bits_of(f.pointer.x) == bits_of(before.pointer.x) && bits_of(f.pointer.y) == bits_of(before.pointer.y) &&
           f.keys_down == before.keys_down && f.buttons_down == before.buttons_down && f.wheel == 0 &&
           f.keys_pressed == derived_keys(f, before) && f.buttons_pressed == derived_buttons(f, before) &&
           f.panning == before.panning &&
           (!f.panning || (bits_of(f.pan.x) == bits_of(before.pan.x) && bits_of(f.pan.y) == bits_of(before.pan.y)));
}

// Turns the counted frames into a 0 byte and a length. It has to run before any differing frame is
// written, or the run would be replayed after that frame.
void flush_run(ReplayWriter &w)
{
    if (w.run == 0) return;
    Out o{w.out + at_stream, w.stream_size};
    o.byte(0);
    o.varint(static_cast<unsigned long>(w.run));
    w.stream_size = o.n;
    w.run = 0;
}

void put_frame(ReplayWriter &w, const InputFrame &f)
{
    // Everything is coded against the previous frame, and decode_frame reads the fields in exactly
    // this order: tag, second byte, x, y, key toggles, key flips, pan.
    const InputFrame &b = w.previous;
    long x_step_by = 0, y_step_by = 0;
    const unsigned xc = coordinate_code(b.pointer.x, f.pointer.x, &x_step_by);
    const unsigned yc = coordinate_code(b.pointer.y, f.pointer.y, &y_step_by);
    const unsigned toggled = static_cast<unsigned>(f.buttons_down ^ b.buttons_down) & 3u;
    const unsigned long long key_toggles = (f.keys_down ^ b.keys_down) & known_keys;
    const unsigned button_flips = (f.buttons_pressed ^ derived_buttons(f, b)) & 3u;
    const unsigned long long key_flips = (f.keys_pressed ^ derived_keys(f, b)) & known_keys;
    // The pan offset counts only while panning; when both frames have no pan, nothing is written.
    const bool pan_changed = f.panning != b.panning ||
                             (f.panning && (bits_of(f.pan.x) != bits_of(b.pan.x) || bits_of(f.pan.y) != bits_of(b.pan.y)));

    // The second byte is written only when it is not zero, and the tag's `more` bit tells the
    // reader to expect it.
    unsigned ext = 0;
    if (f.wheel > 0) ext |= wheel_up;
    if (f.wheel < 0) ext |= wheel_down;
    if (button_flips & 1u) ext |= left_press_flips;
    if (button_flips & 2u) ext |= right_press_flips;
    if (key_flips) ext |= key_presses_flip;
    if (pan_changed) ext |= pan_follows;
    unsigned tag = xc | (yc << 2);
    if (toggled & 1u) tag |= left_toggles;
    if (toggled & 2u) tag |= right_toggles;
    if (key_toggles) tag |= keys_toggle;
    if (ext) tag |= more;

    Out o{w.out + at_stream, w.stream_size};
    o.byte(tag);
    if (ext) o.byte(ext);
    put_coordinate(o, xc, f.pointer.x, x_step_by);
    put_coordinate(o, yc, f.pointer.y, y_step_by);
    if (key_toggles) o.keys(key_toggles);
    if (key_flips) o.keys(key_flips);
    if (pan_changed) {
        o.byte(f.panning ? 1 : 0);
        if (f.panning) {
            o.f32(f.pan.x);
            o.f32(f.pan.y);
        }
    }
    w.stream_size = o.n;
}

// ---------------------------------------------------------------- reading the stream

struct In {
    // Once failed is set it stays set and nothing clears it, so a caller may make several reads
    // and test once. Until that test, the values returned may be made-up zeros.
    const unsigned char *p;
    long at, end;
    bool failed;
    unsigned byte()
    {
        if (at >= end) {
            failed = true;
            return 0;
        }
        return p[at++];
    }
    // Five bytes at most, and nothing beyond 32 bits.
    unsigned long varint()
    {
        unsigned long v = 0;
        for (int i = 0; i < 5; i++) {
            const unsigned b = byte();
            // The fifth byte starts at bit 28 and so has room for four bits. Anything above 0x0F
            // would pass 32 bits or ask for a sixth byte, and marks the read as failed.
            if (i == 4 && b > 0x0F) failed = true;
            v |= static_cast<unsigned long>(b & 0x7F) << (7 * i);
            if (!(b & 0x80)) return v & 0xFFFFFFFFul;
        }
        failed = true;
        return 0;
    }
    float f32()
    {
        if (end - at < 4) {
            failed = true;
            // Moving to the end makes the reads that follow fail too, so leftover bytes are not
            // taken for another field.
            at = end;
            return 0;
        }
        const float v = get_f32(p + at);
        at += 4;
        return v;
    }
};

bool pointer_ok(float v) { return v >= replay_pointer_least && v <= replay_pointer_most; }  // false for NaN
// The right and bottom edges are outside: x may be 1279.5 but not 1280. NaN fails the comparisons
// and counts as off the picture.
bool on_picture(ReplayVec2 p)
{
    return p.x >= 0 && p.y >= 0 && p.x < static_cast<float>(replay_screen_width) &&
           p.y < static_cast<float>(replay_screen_height);
}
// NaN and infinity fail the bounds before trunc is asked.
bool whole_within(float v, float most) { return v >= -most && v <= most && v == std::trunc(v); }

// "frame F: pointer x 40000 out of range (...)" and the like; false.
bool out_of_frame_range(char *why, int why_size, long frame, const char *field, float v, const char *range)
{
    std::snprintf(why, why_size, "frame %ld: %s %.9g out of range (%s)", frame, field, static_cast<double>(v), range);
    return false;
}

// Reads a list of keys; false (with why) for a key the game never reads or one listed twice.
bool read_keys(In &in, unsigned long long *mask, char *why, int why_size, long frame)
{
    // The count is limited to the 43 known keys before the loop, so a forged length cannot make it
    // run long.
    const unsigned long count = in.varint();
    if (in.failed || count == 0 || count > static_cast<unsigned long>(replay_key_count)) {
        std::snprintf(why, why_size, "frame %ld: a list of %lu keys", frame, count);
        return false;
    }
    *mask = 0;
    for (unsigned long i = 0; i < count; i++) {
        const unsigned long code = in.varint();
        const int bit = key_bit(code);
        // Returns true with in.failed set when the bytes run out within the list; decode_frame
        // tests that flag later and reports the cut.
        if (in.failed) break;
        if (bit < 0) {
            std::snprintf(why, why_size, "frame %ld: unknown key code %lu", frame, code);
            return false;
        }
        if ((*mask >> bit) & 1) {
            std::snprintf(why, why_size, "frame %ld: key code %lu listed twice", frame, code);
            return false;
        }
        *mask |= 1ull << bit;
    }
    return true;
}

// Decodes the next frame into r.current, against the frame before; false at the
// end of the stream or at anything malformed (why says what, when given).
bool decode_frame(ReplayReader &r, char *why, int why_size)
{
    // With no why given, messages go to this small buffer, which snprintf cuts to size, so the
    // code below can always format one.
    char scratch[8];
    if (why == nullptr) {
        why = scratch;
        why_size = sizeof scratch;
    }
    const long frame = r.frame + 1;
    // Starts from the last frame, as the stream holds only changes. Presses and wheel belong to a
    // single frame and are cleared. That is already right for a run: with the same keys down as
    // before, no press is derived, and a pan in progress carries on.
    InputFrame f = r.current;
    f.wheel = 0;
    f.keys_pressed = 0;
    f.buttons_pressed = 0;
    if (r.run > 0) {
        r.run--;
        r.current = f;
        r.frame++;
        return true;
    }
    // Reads through a copy of the position; r.at moves only once the bytes have been accepted.
    In in{r.bytes, r.at, r.stream_end, false};
    if (in.at >= in.end) {
        std::snprintf(why, why_size, "the input ends after %ld of its %ld frames", r.frame, r.claims.frames + 1);
        return false;
    }
    const unsigned tag = in.byte();
    if (tag == 0) {
        const unsigned long n = in.varint();
        // A run may not reach past the last input: with 600 claimed frames and 100 decoded, at
        // most 501 remain (600 + 1 - 100). Zero is refused because it would produce no frame.
        if (in.failed || n == 0 || n > static_cast<unsigned long>(r.claims.frames + 1 - r.frame)) {
            std::snprintf(why, why_size, "frame %ld: a run of %lu frames, past the replay's %ld", frame, n,
                          r.claims.frames);
            return false;
        }
        r.at = in.at;
        r.run = static_cast<long>(n);
        // Recurses one level only: r.run is now at least 1, so the inner call returns from the run
        // branch above.
        return decode_frame(r, why, why_size);
    }
    const unsigned ext = (tag & more) ? in.byte() : 0;
    // Refuses what put_frame cannot produce: unassigned bits, the wheel turned both ways at once,
    // and coordinate code 3.
    if ((ext & ~more_known) || (ext & wheel_up && ext & wheel_down) || (tag & 3u) == 3u || ((tag >> 2) & 3u) == 3u) {
        std::snprintf(why, why_size, "frame %ld: malformed input", frame);
        return false;
    }
    // Kept because the presses and the picture test below need the old keys, buttons and pointer
    // after f has been changed.
    const InputFrame before = r.current;
    float *coordinate[2] = {&f.pointer.x, &f.pointer.y};
    for (int c = 0; c < 2; c++) {
        // x is coded in bits 0-1 and y in bits 2-3. A code of 0 leaves the copied coordinate
        // alone.
        const unsigned code = (tag >> (2 * c)) & 3u;
        if (code == x_step) *coordinate[c] += static_cast<float>(unzigzag(in.varint()));
        if (code == x_raw) *coordinate[c] = in.f32();
    }
    // After a failed read the coordinates may be made up, so the range test is skipped and the cut
    // is reported further down.
    if (!in.failed) {
        const char *const range = "-32768 to 32767, as a screen reports it";
        if (!pointer_ok(f.pointer.x)) return out_of_frame_range(why, why_size, frame, "pointer x", f.pointer.x, range);
        if (!pointer_ok(f.pointer.y)) return out_of_frame_range(why, why_size, frame, "pointer y", f.pointer.y, range);
    }
    if (tag & left_toggles) f.buttons_down ^= 1u;
    if (tag & right_toggles) f.buttons_down ^= 2u;
    unsigned long long mask = 0;
    // Toggled keys come before flipped presses, as put_frame wrote them; both lists have the same
    // form, so swapping the reads would go unnoticed.
    if ((tag & keys_toggle) && !read_keys(in, &mask, why, why_size, frame)) return false;
    f.keys_down ^= mask;
    unsigned long long flips = 0;
    if ((ext & key_presses_flip) && !read_keys(in, &flips, why, why_size, frame)) return false;
    // The derived presses are corrected by the flips. A key tapped and released between two
    // samples is up in both frames, so none is derived, and its flip bit turns the press on.
    f.keys_pressed = derived_keys(f, before) ^ flips;
    f.buttons_pressed = static_cast<unsigned char>(derived_buttons(f, before) ^ (((ext & left_press_flips) ? 1u : 0u) |
                                                                                 ((ext & right_press_flips) ? 2u : 0u)));
    if (ext & wheel_up) f.wheel = 1;
    if (ext & wheel_down) f.wheel = -1;
    if (ext & pan_follows) {
        const unsigned panning = in.byte();
        if (!in.failed && panning > 1) {
            std::snprintf(why, why_size, "frame %ld: malformed input", frame);
            return false;
        }
        f.panning = panning == 1;
        // Cleared first, so that the end of a pan leaves zeros, just as replay_write_frame stores
        // a frame without one.
        f.pan = ReplayVec2{0, 0};
        if (f.panning) {
            f.pan.x = in.f32();
            f.pan.y = in.f32();
            const char *const range = "a whole number from -4096 to 4096";
            if (!in.failed && !whole_within(f.pan.x, replay_pan_most))
                return out_of_frame_range(why, why_size, frame, "pan x", f.pan.x, range);
            if (!in.failed && !whole_within(f.pan.y, replay_pan_most))
                return out_of_frame_range(why, why_size, frame, "pan y", f.pan.y, range);
        }
    }
    // The one place where running out of bytes is reported for all reads since the tag, apart from
    // a bad key count.
    if (in.failed) {
        std::snprintf(why, why_size, "frame %ld: the input ends in the middle of a frame", frame);
        return false;
    }
    // The game drops a press begun off the picture, and a strike lands where the
    // pointer was the frame before: neither may be off the picture at a press.
    for (int b = 0; b < 2; b++) {
        // Each press is tested at two points. A press at (10, 10) is still refused if the pointer
        // was at (1300, 10) the frame before, and the message then shows that earlier point.
        if (!((f.buttons_pressed >> b) & 1u)) continue;
        const char *button = b == 0 ? "left" : "right";
        const bool now_off = !on_picture(f.pointer);
        if (now_off || !on_picture(before.pointer)) {
            const ReplayVec2 p = now_off ? f.pointer : before.pointer;
            std::snprintf(why, why_size, "frame %ld: a %s press with the pointer off the picture%s (%.9g, %.9g)", frame,
                          button, now_off ? "" : " the frame before", static_cast<double>(p.x),
                          static_cast<double>(p.y));
            return false;
        }
    }
    // The cursor changes only here, after every test. A refused frame leaves it where it was, so
    // asking again fails the same way.
    r.at = in.at;
    r.current = f;
    r.frame++;
    return true;
}

// The frame before the first: the pointer at the corner, the keys and buttons the
// header says were held.
InputFrame before_first(const ReplayCarry &carry)
{
    // Writer and reader must start from this same frame, since the first one is coded as a
    // difference from it. Keys and buttons held at the reset count as already down and give no
    // press in frame 1.
    InputFrame f{};
    f.keys_down = carry.keys_down;
    f.buttons_down = carry.buttons_down;
    return f;
}

// Always returns false, so a check can report and leave in one statement. The text goes through
// "%s", never as a format.
bool fail(char *why, int why_size, const char *text)
{
    std::snprintf(why, why_size, "%s", text);
    return false;
}

}  // namespace

unsigned long long fnv_bytes(unsigned long long hash, const void *bytes, long count)
{
    // The exclusive or comes before the multiplication, which is what makes it FNV-1a. Passing one
    // call's result as the next call's hash gives the same value as hashing both pieces together.
    const unsigned char *p = static_cast<const unsigned char *>(bytes);
    for (long i = 0; i < count; i++) {
        hash ^= p[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

unsigned long crc32_bytes(const unsigned char *bytes, long count)
{
    // The reflected polynomial of zlib and PNG, a byte at a time.
    static unsigned long table[256];
    // The table is built by the first call and kept for later ones.
    static bool made = false;
    if (!made) {
        for (unsigned long n = 0; n < 256; n++) {
            unsigned long c = n;
            for (int k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320ul ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        made = true;
    }
    unsigned long c = 0xFFFFFFFFul;
    // Table entries fit 32 bits and the shift only lowers c, so no mask is needed where unsigned
    // long is 64 bits wide.
    for (long i = 0; i < count; i++) c = table[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFul;
}

// ---------------------------------------------------------------- checkpoints

void replay_checkpoint_encode(const ReplayCheckpoint &c, unsigned char *p)
{
    // Six ints fill bytes 0 to 23, the charges one byte each at 24 and 25, the two hashes 26 to
    // 41: 42 in all. A charge comes back unchanged only if it lies within 0 to 255.
    put_i32(p, c.score);
    put_i32(p + 4, c.score_diff);
    put_i32(p + 8, c.kills_good);
    put_i32(p + 12, c.kills_bad);
    put_i32(p + 16, c.kills_thug);
    put_i32(p + 20, c.kills_hvt);
    put_u8(p + 24, static_cast<unsigned>(c.b_charge));
    put_u8(p + 25, static_cast<unsigned>(c.t_charge));
    put_u64(p + 26, c.world);
    put_u64(p + 34, c.trace);
}

ReplayCheckpoint replay_checkpoint_decode(const unsigned char *p)
{
    ReplayCheckpoint c{};
    c.score = get_i32(p);
    c.score_diff = get_i32(p + 4);
    c.kills_good = get_i32(p + 8);
    c.kills_bad = get_i32(p + 12);
    c.kills_thug = get_i32(p + 16);
    c.kills_hvt = get_i32(p + 20);
    c.b_charge = p[24];
    c.t_charge = p[25];
    c.world = get_u64(p + 26);
    c.trace = get_u64(p + 34);
    return c;
}

unsigned long long replay_checkpoint_hash(const ReplayCheckpoint &c)
{
    // Hashes the encoded bytes and not the struct, whose padding and byte order vary between
    // machines.
    unsigned char bytes[checkpoint_size];
    replay_checkpoint_encode(c, bytes);
    return fnv_bytes(fnv_start, bytes, checkpoint_size);
}

// ---------------------------------------------------------------- the writer

void replay_write_start(ReplayWriter &w, unsigned char *out, ReplayCheckpoint *checkpoints, const ReplayCarry &carry,
                        const char *game_version)
{
    // Resets the writer and fills in what is known at the start. The claims, sizes and checksum
    // are written by replay_write_finish, so until then the buffer is not a readable replay.
    w = ReplayWriter{};
    w.out = out;
    w.checkpoints = checkpoints;
    w.previous = before_first(carry);
    std::memset(out, 0, header_size);
    std::memcpy(out, magic, sizeof magic);
    put_u16(out + at_version, replay_format_version);
    put_u16(out + at_header_size, header_size);
    // At most 15 characters and a zero are written; the bytes after it stay zero from the memset,
    // as read_game_version requires.
    std::snprintf(reinterpret_cast<char *>(out + at_game_version), replay_version_size, "%s", game_version);
    put_i32(out + at_score_derps, carry.score_derps);
    put_i32(out + at_b_ticks, carry.b_ticks);
    put_i32(out + at_t_ticks, carry.t_ticks);
    put_f32(out + at_cam_velocity, carry.cam_velocity.x);
    put_f32(out + at_cam_velocity + 4, carry.cam_velocity.y);
    put_i32(out + at_high_score, carry.high_score);
    std::memcpy(out + at_high_init, carry.high_init, 3);
    put_u8(out + at_tutorial_seen, carry.tutorial_seen != 0);
    for (int i = 0; i < 4; i++) put_f32(out + at_t_angle + 4 * i, carry.t_angle[i]);
    put_u32(out + at_random_state, carry.random_state);
    // Unknown bits are dropped here because carry_ok refuses a header that holds any.
    put_u64(out + at_keys_down, carry.keys_down & known_keys);
    put_u8(out + at_buttons_down, carry.buttons_down & 3u);
}

bool replay_write_frame(ReplayWriter &w, const InputFrame &frame)
{
    if (w.full) return false;
    // Tested before writing, so that a whole record always fits. The comparison lets in 216001
    // inputs: 216000 frames and the one polled after the last. Once full is set, later frames and
    // checkpoints are refused and finishing returns 0.
    if (w.frames > replay_max_frames || w.stream_size + longest_record > stream_room) {
        w.full = true;
        return false;
    }
    InputFrame f = frame;
    // Reduced to what the format can hold before it is compared, so an unknown key cannot break up
    // a run.
    f.keys_down &= known_keys;
    f.keys_pressed &= known_keys;
    f.buttons_down &= 3u;
    f.buttons_pressed &= 3u;
    if (!f.panning) f.pan = ReplayVec2{0, 0};
    if (alike(f, w.previous)) {
        w.run++;
    } else {
        flush_run(w);
        put_frame(w, f);
    }
    // Remembers the cleaned frame, which is what the reader will have decoded at this point, and
    // not the caller's.
    w.previous = f;
    w.previous.wheel = 0;
    w.frames++;
    return true;
}

void replay_write_checkpoint(ReplayWriter &w, const ReplayCheckpoint &c)
{
    // Beyond the limit a checkpoint is dropped silently; replay_write_finish then compares the
    // count with the claimed frames.
    if (w.full || w.checkpoint_count >= max_checkpoints) return;
    w.checkpoints[w.checkpoint_count++] = c;
}

// The counts must agree with the claims: 600 frames need 601 inputs and 10 checkpoints. With a
// stream of S bytes the file is then 144 + S + 420 bytes long.
long replay_write_finish(ReplayWriter &w, const ReplayClaims &claims)
{
    // The input of every frame run, and the one polled after the last.
    if (w.full || w.frames != claims.frames + 1 || w.checkpoint_count != claims.frames / replay_checkpoint_frames)
        return 0;
    // Alike frames at the end are still only counted. They must be written before the stream's
    // size is stored and the checkpoints are placed behind it.
    flush_run(w);
    unsigned char *out = w.out;
    put_u8(out + at_whole, claims.whole);
    put_u8(out + at_record_written, claims.record_written);
    // Without a record the seven bytes keep the zeros from the start, and carry_ok refuses
    // anything else there.
    if (claims.record_written) std::memcpy(out + at_record, claims.record, 7);
    put_u32(out + at_frames, static_cast<unsigned long>(claims.frames));
    put_i32(out + at_score, claims.score);
    put_i32(out + at_kills, claims.kills_good);
    put_i32(out + at_kills + 4, claims.kills_bad);
    put_i32(out + at_kills + 8, claims.kills_thug);
    put_i32(out + at_kills + 12, claims.kills_hvt);
    put_u32(out + at_lines, static_cast<unsigned long>(claims.lines));
    put_u64(out + at_lines_hash, claims.lines_hash);
    put_u32(out + header_size, static_cast<unsigned long>(w.stream_size));
    long n = at_stream + w.stream_size;
    put_u32(out + n, static_cast<unsigned long>(w.checkpoint_count));
    n += 4;
    for (long i = 0; i < w.checkpoint_count; i++, n += checkpoint_size)
        replay_checkpoint_encode(w.checkpoints[i], out + n);
    // Comes last because it covers every byte before it, the header's late fields included.
    put_u32(out + n, crc32_bytes(out, n));
    return n + 4;
}

// ---------------------------------------------------------------- the reader

namespace {

// The file's layout, from its magic to its checksum: where the stream and the
// checkpoints lie, and that nothing is left over.
bool open_layout(ReplayReader &r, const unsigned char *bytes, long size, char *why, int why_size)
{
    // The reader keeps a pointer to the caller's bytes and copies neither stream nor checkpoints,
    // so the buffer must outlive it.
    r = ReplayReader{};
    r.bytes = bytes;
    r.size = size;
    if (size < static_cast<long>(sizeof magic) || std::memcmp(bytes, magic, sizeof magic) != 0)
        return fail(why, why_size, "not a Vextorm replay (it does not start as one)");
    // The version is read before the other sizes are judged, so a replay of another format gets
    // the version message and not one about its layout.
    if (size < at_version + 2) return fail(why, why_size, "truncated: it ends inside its header");
    const unsigned version = get_u16(bytes + at_version);
    if (version != replay_format_version) {
        std::snprintf(why, why_size, "replay format version %u; this vextorm reads version %d", version,
                      replay_format_version);
        return false;
    }
    if (size > replay_max_bytes) {
        std::snprintf(why, why_size, "too large: %ld bytes, where a replay holds at most %ld", size, replay_max_bytes);
        return false;
    }
    // Ensures that the subtraction below cannot go negative and that the fixed fields may be read.
    if (size < frame_bytes) return fail(why, why_size, "truncated: it ends inside its header");
    if (get_u16(bytes + at_header_size) != header_size) return fail(why, why_size, "malformed header");
    // Compared as read, unsigned, before any becomes a long (32 bits in the browser).
    const unsigned long raw_stream = get_u32(bytes + header_size);
    if (raw_stream > static_cast<unsigned long>(size - frame_bytes))
        return fail(why, why_size, "truncated: it ends inside its input");
    const long stream_size = static_cast<long>(raw_stream);
    const unsigned long raw_count = get_u32(bytes + at_stream + stream_size);
    // The count is capped at 3600 first, so the product is at most 151200 and cannot overflow a
    // 32-bit long.
    if (raw_count > static_cast<unsigned long>(max_checkpoints) ||
        frame_bytes + stream_size + static_cast<long>(raw_count) * checkpoint_size > size)
        return fail(why, why_size, "truncated: it ends inside its checkpoints");
    const long count = static_cast<long>(raw_count);
    if (frame_bytes + stream_size + count * checkpoint_size < size) {
        std::snprintf(why, why_size, "%ld bytes after the end of the replay",
                      size - (frame_bytes + stream_size + count * checkpoint_size));
        return false;
    }
    // The last four bytes hold the checksum of all the others. The test waits until the layout is
    // known to fill the file exactly.
    if (crc32_bytes(bytes, size - 4) != get_u32(bytes + size - 4))
        return fail(why, why_size, "damaged: its checksum does not match its bytes");
    // Set only after every check above has passed; until then the reader holds zeros in these
    // fields.
    r.checkpoint_count = count;
    r.stream_start = at_stream;
    r.stream_end = at_stream + stream_size;
    return true;
}

// The game version that made it: only printable characters, padded with zeros.
bool read_game_version(ReplayReader &r, char *why, int why_size)
{
    const unsigned char *v = r.bytes + at_game_version;
    bool ended = false;
    for (int i = 0; i < replay_version_size; i++) {
        // After the first zero only zeros may follow, and there must be at least one, so the
        // copied name is always terminated for strcmp and %s.
        if (v[i] == 0) ended = true;
        else if (ended || v[i] < 0x20 || v[i] > 0x7E) return fail(why, why_size, "malformed header (its game version)");
        r.game_version[i] = static_cast<char>(v[i]);
    }
    if (!ended) return fail(why, why_size, "malformed header (its game version)");
    return true;
}

// What the round carried in, and what it claims came of it: read, then checked.
void read_carry_and_claims(ReplayReader &r)
{
    // Only decodes; carry_ok and claims_ok judge the values afterwards. The offsets need no checks
    // because open_layout has already made sure the header is complete.
    const unsigned char *bytes = r.bytes;
    ReplayCarry &c = r.carry;
    c.score_derps = get_i32(bytes + at_score_derps);
    c.b_ticks = get_i32(bytes + at_b_ticks);
    c.t_ticks = get_i32(bytes + at_t_ticks);
    c.cam_velocity = ReplayVec2{get_f32(bytes + at_cam_velocity), get_f32(bytes + at_cam_velocity + 4)};
    c.high_score = get_i32(bytes + at_high_score);
    std::memcpy(c.high_init, bytes + at_high_init, 3);
    c.tutorial_seen = bytes[at_tutorial_seen];
    for (int i = 0; i < 4; i++) c.t_angle[i] = get_f32(bytes + at_t_angle + 4 * i);
    c.random_state = static_cast<unsigned int>(get_u32(bytes + at_random_state));
    c.keys_down = get_u64(bytes + at_keys_down);
    c.buttons_down = bytes[at_buttons_down];
    ReplayClaims &k = r.claims;
    const unsigned long raw_frames = get_u32(bytes + at_frames);
    // A count over the limit becomes -1, which claims_ok refuses as below 1. Narrowing it directly
    // could turn a huge number into a plausible one where long has 32 bits.
    k.frames = raw_frames > static_cast<unsigned long>(replay_max_frames) ? -1 : static_cast<long>(raw_frames);
    // Any other value than 1 reads as false here; carry_ok looks at the raw byte and refuses those
    // above 1.
    k.whole = bytes[at_whole] == 1;
    k.record_written = bytes[at_record_written] == 1;
    std::memcpy(k.record, bytes + at_record, 7);
    k.score = get_i32(bytes + at_score);
    k.kills_good = get_i32(bytes + at_kills);
    k.kills_bad = get_i32(bytes + at_kills + 4);
    k.kills_thug = get_i32(bytes + at_kills + 8);
    k.kills_hvt = get_i32(bytes + at_kills + 12);
    k.lines = get_u32(bytes + at_lines);
    k.lines_hash = get_u64(bytes + at_lines_hash);
}

// "carried b_ticks 61 out of range (0 to 60)" and the like; false.
bool out_of_carried_range(char *why, int why_size, const char *field, double v, const char *range)
{
    std::snprintf(why, why_size, "carried %s %.10g out of range (%s)", field, v, range);
    return false;
}

bool carry_ok(const ReplayReader &r, char *why, int why_size)
{
    const ReplayCarry &c = r.carry;
    const ReplayClaims &k = r.claims;
    const unsigned char *bytes = r.bytes;
    if (c.keys_down & ~known_keys) return fail(why, why_size, "unknown key held before the reset");
    // A record's bytes must be zero when none is claimed, so no unclaimed data can hide in the
    // header.
    bool record_clear = true;
    for (int i = 0; i < 7; i++) record_clear = record_clear && k.record[i] == 0;
    if (c.tutorial_seen > 1 || c.buttons_down > 3 || bytes[at_whole] > 1 || bytes[at_record_written] > 1 ||
        get_u16(bytes + at_reserved) != 0 || (!k.record_written && !record_clear))
        return fail(why, why_size, "malformed header");
    // What play leaves behind at a round reset, and nothing else.
    if (c.score_derps < 0) return out_of_carried_range(why, why_size, "score_derps", c.score_derps, "0 or more");
    if (c.b_ticks < 0 || c.b_ticks > replay_b_ticks_most)
        return out_of_carried_range(why, why_size, "b_ticks", c.b_ticks, "0 to 60");
    if (c.t_ticks < 0 || c.t_ticks > replay_t_ticks_most)
        return out_of_carried_range(why, why_size, "t_ticks", c.t_ticks, "0 to 300");
    const float speed = static_cast<float>(replay_cam_speed_most);
    if (!whole_within(c.cam_velocity.x, speed))
        return out_of_carried_range(why, why_size, "cam_velocity x", c.cam_velocity.x, "a whole number from -7 to 7");
    if (!whole_within(c.cam_velocity.y, speed))
        return out_of_carried_range(why, why_size, "cam_velocity y", c.cam_velocity.y, "a whole number from -7 to 7");
    const char *const angle_names[4] = {"t_angle[0]", "t_angle[1]", "t_angle[2]", "t_angle[3]"};
    // Asks for "not inside" instead of "outside": NaN fails both comparisons and is refused as
    // well.
    for (int i = 0; i < 4; i++)
        if (!(c.t_angle[i] >= 0 && c.t_angle[i] < 360))
            return out_of_carried_range(why, why_size, angle_names[i], c.t_angle[i], "0 up to 360");
    return true;
}

bool claims_ok(const ReplayReader &r, char *why, int why_size)
{
    const ReplayClaims &k = r.claims;
    // Covers both ends, since a count that was too large arrives as -1. The message reads the
    // header again to show the number really stored.
    if (k.frames < 1) {
        std::snprintf(why, why_size, "%lu frames, where a replay holds 1 to %ld", get_u32(r.bytes + at_frames),
                      replay_max_frames);
        return false;
    }
    // Whole groups of 60 only: 650 frames have 10 checkpoints, and 59 have none.
    if (r.checkpoint_count != k.frames / replay_checkpoint_frames) {
        std::snprintf(why, why_size, "%ld checkpoints, where %ld frames have %ld", r.checkpoint_count, k.frames,
                      k.frames / replay_checkpoint_frames);
        return false;
    }
    return true;
}

// Every frame's input, and the one polled after the last, once before any is played.
bool stream_ok(ReplayReader &r, char *why, int why_size)
{
    // A trial run through the same decoder that playback uses, so a replay that passes cannot fail
    // halfway through a round. No run is left pending at the end, because decode_frame limits its
    // length to the frames that remain.
    replay_rewind(r);
    while (r.frame < r.claims.frames + 1)
        if (!decode_frame(r, why, why_size)) return false;
    if (r.at != r.stream_end) {
        std::snprintf(why, why_size, "%ld bytes of input after its last frame", r.stream_end - r.at);
        return false;
    }
    // Puts the cursor back, so the first replay_next_frame returns frame 1.
    replay_rewind(r);
    return true;
}

}  // namespace

bool replay_open(ReplayReader &r, const unsigned char *bytes, long size, const char *game_version, char *why,
                 int why_size)
{
    // The layout goes first: it sets r.bytes and shows that the header is there for the later
    // steps to read.
    if (!open_layout(r, bytes, size, why, why_size) || !read_game_version(r, why, why_size)) return false;
    if (std::strcmp(r.game_version, game_version) != 0) {
        std::snprintf(why, why_size, "made by vextorm %s; this is vextorm %s, which replays its own rounds only",
                      r.game_version, game_version);
        return false;
    }
    read_carry_and_claims(r);
    // The order matters: stream_ok starts from the carried keys and buttons and loops up to the
    // claimed frame count, so both must have passed first.
    return carry_ok(r, why, why_size) && claims_ok(r, why, why_size) && stream_ok(r, why, why_size);
}

bool replay_open_header(ReplayReader &r, const unsigned char *bytes, long size, char *why, int why_size)
{
    if (!open_layout(r, bytes, size, why, why_size) || !read_game_version(r, why, why_size)) return false;
    read_carry_and_claims(r);
    return carry_ok(r, why, why_size) && claims_ok(r, why, why_size);
}

void replay_rewind(ReplayReader &r)
{
    // Needs stream_start and the carried state, which the opening functions fill in.
    r.at = r.stream_start;
    r.frame = 0;
    r.run = 0;
    r.current = before_first(r.carry);
}

bool replay_next_frame(ReplayReader &r, InputFrame *frame)
{
    // Gives one frame more than claims.frames: the last is the input polled after the final frame.
    // On false, *frame is left as it was.
    if (r.frame >= r.claims.frames + 1 || !decode_frame(r, nullptr, 0)) return false;
    *frame = r.current;
    return true;
}

ReplayCheckpoint replay_checkpoint_at(const ReplayReader &r, long index)
{
    if (index < 0 || index >= r.checkpoint_count) return ReplayCheckpoint{};
    // Skips the four-byte count that follows the stream. Index 0 is the checkpoint after frame 60,
    // index 1 the one after frame 120; an index out of range gives one of all zeros.
    return replay_checkpoint_decode(r.bytes + r.stream_end + 4 + index * checkpoint_size);
}
