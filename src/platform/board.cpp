// The board's client (docs/board-protocol.md): the token and the name, tickets,
// marks, replays and the outbox, over the transport of net.h. Each kind of
// request has one slot and its own fixed buffers; answers are read once a frame
// by board_poll, and whatever a board answers is checked before any of it is
// used: a ticket's id and a submission's go into paths, so they are held to
// their few characters.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/board.h"
#include "platform/net.h"
#include "platform/sys.h"

namespace {

// Deadlines, milliseconds: a replay of a megabyte may take a while on a slow line.
constexpr int small_deadline = 5000;
constexpr int replay_deadline = 30000;
constexpr long long submission_every = 1500;        // how often a pending submission is asked after
constexpr long long submission_patience = 600000;   // and for how long
// Half an hour short of board_ticket_open_seconds: 90 minutes is 5400000 ms against the 7200000 a
// ticket stays open, so a round begun on the oldest ticket still handed out has some 30 minutes to
// finish.
constexpr long long ticket_freshness = 90LL * 60 * 1000;  // a ticket older than this may close mid-round

// The kinds index slot and path. A new kind needs its own -1 in slot's initializer, since an entry
// left out would be 0, which reads as a request under way.
enum Kind { k_ticket, k_mark, k_replay, k_outbox, k_submission, k_count };

// The switch for the whole client: board_start sets it once the network and the token are there,
// and until then the game's other calls do nothing or answer false.
bool named = false;
char token[board_ticket_size + 1];
char name[4] = "   ";
// While false, store_token writes nothing, so a file that read_token found unusable is not
// replaced.
bool token_kept = false;  // the token has a file of its own

// What net_request returned for each kind's request, held until net_release; below 0 the kind is
// free to start another.
int slot[k_count] = {-1, -1, -1, -1, -1};
char path[k_count][128];

char ticket_body[64];
bool ticket_ready = false;
BoardTicket ready;
// Counted from when the answer was read, on net_now_ms's clock.
long long ready_at = 0;
bool ticket_failing = false;  // said once a run of failures

// Marks wait here while the one before is on its way, so a slow board loses none.
struct Mark {
    // Each mark carries its own ticket, as marks of the last round may still be queued when the
    // next one starts on another.
    char ticket[board_ticket_size + 1];
    long frame;
    unsigned long long hash;
};
constexpr int max_marks = 8;
// The oldest mark is at index 0; send_next_mark takes it from there and moves the others down.
Mark marks[max_marks];
int mark_count = 0;
char mark_body[96];

// A replay on its way: this round's, and one of the outbox.
struct Upload {
    unsigned char bytes[board_replay_max];
    long size = 0;
    char ticket[board_ticket_size + 1];
    char name_header[40];
    // Decides what an answer does: with a copy in the outbox a final answer removes the file, and
    // a failure leaves it there to be sent again.
    bool in_outbox = false;
};
// Two buffers, so this round's replay can start while one from the outbox is still on its way.
Upload this_round, from_outbox;

// Up to 64 characters of id_chars and the end; with the 16 of "/v1/submissions/" that stays well
// inside a path's 128.
char submission[65];
bool tracking = false;
bool tracked_from_outbox = false;
long long next_ask = 0, give_up_at = 0;

// Outbox files the board has answered for, removed between frames.
constexpr int max_removals = 8;
char removals[max_removals][board_ticket_size + 1];
int removal_count = 0;

char last[48] = "";

// ---------------------------------------------------------------- JSON

const char *skip_space(const char *p, const char *end)
{
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')) p++;
    return p;
}

// Past the one value at p; nullptr when there is none well formed.
const char *skip_value(const char *p, const char *end, int depth)
{
    // The depth bounds the recursion, as the text comes from the network: a value at depth 17 is
    // refused however well formed it is.
    if (p >= end || depth > 16) return nullptr;
    if (*p == '"') {
        for (p++; p < end; p++) {
            // The byte after a backslash is passed over whatever it is, so an escaped quote does
            // not end the string. Nothing is decoded.
            if (*p == '\\') {
                if (++p >= end) return nullptr;
            } else if (*p == '"') {
                // The result is one past the closing quote, which board_json_member counts on when
                // it takes the quotes off.
                return p + 1;
            } else if (static_cast<unsigned char>(*p) < 0x20) {
                // JSON allows no raw control characters in a string. The cast matters where char
                // is signed: the bytes of UTF-8 above 0x7F would be negative and fall under 0x20.
                return nullptr;
            }
        }
        return nullptr;
    }
    if (*p == '{' || *p == '[') {
        const char close = *p == '{' ? '}' : ']';
        p = skip_space(p + 1, end);
        // The empty object or array has to end here, since the loop below wants a value first. For
        // the same reason a comma before the closing bracket is refused.
        if (p < end && *p == close) return p + 1;
        for (;;) {
            if (close == '}') {
                if (p >= end || *p != '"') return nullptr;
                p = skip_value(p, end, depth + 1);
                if (p == nullptr) return nullptr;
                p = skip_space(p, end);
                if (p >= end || *p != ':') return nullptr;
                p = skip_space(p + 1, end);
            }
            p = skip_value(p, end, depth + 1);
            if (p == nullptr) return nullptr;
            p = skip_space(p, end);
            if (p >= end) return nullptr;
            if (*p == close) return p + 1;
            if (*p != ',') return nullptr;
            p = skip_space(p + 1, end);
        }
    }
    // Numbers, true, false and null are taken as one run of their characters without a look at
    // their grammar; whole_number and member_numbers judge the text when they read it.
    const char *start = p;
    while (p < end && ((*p >= '0' && *p <= '9') || (*p >= 'a' && *p <= 'z') || *p == '-' || *p == '+' || *p == '.' ||
                       *p == 'E'))
        p++;
    return p > start ? p : nullptr;
}

// A whole number from 0 to max, written in plain digits.
bool whole_number(const char *v, long n, unsigned long long max, unsigned long long *out)
{
    // The largest 64-bit number has 20 digits, so a longer text is refused unread.
    if (n < 1 || n > 20) return false;
    unsigned long long x = 0;
    for (long i = 0; i < n; i++) {
        if (v[i] < '0' || v[i] > '9') return false;
        const unsigned d = static_cast<unsigned>(v[i] - '0');
        // Tested before the step, so that x cannot wrap. With the seed's max of 4294967295 and x
        // at 429496729, a last digit 5 gives (max - 5) / 10 = 429496729 and passes; a 6 gives
        // 429496728 and is refused.
        if (x > (max - d) / 10) return false;
        x = x * 10 + d;
    }
    *out = x;
    return true;
}

// On false, out keeps what the caller put there, as whole_number writes it after the last digit
// has passed.
bool member_number(const char *text, long size, const char *key, unsigned long long max, unsigned long long *out)
{
    const char *v;
    long n;
    return board_json_member(text, size, key, &v, &n) && whole_number(v, n, max, out);
}

// A string member of 1..cap-1 characters all of allowed, copied with its end.
bool member_word(const char *text, long size, const char *key, const char *allowed, char *out, int cap)
{
    const char *v;
    long n;
    // board_json_member gives a string without its quotes, so the byte before the value is what
    // tells "12" from a bare 12. That byte is inside text, since a value comes after at least the
    // opening brace. n >= cap is refused to leave room for the end.
    if (!board_json_member(text, size, key, &v, &n) || n < 1 || n >= cap || v[-1] != '"') return false;
    // A zero byte has its own test because strchr would find it as the end of allowed. No set used
    // here holds a backslash, so a string with escapes fails and the raw bytes can be copied as
    // they are.
    for (long i = 0; i < n; i++)
        if (v[i] == '\0' || std::strchr(allowed, v[i]) == nullptr) return false;
    std::memcpy(out, v, static_cast<size_t>(n));
    out[n] = '\0';
    return true;
}

// An array of exactly count numbers that read as want.
bool member_numbers(const char *text, long size, const char *key, const float *want, int count)
{
    const char *v;
    long n;
    if (!board_json_member(text, size, key, &v, &n) || v[0] != '[') return false;
    const char *p = v + 1, *end = v + n;
    for (int i = 0; i < count; i++) {
        p = skip_space(p, end);
        const char *after = skip_value(p, end, 0);
        // At most 24 characters, which leaves digits room for its end.
        if (after == nullptr || after - p > 24) return false;
        char digits[32];
        // strtod needs a terminated string, and the answer's text goes straight on with a comma or
        // a bracket.
        std::memcpy(digits, p, static_cast<size_t>(after - p));
        digits[after - p] = '\0';
        char *stop = nullptr;
        const double x = std::strtod(digits, &stop);
        // The whole text must be used up, so "90x" fails, while 90, 90.0 and 9e1 all read as 90.
        // Comparing with != is exact here: the numbers wanted are small whole ones, which float
        // and double both hold without rounding.
        if (stop != digits + (after - p) || x != want[i]) return false;
        p = skip_space(after, end);
        // This fixes the array's length. With count 2, "[0]" fails at the first number, where a
        // comma is due, and "[0,0,0]" at the second, where the bracket is.
        if (p >= end || *p != (i + 1 == count ? ']' : ',')) return false;
        p++;
    }
    return true;
}

// Both the set a ticket's id is checked against and make_token's table from a value of 0 to 15 to
// its digit, so the order counts.
const char lower_hex[] = "0123456789abcdef";
const char id_chars[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-_";

// The word an error answer gives, or what stands for it.
const char *error_word(const char *text, long size, int status)
{
    // One buffer for all calls: the word holds until the next call, so print it before asking for
    // another. An error word over 23 characters is passed over for the status number.
    static char word[24];
    if (member_word(text, size, "error", "abcdefghijklmnopqrstuvwxyz_", word, sizeof word)) return word;
    std::snprintf(word, sizeof word, "status %d", status);
    return word;
}

// ---------------------------------------------------------------- the token

void set_last(const char *text) { std::snprintf(last, sizeof last, "%s", text); }

// Reads three characters at most and needs no terminator. A shorter string fails at its zero byte,
// before anything past its end is read.
bool valid_name(const char *n)
{
    for (int i = 0; i < 3; i++)
        if (!((n[i] >= 'A' && n[i] <= 'Z') || (n[i] >= '0' && n[i] <= '9') || n[i] == ' ')) return false;
    return true;
}

void store_token()
{
    if (!token_kept) return;
    // 32 digits, a newline, the name's 3 and a newline make the 37 bytes written; the 38th is
    // snprintf's end, which stays out of the file.
    char bytes[board_ticket_size + 6];
    std::snprintf(bytes, sizeof bytes, "%s\n%.3s\n", token, name);
    if (!board_token_write(bytes, board_ticket_size + 5))
        std::fputs("vextorm: board: the token's file could not be written; this run's token is not kept\n", stderr);
}

// Each random byte gives two digits, high half first: 0xA7 becomes 'a' and '7', and 16 bytes fill
// the 32 digits.
bool make_token()
{
    unsigned char random[board_ticket_size / 2];
    if (!board_random(random, sizeof random)) return false;
    for (int i = 0; i < board_ticket_size / 2; i++) {
        token[2 * i] = lower_hex[random[i] >> 4];
        token[2 * i + 1] = lower_hex[random[i] & 15];
    }
    token[board_ticket_size] = '\0';
    return true;
}

// The token's file: the token on its first line, the name on its second.
bool read_token()
{
    char bytes[64];
    int size = 0;
    const TokenFile got = board_token_read(bytes, sizeof bytes - 1, &size);
    if (got == TokenFile::unusable) {
        std::fputs("vextorm: board: the token's file is not a plain file that can be read (a link?); "
                   "it is left alone, and this run's token is not kept\n",
                   stderr);
        token_kept = false;
        return make_token();
    }
    token_kept = true;
    if (got == TokenFile::read) {
        bool ok = size >= board_ticket_size + 1 && bytes[board_ticket_size] == '\n';
        for (int i = 0; ok && i < board_ticket_size; i++) ok = std::strchr(lower_hex, bytes[i]) != nullptr && bytes[i];
        const bool has_name = size == board_ticket_size + 5 && bytes[board_ticket_size + 4] == '\n' &&
                              valid_name(bytes + board_ticket_size + 1);
        // Two sizes pass: 33 bytes for a token alone, which leaves the name as it was, and 37 with
        // a name. A bad name spoils the file as a bad digit does.
        ok = ok && (size == board_ticket_size + 1 || has_name);
        if (ok) {
            std::memcpy(token, bytes, board_ticket_size);
            token[board_ticket_size] = '\0';
            if (has_name) std::memcpy(name, bytes + board_ticket_size + 1, 3);
            return true;
        }
        std::fputs("vextorm: board: the token's file is damaged; a new token takes its place\n", stderr);
    }
    // Reached with no file and with a damaged one. If the write fails the result is still true, as
    // the token in memory serves this run.
    if (!make_token()) return false;
    store_token();
    return true;
}

// ---------------------------------------------------------------- requests

void start_ticket()
{
    std::snprintf(ticket_body, sizeof ticket_body, "{\"version\": \"%s\"}", game_version());
    slot[k_ticket] = net_request("POST", "/v1/tickets", token, nullptr, reinterpret_cast<unsigned char *>(ticket_body),
                                 static_cast<long>(std::strlen(ticket_body)), "application/json", small_deadline);
}

// The caller has filled u's ticket, bytes and size, and the kind's slot must be free, since its
// number is overwritten here.
void start_upload(Kind kind, Upload &u)
{
    std::snprintf(path[kind], sizeof path[kind], "/v1/tickets/%s/replay", u.ticket);
    // HTTP trims a header's spaces, so the protocol writes a space as '_'.
    char shown[4];
    // "A B" goes out as "A_B", and a name never entered as "___".
    for (int i = 0; i < 3; i++) shown[i] = name[i] == ' ' ? '_' : name[i];
    shown[3] = '\0';
    std::snprintf(u.name_header, sizeof u.name_header, "X-Vextorm-Name: %s", shown);
    slot[kind] = net_request("PUT", path[kind], token, u.name_header, u.bytes, u.size, "application/octet-stream",
                             replay_deadline);
}

void remove_later(const char *ticket)
{
    // The id is copied with its end, as the Upload it comes from is used again. With the list full
    // it is left out, and its file stays in the outbox.
    if (removal_count < max_removals) std::memcpy(removals[removal_count++], ticket, board_ticket_size + 1);
}

// Checks everything into a local ticket first, so a bad answer leaves ready and ready_at
// untouched. ok runs through every test, and the first to fail stops those after it.
void ticket_answered(int status, const char *a, long n)
{
    BoardTicket t{};
    unsigned long long seed = 0, zero = 1;
    // The buffer holds 32 characters and an end, so member_word refuses a longer id and strlen a
    // shorter one.
    bool ok = status == 201 && member_word(a, n, "ticket", lower_hex, t.id, sizeof t.id) &&
              std::strlen(t.id) == board_ticket_size && member_number(a, n, "seed", 0xFFFFFFFFull, &seed);
    // The carried state is the protocol's; a ticket with any other is no ticket of ours.
    const char *carry;
    long carry_size;
    // carry points into the same answer and is searched below as an object of its own. It and its
    // size are set only when this succeeds, so each later use has to stay behind ok.
    ok = ok && board_json_member(a, n, "carry", &carry, &carry_size) && carry[0] == '{';
    static const float zeros[2] = {0, 0};
    static const float angles[4] = {0, 90, 180, 270};
    for (const char *key : {"score_derps", "b_ticks", "t_ticks"})
        ok = ok && member_number(carry, carry_size, key, 0, &zero) && zero == 0;
    ok = ok && member_numbers(carry, carry_size, "cam_velocity", zeros, 2) &&
         member_numbers(carry, carry_size, "t_angle", angles, 4);
    if (!ok) {
        // Said once: later failures are silent until a ticket comes and clears ticket_failing.
        if (!ticket_failing)
            std::fprintf(stderr, "vextorm: board: no ticket (%s)\n",
                         status == 201 ? "an answer that is no ticket" : error_word(a, n, status));
        ticket_failing = true;
        return;
    }
    t.seed = static_cast<unsigned int>(seed);
    ready = t;
    ready_at = net_now_ms();
    ticket_ready = true;
    ticket_failing = false;
}

// Three ways out: a 202 with an id was taken, most other 4xx are final, and the rest may be tried
// again. board_poll frees the slot after this returns, so net_failure can still ask about the
// request.
void upload_answered(Kind kind, Upload &u, bool answered, int status, const char *a, long n)
{
    const bool mine = kind == k_replay;
    char id[sizeof submission];
    // A 202 without a usable id is not taken as sent: it goes on to the end, where the file stays
    // in the outbox.
    if (answered && status == 202 && member_word(a, n, "submission", id_chars, id, sizeof id)) {
        if (u.in_outbox) remove_later(u.ticket);
        // The board's cheap checks may refuse it at once.
        char state[12], reason[16] = "";
        if (member_word(a, n, "state", "abcdefghijklmnopqrstuvwxyz", state, sizeof state) &&
            std::strcmp(state, "refused") == 0) {
            member_word(a, n, "reason", "abcdefghijklmnopqrstuvwxyz_", reason, sizeof reason);
            std::fprintf(stderr, "vextorm: board: %s replay was refused (%s)\n", mine ? "this round's" : "an outbox",
                         reason[0] ? reason : "no reason given");
            if (mine) set_last("LAST: REFUSED");
            return;
        }
        // One submission is followed at a time. This round's takes the place of whatever was
        // followed; one from the outbox is followed only when nothing else is.
        if (mine || !tracking) {
            std::memcpy(submission, id, sizeof id);
            tracking = true;
            tracked_from_outbox = !mine;
            // Due at once: board_poll reaches its own test after the answers, so the first
            // question can go out in the same frame.
            next_ask = net_now_ms();
            give_up_at = next_ask + submission_patience;
            set_last("LAST: SENT, NOT YET CHECKED");
        }
        if (!mine) std::fputs("vextorm: board: a replay from the outbox was sent\n", stderr);
        return;
    }
    // The board will never take these bytes: they stay an ordinary local replay.
    if (answered && status >= 400 && status < 500 && status != 408 && status != 429) {
        if (u.in_outbox) remove_later(u.ticket);
        std::fprintf(stderr, "vextorm: board: %s replay was refused (%s)\n", mine ? "this round's" : "an outbox",
                     error_word(a, n, status));
        if (mine) set_last("LAST: REFUSED");
        return;
    }
    const char *why = answered ? error_word(a, n, status) : net_failure(slot[kind]);
    if (u.in_outbox) {
        std::fprintf(stderr, "vextorm: board: %s replay was not sent (%s); it waits in the outbox\n",
                     mine ? "this round's" : "an outbox", why);
        if (mine) set_last("LAST: KEPT, WILL SEND");
    } else if (mine) {
        std::fprintf(stderr, "vextorm: board: this round's replay was not sent (%s), nor kept to send later\n", why);
        set_last("LAST: NOT SENT");
    }
}

void submission_answered(bool answered, int status, const char *a, long n)
{
    char state[12], reason[16] = "";
    unsigned long long score = 0, rank = 0, of = 0;
    // A failed question does not end the wait; the next goes out when next_ask comes. At one per
    // 1500 ms, the 600000 ms of patience allow about 400.
    if (!answered || status != 200 || !member_word(a, n, "state", "abcdefghijklmnopqrstuvwxyz", state, sizeof state)) {
        if (net_now_ms() > give_up_at) tracking = false;
        return;
    }
    const char *whose = tracked_from_outbox ? "a replay from the outbox" : "the round";
    // "verified" without all three numbers does not count as a result: it falls to the last branch
    // and is asked again until the patience runs out.
    if (std::strcmp(state, "verified") == 0 && member_number(a, n, "score", 99999999, &score) &&
        member_number(a, n, "rank", 1ull << 40, &rank) && member_number(a, n, "of", 1ull << 40, &of)) {
        std::fprintf(stderr, "vextorm: board: %s is verified, score %llu: #%llu of %llu\n", whose, score, rank, of);
        // Both numbers are held to 1ull << 40, which has 13 digits, so the text is 37 characters
        // at the most and fits last.
        std::snprintf(last, sizeof last, "LAST: #%llu OF %llu", rank, of);
        tracking = false;
    } else if (std::strcmp(state, "refused") == 0) {
        member_word(a, n, "reason", "abcdefghijklmnopqrstuvwxyz_", reason, sizeof reason);
        std::fprintf(stderr, "vextorm: board: %s was refused (%s)\n", whose, reason[0] ? reason : "no reason given");
        set_last("LAST: REFUSED");
        tracking = false;
    } else if (net_now_ms() > give_up_at) {
        tracking = false;
    }
}

// Setting the count to 0 lets this run again at the exit with nothing left to do.
void remove_answered()
{
    for (int i = 0; i < removal_count; i++) board_outbox_remove(removals[i]);
    removal_count = 0;
}

void send_next_mark()
{
    if (slot[k_mark] >= 0 || mark_count == 0) return;
    // Copied out first, as the memmove below overwrites marks[0].
    const Mark m = marks[0];
    mark_count--;
    std::memmove(marks, marks + 1, sizeof(Mark) * static_cast<size_t>(mark_count));
    std::snprintf(path[k_mark], sizeof path[k_mark], "/v1/tickets/%s/marks", m.ticket);
    // The hash is padded to 16 digits: 0x1f goes out as 000000000000001f.
    std::snprintf(mark_body, sizeof mark_body, "{\"frame\": %ld, \"checkpoint\": \"%016llx\"}", m.frame, m.hash);
    slot[k_mark] = net_request("POST", path[k_mark], token, nullptr, reinterpret_cast<unsigned char *>(mark_body),
                               static_cast<long>(std::strlen(mark_body)), "application/json", small_deadline);
}

void take_outbox()
{
    // from_outbox belongs to the request under way, so nothing may be read into it until that slot
    // is free.
    if (slot[k_outbox] >= 0) return;
    // This round's replay was put in the outbox too before its upload began; without the skip it
    // could be picked here and sent twice.
    const long size = board_outbox_take(from_outbox.ticket, from_outbox.bytes, board_replay_max,
                                        slot[k_replay] >= 0 ? this_round.ticket : nullptr);
    if (size <= 0) return;
    from_outbox.size = size;
    from_outbox.in_outbox = true;
    start_upload(k_outbox, from_outbox);
}

}  // namespace

// ---------------------------------------------------------------- JSON, for the tests too

bool board_json_member(const char *text, long size, const char *key, const char **value, long *value_size)
{
    const char *end = text + size;
    const char *p = skip_space(text, end);
    // The whole text is checked before any member is looked at. The loop below skips at depth 1,
    // as this pass did, so its skip_value calls meet nothing new and need no test for nullptr.
    const char *whole = skip_value(p, end, 0);
    if (p >= end || *p != '{' || whole == nullptr || skip_space(whole, end) != end) return false;
    const size_t key_size = std::strlen(key);
    p = skip_space(p + 1, end);
    // whole - 1 is the closing brace, so an empty object never enters the loop.
    while (p < whole - 1) {
        const char *key_end = skip_value(p, end, 1);
        // The key is compared as raw bytes between its quotes: "seed" takes 6, key_size + 2. A key
        // written with escapes does not match, and of two equal keys the first is the one
        // returned.
        const bool match = static_cast<size_t>(key_end - p) == key_size + 2 && std::memcmp(p + 1, key, key_size) == 0;
        p = skip_space(skip_space(key_end, end) + 1, end);  // past the colon
        const char *after = skip_value(p, end, 1);
        if (match) {
            // For "ab" after - p is 4: the value starts one further on and its size is 2.
            const bool string = *p == '"';
            *value = string ? p + 1 : p;
            *value_size = string ? after - p - 2 : after - p;
            return true;
        }
        p = skip_space(after, end);
        if (*p == ',') p = skip_space(p + 1, end);
    }
    return false;
}

// ---------------------------------------------------------------- the game's calls

bool board_start(const char *url, const char *name_given)
{
    if (url == nullptr || url[0] == '\0') return false;
    if (!net_start(url)) {
        std::fputs("vextorm: board: the network did not start (or this build has none); rounds are local\n", stderr);
        return false;
    }
    if (!read_token()) {
        std::fputs("vextorm: board: no random token could be made; rounds are local\n", stderr);
        return false;
    }
    // The file is written only when the name differs from the one just read.
    if (name_given != nullptr && valid_name(name_given) && std::memcmp(name, name_given, 3) != 0) {
        std::memcpy(name, name_given, 3);
        store_token();
    }
    // Set after the last step that can fail, and before net_poll, so a false return leaves the
    // other calls switched off.
    named = true;
    // The outbox files answered for since the last round's end go at the exit too.
    std::atexit(remove_answered);
    // An outbox replay goes before the new ticket, which could otherwise crowd its
    // ticket out of the two a token holds open. The first request opens the
    // connection, and the first round's reset waits for the ticket.
    take_outbox();
    start_ticket();
    // Under way while the assets load: the name looked up, the connection begun
    // (over HTTPS the authorities parsed, a frame's worth of work), not in a frame.
    net_poll();
    return true;
}

bool board_named() { return named; }

void board_ask_ticket()
{
    if (!named || slot[k_ticket] >= 0) return;
    if (ticket_ready && net_now_ms() - ready_at < ticket_freshness) return;
    // The old ticket is dropped before asking, or board_wait_ticket would see it as ready and not
    // wait.
    ticket_ready = false;
    start_ticket();
}

void board_wait_ticket(int ms)
{
    const long long until = net_now_ms() + ms;
    // A failed request ends the wait early as well, as board_poll then frees the slot.
    while (named && slot[k_ticket] >= 0 && !ticket_ready) {
        const long long left = until - net_now_ms();
        if (left <= 0) return;
        net_wait(static_cast<int>(left < 20 ? left : 20));
        board_poll();
    }
}

bool board_take_ticket(BoardTicket *ticket)
{
    if (!named || !ticket_ready) return false;
    // Cleared before the age is tested: a ticket is handed out once, and one gone stale is
    // dropped, so that the next board_ask_ticket asks anew.
    ticket_ready = false;
    if (net_now_ms() - ready_at >= ticket_freshness) return false;
    *ticket = ready;
    return true;
}

void board_send_mark(const char *ticket, long frame, unsigned long long hash)
{
    // A board this far behind has lost the round's pace anyway: the mark is dropped.
    if (!named || mark_count == max_marks) return;
    // Even with nothing waiting a mark goes through the queue, which keeps the frames in order.
    Mark &m = marks[mark_count++];
    std::memcpy(m.ticket, ticket, sizeof m.ticket);
    m.frame = frame;
    m.hash = hash;
    send_next_mark();
}

void board_send_replay(const char *ticket, const unsigned char *bytes, long size)
{
    if (!named) return;
    // Must come before the memcpy, as this_round.bytes holds board_replay_max and no more.
    if (size > board_replay_max) {
        std::fputs("vextorm: board: this round's replay is larger than a board takes; it stays local\n", stderr);
        set_last("LAST: TOO LONG TO SEND");
        return;
    }
    // A replay still on its way from an earlier round waits in the outbox for the next chance.
    if (slot[k_replay] >= 0) net_release(slot[k_replay]);
    slot[k_replay] = -1;
    std::memcpy(this_round.ticket, ticket, sizeof this_round.ticket);
    std::memcpy(this_round.bytes, bytes, static_cast<size_t>(size));
    this_round.size = size;
    // Kept before the upload starts, so a run that ends halfway still has the replay to send next
    // time.
    this_round.in_outbox = board_outbox_put(ticket, bytes, size);
    if (!this_round.in_outbox) std::fputs("vextorm: board: this round's replay could not be kept in the outbox\n", stderr);
    start_upload(k_replay, this_round);
    // No request started, so board_poll will find no answer to report; the failure is told here,
    // by the same path.
    if (slot[k_replay] < 0) upload_answered(k_replay, this_round, false, 0, nullptr, 0);
}

void board_between_rounds()
{
    if (!named) return;
    // Before take_outbox, which could otherwise pick a replay the board has already answered for
    // and send it again.
    remove_answered();
    take_outbox();
}

void board_set_name(const char (&initials)[3])
{
    if (!named) return;
    char n[3];
    // An entry of 'A' and two unfilled places becomes "A" and two spaces, which valid_name
    // accepts.
    for (int i = 0; i < 3; i++) n[i] = initials[i] == 0 ? ' ' : initials[i];
    if (!valid_name(n) || std::memcmp(n, name, 3) == 0) return;
    std::memcpy(name, n, 3);
    store_token();
}

void board_poll()
{
    if (!named) return;
    net_poll();
    for (int k = 0; k < k_count; k++) {
        if (slot[k] < 0) continue;
        int status = 0;
        const char *a = nullptr;
        long n = 0;
        const NetState s = net_state(slot[k], &status, &a, &n);
        if (s == NetState::running) continue;
        const bool answered = s == NetState::answered;
        if (k == k_ticket) {
            if (answered) {
                ticket_answered(status, a, n);
            } else {
                if (!ticket_failing) std::fprintf(stderr, "vextorm: board: no ticket (%s)\n", net_failure(slot[k]));
                ticket_failing = true;
            }
        } else if (k == k_replay) {
            upload_answered(k_replay, this_round, answered, status, a, n);
        } else if (k == k_outbox) {
            upload_answered(k_outbox, from_outbox, answered, status, a, n);
        } else if (k == k_submission) {
            submission_answered(answered, status, a, n);
        }
        // After the handlers, which still read the answer and the slot. A mark's answer has no
        // handler: good or bad it is let go here, and the mark is not sent again.
        net_release(slot[k]);
        slot[k] = -1;
    }
    if (removal_count > 0 && board_outbox_removes_at_once()) remove_answered();
    send_next_mark();
    // The interval runs from the sending, so after an answer slower than submission_every the next
    // question goes out as soon as the slot is free.
    if (tracking && slot[k_submission] < 0 && net_now_ms() >= next_ask) {
        next_ask = net_now_ms() + submission_every;
        std::snprintf(path[k_submission], sizeof path[k_submission], "/v1/submissions/%s", submission);
        slot[k_submission] = net_request("GET", path[k_submission], token, nullptr, nullptr, 0, nullptr, small_deadline);
    }
}

bool board_asking() { return named && slot[k_ticket] >= 0; }

bool board_sending() { return named && (slot[k_replay] >= 0 || slot[k_outbox] >= 0); }

// The buffer itself, not a copy: later answers rewrite the text behind the pointer.
const char *board_last_answer() { return last; }
