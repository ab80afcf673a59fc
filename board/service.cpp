/*
 * Answers the board's HTTP requests: the JSON API under /v1/, the browser build under /play/ and
 * the embedded pages elsewhere. handle() wraps route(), which picks a method by path and verb and
 * turns exceptions into error responses. A round passes through tickets(), which hands out a seed,
 * then mark() during play, then replay(), which checks the upload against the ticket and its marks
 * and either refuses it or leaves it pending for verification. submission() and board_page()
 * report the outcome. State lives in storage_, apart from a test seed counter guarded by a mutex,
 * and a ticket belongs to whoever presents the token whose hash it carries.
 */
#include "service.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>

#include "embedded.h"
#include "replay_facts.h"
#include "util.h"

using json = nlohmann::json;

namespace board {

namespace {

constexpr int64_t hour_ms = 3600 * 1000;
constexpr int64_t day_ms = 24 * hour_ms;
// The browser's pacing bound and the grace the time rules give.
constexpr double fastest_fps = 63;
// Subtracted from the earliest allowed time, so a report may come up to five seconds ahead of the
// fastest pace.
constexpr int64_t grace_ms = 5000;
constexpr double slow_fps = 45;

// Leaves type as Response sets it by default; the callers that send something other than JSON set
// it themselves.
Response json_response(int status, const json &j)
{
    Response r;
    r.status = status;
    r.body = j.dump();
    return r;
}

// 32 lower-case hex digits after "Bearer ", hashed; empty when there is none.
std::string token_hash_of(const Request &r)
{
    // The lookup uses the lower-case name, so the header map must hold its keys in lower case.
    const auto it = r.headers.find("authorization");
    if (it == r.headers.end() || it->second.rfind("Bearer ", 0) != 0) return "";
    const std::string token = it->second.substr(7);
    // A malformed token gives the same empty result as a missing one, and route() answers both
    // with 401. What goes on from here is the hash, never the token.
    if (!is_lower_hex(token, 32)) return "";
    return sha256_hex(token.data(), token.size());
}

// Exactly three characters, so it must run after name_of() has restored the spaces.
bool valid_name(const std::string &n)
{
    if (n.size() != 3) return false;
    for (char c : n)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ')) return false;
    return true;
}

// HTTP drops the spaces at either end of a header's value, so a name comes as
// written with _ for a space, or trimmed: the places lost at its end are spaces.
std::string name_of(std::string value)
{
    for (char &c : value)
        if (c == '_') c = ' ';
    // Pads at the end only: "A" becomes "A" and two spaces, and "A_B" becomes "A B". Longer values
    // pass through unchanged for valid_name() to reject.
    if (value.size() < 3) value.resize(3, ' ');
    return value;
}

// The earliest a frame may be reported, by the browser's pacing bound.
int64_t earliest_ms(const Ticket &t, long frame) { return t.issued_ms + int64_t(std::ceil(frame * 1000.0 / fastest_fps)) - grace_ms; }

// The float's exact bit pattern, copied with memcpy because reading it through a cast pointer
// would break the aliasing rules. Comparing bits tells -0.0 from 0.0, which == would not.
uint32_t bits(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

// The carried state every board round starts from (docs/board-protocol.md).
bool carry_is_the_boards(const ReplayFacts &f, std::string &which)
{
    // These values must stay equal to the carry object that tickets() sends, or replay() would
    // refuse each round that starts from it.
    static const float angles[4] = {0, 90, 180, 270};
    if (f.score_derps != 0) return which = "score_derps", false;
    if (f.b_ticks != 0) return which = "b_ticks", false;
    if (f.t_ticks != 0) return which = "t_ticks", false;
    if (bits(f.cam_velocity[0]) != 0 || bits(f.cam_velocity[1]) != 0) return which = "cam_velocity", false;
    for (int i = 0; i < 4; i++)
        if (bits(f.t_angle[i]) != bits(angles[i])) return which = "t_angle", false;
    return true;
}

// Splits the comma-joined flags that replay() stores. Empty pieces are skipped, so an empty string
// gives an empty array and "slow,unmarked" gives two entries.
json flags_json(const std::string &csv)
{
    json out = json::array();
    size_t start = 0;
    while (start < csv.size()) {
        size_t end = csv.find(',', start);
        if (end == std::string::npos) end = csv.size();
        if (end > start) out.push_back(csv.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

bool parse_long(const std::string &s, long lo, long hi, long &out)
{
    // Nine digits fit even a 32-bit long, so with the digit check below stol can neither throw nor
    // overflow. A sign is rejected as a non-digit, so negatives never parse.
    if (s.empty() || s.size() > 9) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    out = std::stol(s);
    return out >= lo && out <= hi;
}

const char *type_of(const std::string &name)
{
    static const std::pair<const char *, const char *> types[] = {
        {".html", "text/html; charset=utf-8"}, {".js", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},   {".wasm", "application/wasm"},
        {".data", "application/octet-stream"}, {".png", "image/png"},
        {".json", "application/json"},         {".ico", "image/x-icon"}};
    for (const auto &t : types) {
        const size_t n = std::strlen(t.first);
        // The name must be longer than the extension, so a bare ".png" falls through to the
        // generic type.
        if (name.size() > n && name.compare(name.size() - n, n, t.first) == 0) return t.second;
    }
    return "application/octet-stream";
}

}  // namespace

// The shape shared by the API's errors: a short fixed word for programs and a sentence for people.
Response error_response(int status, const std::string &word, const std::string &detail)
{
    return json_response(status, json{{"error", word}, {"detail", detail}});
}

// Reduces a peer address to its network, which is what the ticket limit counts by. IPv4 keeps 24
// bits and IPv6 keeps 48; a null or unknown family gives "?", so such callers all share one count.
std::string address_prefix(const sockaddr *a)
{
    char text[INET6_ADDRSTRLEN] = "?";
    if (a == nullptr) return "?";
    if (a->sa_family == AF_INET) {
        in_addr v4 = reinterpret_cast<const sockaddr_in *>(a)->sin_addr;
        v4.s_addr &= htonl(0xffffff00u);
        inet_ntop(AF_INET, &v4, text, sizeof text);
        return std::string(text) + "/24";
    }
    if (a->sa_family == AF_INET6) {
        in6_addr v6 = reinterpret_cast<const sockaddr_in6 *>(a)->sin6_addr;
        // An IPv4 client on an IPv6 socket arrives in this form. Unpacking it gives the same /24
        // text as a plain IPv4 peer; cut to 48 bits, all mapped addresses would fall into one
        // prefix.
        if (IN6_IS_ADDR_V4MAPPED(&v6)) {
            in_addr v4;
            std::memcpy(&v4, v6.s6_addr + 12, 4);
            v4.s_addr &= htonl(0xffffff00u);
            inet_ntop(AF_INET, &v4, text, sizeof text);
            return std::string(text) + "/24";
        }
        // Clears bytes 6 to 15, leaving the first six, which are the 48 bits.
        std::memset(v6.s6_addr + 6, 0, 10);
        inet_ntop(AF_INET6, &v6, text, sizeof text);
        return std::string(text) + "/48";
    }
    return "?";
}

// The exception's text goes to the log, while the client gets a fixed sentence. Storage trouble is
// told apart as 503, since the same request may succeed later.
Response Service::handle(const Request &r)
{
    try {
        return route(r);
    } catch (const StorageError &e) {
        log_line("storage: %s", e.what());
        return error_response(503, "unavailable", "the board cannot reach its database now; try again later");
    } catch (const std::exception &e) {
        log_line("%s %s: %s", r.method.c_str(), r.path.c_str(), e.what());
        return error_response(500, "internal", "the board failed on this request");
    }
}

Response Service::route(const Request &r)
{
    const std::string &p = r.path;
    // HEAD is routed as GET and gets the same Response, body included.
    const bool get = r.method == "GET" || r.method == "HEAD";
    auto method_not = [&] { return error_response(405, "method", "not a method this path takes"); };

    if (p.rfind("/v1/", 0) == 0) {
        if (p == "/v1/health") {
            if (!get) return method_not();
            json games = json::array();
            for (const auto &g : config_.games) games.push_back(g.first);
            return json_response(200, json{{"ok", true}, {"version", config_.board_version}, {"games", games}});
        }
        if (p == "/v1/board") return get ? board_page(r) : method_not();
        if (p.rfind("/v1/replays/", 0) == 0) return get ? replay_bytes(p.substr(12)) : method_not();

        const bool tickets_path = p == "/v1/tickets" || p.rfind("/v1/tickets/", 0) == 0;
        const bool submissions_path = p.rfind("/v1/submissions/", 0) == 0;
        if (!tickets_path && !submissions_path) return error_response(404, "not_found", "no such resource");
        // Health, the board and replay downloads have returned by now, so they need no token. From
        // here the token is checked before the method and before any lookup.
        const std::string token = token_hash_of(r);
        if (token.empty())
            return error_response(401, "token", "Authorization: Bearer and 32 lower-case hex digits");
        if (submissions_path) return get ? submission(p.substr(16), token) : method_not();
        // Must come before the substr below: this path has 11 characters, and taking it from
        // position 12 would throw.
        if (p == "/v1/tickets") return r.method == "POST" ? tickets(r, token) : method_not();
        const std::string rest = p.substr(12);
        const size_t slash = rest.find('/');
        if (slash == std::string::npos) return error_response(404, "not_found", "no such resource");
        // Splits at the first slash: "abc/marks" gives id "abc" and what "marks". Anything after a
        // second slash stays in what, which then matches neither name and ends in 404.
        const std::string id = rest.substr(0, slash), what = rest.substr(slash + 1);
        if (what == "marks") return r.method == "POST" ? mark(r, id, token) : method_not();
        if (what == "replay") return r.method == "PUT" ? replay(r, id, token) : method_not();
        return error_response(404, "not_found", "no such resource");
    }
    if (p == "/play") {
        Response to;
        to.status = 308;
        to.type = "text/plain; charset=utf-8";
        // Relative links in the build's index page resolve under /play/ only when the address ends
        // in a slash.
        to.headers.emplace_back("Location", "/play/");
        return to;
    }
    if (p.rfind("/play/", 0) == 0) return get ? play_file(p.substr(6)) : method_not();
    if (!get) return method_not();
    const std::string name = p == "/" ? "index.html" : p.substr(1);
    Response page;
    const char *type = nullptr;
    if (!embedded_file(name, page.body, type)) return error_response(404, "not_found", "no such page");
    page.type = type;
    // The page runs only its own script and fetches only from its own origin.
    page.headers.emplace_back("Content-Security-Policy",
                              "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; "
                              "img-src 'self'; frame-ancestors 'none'; base-uri 'none'; form-action 'none'");
    page.headers.emplace_back("Cache-Control", "no-cache");
    return page;
}

Response Service::tickets(const Request &r, const std::string &token)
{
    // With exceptions turned off, bad JSON gives a discarded value. It is not an object, so the
    // next test answers 400, where a throw would have ended as 500 in handle().
    json body = json::parse(r.body, nullptr, false);
    if (!body.is_object() || !body.contains("version") || !body["version"].is_string())
        return error_response(400, "request", "the body is {\"version\": \"<game version>\"}");
    const std::string version = body["version"].get<std::string>();
    if (config_.games.count(version) == 0)
        return error_response(409, "version", "this board has no verifier for that game version");
    const int64_t now = now_ms();
    auto limited = [](const char *why) {
        Response l = error_response(429, "limit", why);
        l.headers.emplace_back("Retry-After", "600");
        return l;
    };
    // Checked ahead of the prefix count, so a request refused for its token is not noted against
    // its network.
    if (storage_.tickets_since(token, now - hour_ms) >= config_.tickets_per_token_hour)
        return limited("too many tickets for this token this hour");
    // The prefix is kept an hour for this count, then forgotten (never past a day).
    if (storage_.note_prefix(r.prefix, now, now - hour_ms, now - hour_ms) >= config_.tickets_per_prefix_hour)
        return limited("too many tickets from this network this hour");

    Ticket t;
    t.id = random_hex(32);
    t.token_hash = token;
    t.version = version;
    if (config_.test_seeds.empty()) {
        t.seed = random_u32();
    } else {
        // Two requests may arrive at once; the lock keeps them from taking the same index or
        // losing a step. The seeds repeat in order: with three of them the fourth ticket gets the
        // first again.
        std::lock_guard<std::mutex> hold(seed_lock_);
        t.seed = config_.test_seeds[next_seed_++ % config_.test_seeds.size()];
    }
    t.issued_ms = now;
    t.expires_ms = now + config_.ticket_ms;
    storage_.issue_ticket(t, config_.open_tickets, now);
    const json carry = {{"score_derps", 0}, {"b_ticks", 0}, {"t_ticks", 0},
                        {"cam_velocity", {0, 0}}, {"t_angle", {0, 90, 180, 270}}};
    return json_response(201, json{{"ticket", t.id}, {"seed", t.seed}, {"carry", carry},
                                   {"expires", rfc3339(t.expires_ms)}});
}

Response Service::mark(const Request &r, const std::string &id, const std::string &token)
{
    const auto t = storage_.ticket(id);
    // A ticket of another token gets the same answer as one that does not exist, so the reply does
    // not reveal which ids are in use.
    if (!t || t->token_hash != token) return error_response(404, "ticket", "no such ticket for this token");
    json body = json::parse(r.body, nullptr, false);
    if (!body.is_object() || !body.contains("frame") || !body["frame"].is_number_integer() ||
        !body.contains("checkpoint") || !body["checkpoint"].is_string())
        return error_response(400, "request", "the body is {\"frame\": <int>, \"checkpoint\": \"<16 hex>\"}");
    const long long frame = body["frame"].get<long long>();
    const std::string checkpoint = body["checkpoint"].get<std::string>();
    // The range is checked while frame is still long long, so the later casts to long and int
    // cannot lose digits. It also guarantees replay() that a mark's frame is a positive multiple
    // of 600.
    if (frame <= 0 || frame > 216000 || frame % mark_frames != 0 || !is_lower_hex(checkpoint, 16))
        return error_response(400, "request", "a mark is a frame 600, 1200, ... and 16 lower-case hex digits");
    const int64_t now = now_ms();
    if (t->abandoned || now > t->expires_ms) return error_response(409, "ticket", "this ticket is no longer open");
    // For frame 600 the bound is ceil(600000 / 63) = 9524 ms less the grace, or 4524 ms after the
    // ticket was issued. An early mark is still passed to storage and answered like any other; the
    // refusal comes in replay(), from the ticket's fast_mark.
    const bool fast = now < earliest_ms(*t, long(frame));
    if (fast) log_line("ticket %s: mark at frame %lld came sooner than real time allows", id.c_str(), frame);
    switch (storage_.add_mark(id, Mark{int(frame), checkpoint, now}, fast)) {
    case MarkResult::unknown: return error_response(404, "ticket", "no such ticket for this token");
    case MarkResult::out_of_order: return error_response(409, "mark", "a mark out of order or after the replay");
    case MarkResult::taken: break;
    }
    Response ok;
    ok.status = 204;
    ok.type.clear();
    return ok;
}

// Sends the reason word of a refusal but not its detail, which replay() writes to the log.
Response Service::submission_answer(const Submission &s, int status)
{
    json j{{"submission", s.id}, {"state", s.state}};
    if (s.state == "refused") j["reason"] = s.reason;
    return json_response(status, j);
}

// Takes the one replay a ticket may have. Trouble with the request, the name or the ticket is
// answered with an error and stores nothing. Trouble found in the replay itself is recorded as a
// refused submission and answered 202, so the client learns of it from the state and reason.
Response Service::replay(const Request &r, const std::string &id, const std::string &token)
{
    const auto t = storage_.ticket(id);
    if (!t || t->token_hash != token) return error_response(404, "ticket", "no such ticket for this token");
    std::string name = "   ";
    if (const auto n = r.headers.find("x-vextorm-name"); n != r.headers.end()) name = name_of(n->second);
    if (!valid_name(name)) return error_response(400, "request", "X-Vextorm-Name is three of A-Z, 0-9 or space");
    const int64_t now = now_ms();
    const std::string sha = sha256_hex(r.body.data(), r.body.size());

    // Lets a client whose connection broke send the same bytes again and get the first
    // submission's answer. Different bytes, or the same ones after resend_ms, get 409.
    auto again = [&](const Submission &old) {
        if (old.sha256 == sha && now <= old.received_ms + config_.resend_ms) return submission_answer(old, 202);
        return error_response(409, "ticket", "this ticket already has another replay");
    };
    // Comes before the abandoned and expiry tests, so a resend still finds its submission after
    // the ticket has closed.
    if (auto old = storage_.submission_of_ticket(id)) return again(*old);
    if (t->abandoned) return error_response(409, "ticket", "this ticket was given up for a newer one");
    if (now > t->expires_ms) return error_response(409, "ticket", "this ticket has expired");

    Submission s;
    s.id = random_hex(32);
    s.ticket = id;
    s.sha256 = sha;
    s.name = name;
    s.received_ms = now;
    // Marks s and does not return, so the code below still computes flags and stores the
    // submission.
    auto refuse = [&](const char *word, const std::string &detail) {
        s.state = "refused";
        s.reason = word;
        s.detail = detail;
    };

    ReplayFacts f;
    std::string why;
    const bool read = read_replay_facts(reinterpret_cast<const unsigned char *>(r.body.data()), r.body.size(), f, why);
    if (read) {
        s.score = f.score;
        std::copy(f.kills, f.kills + 4, s.kills);
        s.frames = f.frames;
    }
    std::string which;
    const std::vector<Mark> marks = read ? storage_.marks(id) : std::vector<Mark>{};
    // The first failing check names the reason. The header checks come first because they are
    // cheap; the pass over all frames waits until the version is known to match the ticket and a
    // game the board has.
    if (!read) {
        refuse("damaged", why);
    } else if (config_.games.count(f.game_version) == 0) {
        refuse("damaged", "a replay of game version " + f.game_version + ", which this board cannot verify");
    } else if (f.game_version != t->version) {
        refuse("ticket", "a replay of " + f.game_version + " on a ticket for " + t->version);
    } else if (!f.whole) {
        refuse("damaged", "a stretch cut short, not a whole round");
    } else if (!replay_reads_whole(reinterpret_cast<const unsigned char *>(r.body.data()), r.body.size(),
                                   f.game_version, why)) {
        refuse("damaged", why);
    } else if (f.seed != t->seed) {
        refuse("seed", "the replay's generator state is not its ticket's");
    } else if (!carry_is_the_boards(f, which)) {
        refuse("seed", "the replay's carried " + which + " is not the ticket's");
    } else {
        for (const Mark &m : marks) {
            // Checkpoints come every 60 frames starting at frame 60, so a mark at 600 has index
            // 600 / 60 - 1 = 9. The smallest mark is 600, so the subtraction cannot wrap below
            // zero.
            const size_t index = size_t(m.frame / mark_checkpoint_frames) - 1;
            char hex[17];
            // The header's frame count and its number of checkpoints are tested separately, so the
            // index stays in range even if the two disagree.
            if (m.frame > f.frames || index >= f.checkpoint_hashes.size()) {
                refuse("mismatch", "a mark at frame " + std::to_string(m.frame) + " past the replay's end");
                break;
            }
            std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(f.checkpoint_hashes[index]));
            if (m.checkpoint != hex) {
                refuse("mismatch", "the mark at frame " + std::to_string(m.frame) + " is not the replay's checkpoint");
                break;
            }
        }
    }
    // Holds when no check above refused, so a more specific reason is never overwritten by "time".
    // A replay of 6300 frames takes 100 s at 63 frames a second, so it is accepted from 95 s after
    // the ticket was issued.
    if (s.state == "pending") {
        if (now < earliest_ms(*t, f.frames))
            refuse("time", "the replay of " + std::to_string(f.frames) + " frames came sooner than real time allows");
        else if (t->fast_mark)
            refuse("time", "a mark came sooner than real time allows");
    }
    if (read) {
        // Flags only: a median pace under 45 frames a second, a quarter of the marks missing.
        std::vector<std::string> flags;
        std::vector<double> rates;
        for (size_t i = 1; i < marks.size(); i++) {
            const double seconds = double(marks[i].at_ms - marks[i - 1].at_ms) / 1000;
            // Marks stored with no time between them count as extremely fast, which avoids a
            // division by zero and cannot make a round look slow. Marks 600 frames and 15 s apart
            // give 40, under the limit of 45.
            rates.push_back(seconds > 0 ? (marks[i].frame - marks[i - 1].frame) / seconds : 1e9);
        }
        if (!rates.empty()) {
            std::sort(rates.begin(), rates.end());
            const size_t n = rates.size();
            // An even count takes the mean of the middle two: 40 and 60 give 50. One long pause
            // moves a median far less than it would an average.
            const double median = n % 2 ? rates[n / 2] : (rates[n / 2 - 1] + rates[n / 2]) / 2;
            if (median < slow_fps) flags.push_back("slow");
        }
        const long expected = f.frames / mark_frames;
        const long missing = expected - long(marks.size());
        // More than a quarter must be missing. At 6000 frames ten marks are expected: seven
        // present gives 3 * 4 = 12 > 10 and the flag, eight gives 8 and none. Under 600 frames
        // nothing is expected and the flag cannot be set.
        if (missing * 4 > expected) flags.push_back("unmarked");
        for (const auto &fl : flags) s.flags += (s.flags.empty() ? "" : ",") + fl;
        // An unmarked round is not listed, while a slow one is flagged and stays listed.
        s.listed = std::find(flags.begin(), flags.end(), "unmarked") == flags.end();
    }
    if (s.state == "refused") log_line("submission %s (ticket %s) refused, %s: %s", s.id.c_str(), id.c_str(),
                                       s.reason.c_str(), s.detail.c_str());
    if (!storage_.put_submission(s, r.body)) return again(s);
    // Called after the submission is stored, and not for a refused one, which has nothing left to
    // verify.
    if (s.state == "pending") queued_();
    return submission_answer(s, 202);
}

Response Service::submission(const std::string &id, const std::string &token)
{
    const auto s = storage_.submission(id);
    // A submission carries no token of its own, so ownership is checked through its ticket.
    const auto t = s ? storage_.ticket(s->ticket) : std::nullopt;
    if (!s || !t || t->token_hash != token) return error_response(404, "not_found", "no such submission for this token");
    json j{{"state", s->state}, {"reason", s->state == "refused" ? s->reason : ""}};
    if (s->state == "verified") {
        // Asked for verified submissions only; in other states the reply holds just the state and
        // a reason, which is empty unless refused.
        const auto [rank, of] = storage_.rank(*s);
        j["score"] = s->score;
        j["rank"] = rank;
        j["of"] = of;
        j["flags"] = flags_json(s->flags);
    }
    return json_response(200, j);
}

Response Service::board_page(const Request &r)
{
    auto arg = [&](const char *k, const char *fallback) {
        const auto it = r.query.find(k);
        return it == r.query.end() ? std::string(fallback) : it->second;
    };
    const std::string period = arg("period", "all");
    long limit = 0, offset = 0;
    if (period != "all" && period != "week" && period != "day")
        return error_response(400, "request", "period is all, week or day");
    if (!parse_long(arg("limit", "20"), 1, 100, limit)) return error_response(400, "request", "limit is 1 to 100");
    if (!parse_long(arg("offset", "0"), 0, 100000000, offset)) return error_response(400, "request", "offset is a whole number");
    const int64_t now = now_ms();
    // Week and day are sliding windows of 168 and 24 hours back from now, not calendar periods.
    const int64_t since = period == "all" ? INT64_MIN : now - (period == "week" ? 7 * day_ms : day_ms);
    long total = 0;
    const std::vector<Entry> entries = storage_.board(since, int(limit), offset, &total);
    json list = json::array();
    // Ranks continue across pages: with offset 20 the first entry listed is 21.
    long rank = offset;
    for (const Entry &e : entries) {
        list.push_back(json{{"rank", ++rank}, {"name", e.name}, {"score", e.score},
                            {"kills", {e.kills[0], e.kills[1], e.kills[2], e.kills[3]}}, {"frames", e.frames},
                            {"at", rfc3339(e.at_ms)}, {"replay", e.sha256}, {"flags", flags_json(e.flags)}});
    }
    Response out = json_response(200, json{{"entries", list}, {"total", total}});
    out.headers.emplace_back("Cache-Control", "no-cache");
    return out;
}

Response Service::replay_bytes(const std::string &sha)
{
    if (!is_lower_hex(sha, 64)) return error_response(404, "not_found", "no verified replay of that hash");
    const auto bytes = storage_.verified_replay(sha);
    if (!bytes) return error_response(404, "not_found", "no verified replay of that hash");
    Response r;
    r.type = "application/octet-stream";
    r.body = *bytes;
    // The path is the SHA-256 of the content, so what it names cannot change and may be cached for
    // a day without asking again.
    r.headers.emplace_back("Cache-Control", "public, max-age=86400, immutable");
    return r;
}

Response Service::play_file(const std::string &rest)
{
    if (config_.web_dir.empty()) return error_response(404, "not_found", "this board serves no browser build");
    const std::string name = rest.empty() ? "index.html" : rest;
    // Only the build's own regular files at its top: no dotfiles, no subdirectories, no links.
    if (name[0] == '.' || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
        name.find('\0') != std::string::npos || name.size() > 255)
        return error_response(404, "not_found", "no such file");
    const int dir = open(config_.web_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return error_response(404, "not_found", "no such file");
    // O_NONBLOCK keeps the open from hanging on a FIFO with no writer, which the regular file test
    // then rejects. O_NOFOLLOW makes the open fail if the name is a symbolic link.
    const int fd = openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    close(dir);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0) close(fd);
        return error_response(404, "not_found", "no such file");
    }
    Response r;
    r.type = type_of(name);
    // Stays open on purpose: the response carries the descriptor and its size in place of a body,
    // and whoever sends it takes over the closing.
    r.fd = fd;
    r.fd_size = uint64_t(st.st_size);
    r.headers.emplace_back("Cache-Control", "no-cache");
    return r;
}

}  // namespace board
