// Where the board keeps tickets, marks and submissions: one interface, SQLite in
// one file (storage_sqlite.cpp) or PostgreSQL shared by many processes
// (storage_postgres.cpp). One schema, versioned migrations applied at open,
// prepared statements only. Every call is one transaction; a failure of the
// database throws StorageError, and the caller answers with a clear error.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace board {

struct StorageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Ticket {
    std::string id, token_hash, version;
    uint32_t seed = 0;
    int64_t issued_ms = 0, expires_ms = 0;
    bool abandoned = false;
    bool fast_mark = false;  // a mark came sooner than real time allows
};

struct Mark {
    int frame = 0;
    std::string checkpoint;  // 16 hex digits
    int64_t at_ms = 0;
};

struct Submission {
    std::string id, ticket, sha256, name;
    std::string state = "pending";  // pending, verified, refused
    std::string reason, detail;
    int64_t score = 0;
    int kills[4] = {0, 0, 0, 0};
    int frames = 0;
    std::string flags;  // comma-separated: slow, unmarked
    bool listed = true; // on the board once verified (unmarked rounds are not, unless shown)
    int64_t received_ms = 0;
    int failures = 0;
};

struct Job {
    std::string id;
    std::string replay;  // the bytes
    int64_t score = 0;
    int kills[4] = {0, 0, 0, 0};
    int frames = 0;
    std::string version;
};

struct Entry {
    std::string name, sha256, flags;
    int64_t score = 0;
    int kills[4] = {0, 0, 0, 0};
    int frames = 0;
    int64_t at_ms = 0;
};

struct Stats {
    std::vector<std::pair<std::string, long>> by_state;
    long queue = 0, leased = 0;
    long verified_runs = 0;
    double verify_ms_mean = 0, verify_ms_max = 0;
};

enum class MarkResult { taken, unknown, out_of_order };

class Storage {
public:
    virtual ~Storage() = default;

    // Tickets: a new one for a token, abandoning its oldest open ticket without a
    // replay when it already holds `open_most`.
    virtual void issue_ticket(const Ticket &t, int open_most, int64_t now) = 0;
    virtual long tickets_since(const std::string &token_hash, int64_t since) = 0;
    // An IP prefix noted for the hourly limit; notes older than `forget_before` go.
    virtual long note_prefix(const std::string &prefix, int64_t now, int64_t since, int64_t forget_before) = 0;
    virtual std::optional<Ticket> ticket(const std::string &id) = 0;

    virtual MarkResult add_mark(const std::string &ticket, const Mark &m, bool fast) = 0;
    virtual std::vector<Mark> marks(const std::string &ticket) = 0;

    // The ticket's submission, or this one stored; true when this one was stored.
    virtual bool put_submission(Submission &s, const std::string &replay) = 0;
    virtual std::optional<Submission> submission(const std::string &id) = 0;
    virtual std::optional<Submission> submission_of_ticket(const std::string &ticket) = 0;
    // Rank among the listed verified rounds of all time (1 the best), and their count.
    virtual std::pair<long, long> rank(const Submission &s) = 0;

    // The queue: the oldest pending submission whose lease is free or expired.
    virtual std::optional<Job> claim(const std::string &owner, int64_t now, int64_t lease_ms) = 0;
    // The claim's outcome, kept only while `owner` still holds the lease; false when it did not.
    virtual bool finish(const std::string &id, const std::string &owner, const std::string &state,
                        const std::string &reason, const std::string &detail, long verify_ms, int64_t now) = 0;
    // A verifier that crashed or hung: counted; at `most` failures refused as limit.
    virtual void failed(const std::string &id, const std::string &owner, const std::string &detail, int most,
                        int64_t now) = 0;
    virtual void release(const std::string &id, const std::string &owner) = 0;

    virtual std::vector<Entry> board(int64_t since, int limit, long offset, long *total) = 0;
    virtual std::optional<std::string> verified_replay(const std::string &sha256) = 0;

    // The operator's hide and show, by submission id or replay hash; the rounds changed.
    virtual long set_listed(const std::string &round, bool listed) = 0;
    virtual Stats stats() = 0;
};

// "postgresql://..." (or "postgres://...") for PostgreSQL, otherwise a SQLite file.
std::unique_ptr<Storage> open_storage(const std::string &where);
std::unique_ptr<Storage> open_sqlite(const std::string &path);
std::unique_ptr<Storage> open_postgres(const std::string &url);

}  // namespace board
