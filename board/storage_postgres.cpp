// The board on PostgreSQL 15 through libpq, shared by any number of front ends and
// workers: a claim takes the oldest free submission with FOR UPDATE SKIP LOCKED and
// a lease that expires. Every statement is prepared on connecting; a connection that
// breaks (the server restarted) is made again and the operation tried once more.
#include <libpq-fe.h>

#include <cstring>
#include <functional>
#include <mutex>
#include <vector>

#include "storage.h"
#include "util.h"

namespace board {

namespace {

// Entry m takes a database from version m to m + 1, so an entry already applied somewhere is never
// run there again: a change to the tables goes in a new entry at the end. Two constraints are
// leaned on below: UNIQUE on submissions.ticket drives the ON CONFLICT of insert_submission, and
// tickets.n breaks ties between tickets issued in the same millisecond.
const char *const migrations[] = {
    R"(CREATE TABLE tickets(
         n BIGSERIAL NOT NULL, id TEXT PRIMARY KEY, token_hash TEXT NOT NULL, version TEXT NOT NULL,
         seed BIGINT NOT NULL, issued_ms BIGINT NOT NULL, expires_ms BIGINT NOT NULL,
         abandoned INTEGER NOT NULL DEFAULT 0, fast_mark INTEGER NOT NULL DEFAULT 0);
       CREATE INDEX tickets_token ON tickets(token_hash, issued_ms);
       CREATE TABLE marks(
         ticket TEXT NOT NULL, frame INTEGER NOT NULL, checkpoint TEXT NOT NULL, at_ms BIGINT NOT NULL,
         PRIMARY KEY(ticket, frame));
       CREATE TABLE submissions(
         id TEXT PRIMARY KEY, ticket TEXT NOT NULL UNIQUE, sha256 TEXT NOT NULL, replay BYTEA NOT NULL,
         name TEXT NOT NULL, state TEXT NOT NULL, reason TEXT NOT NULL DEFAULT '', detail TEXT NOT NULL DEFAULT '',
         score BIGINT NOT NULL, kill_good INTEGER NOT NULL, kill_bad INTEGER NOT NULL,
         kill_thug INTEGER NOT NULL, kill_hvt INTEGER NOT NULL, frames INTEGER NOT NULL,
         flags TEXT NOT NULL DEFAULT '', listed INTEGER NOT NULL DEFAULT 1,
         received_ms BIGINT NOT NULL, done_ms BIGINT, failures INTEGER NOT NULL DEFAULT 0,
         lease_owner TEXT, lease_until_ms BIGINT, verify_ms INTEGER);
       CREATE INDEX submissions_queue ON submissions(state, received_ms);
       CREATE INDEX submissions_board ON submissions(state, listed, score DESC, received_ms);
       CREATE INDEX submissions_sha ON submissions(sha256);
       CREATE TABLE prefixes(prefix TEXT NOT NULL, at_ms BIGINT NOT NULL);
       CREATE INDEX prefixes_at ON prefixes(at_ms);
       CREATE INDEX prefixes_prefix ON prefixes(prefix, at_ms);)",
};

// The statements, prepared by name on every connection.
struct Statement {
    // A null sql marks a statement whose text prepare() builds from submission_columns.
    const char *name, *sql;
};
// read_submission picks these out by position, so a column added, dropped or moved here has to
// change there too.
const char *const submission_columns =
    "id, ticket, sha256, name, state, reason, detail, score, kill_good, kill_bad, kill_thug, kill_hvt, frames, flags, "
    "listed, received_ms, failures";
// The numbers $1, $2 and so on follow the order in which the caller chains its Params, so
// reordering one side alone binds values to the wrong columns. Updates made on behalf of a worker
// name its lease_owner and find no row once the lease has passed to another.
const Statement statements[] = {
    {"open_tickets", "SELECT id FROM tickets WHERE token_hash = $1 AND abandoned = 0 AND expires_ms > $2 AND NOT EXISTS "
                     "(SELECT 1 FROM submissions s WHERE s.ticket = tickets.id) ORDER BY issued_ms, n FOR UPDATE"},
    {"abandon", "UPDATE tickets SET abandoned = 1 WHERE id = $1"},
    {"insert_ticket", "INSERT INTO tickets(id, token_hash, version, seed, issued_ms, expires_ms) VALUES($1, $2, $3, $4, $5, $6)"},
    {"tickets_since", "SELECT COUNT(*) FROM tickets WHERE token_hash = $1 AND issued_ms >= $2"},
    {"forget_prefixes", "DELETE FROM prefixes WHERE at_ms < $1"},
    {"count_prefix", "SELECT COUNT(*) FROM prefixes WHERE prefix = $1 AND at_ms >= $2"},
    {"note_prefix", "INSERT INTO prefixes(prefix, at_ms) VALUES($1, $2)"},
    {"ticket", "SELECT id, token_hash, version, seed, issued_ms, expires_ms, abandoned, fast_mark FROM tickets WHERE id = $1"},
    {"lock_ticket", "SELECT (SELECT COUNT(*) FROM submissions WHERE ticket = $1), "
                    "(SELECT COALESCE(MAX(frame), 0) FROM marks WHERE ticket = $1) FROM tickets WHERE id = $1 FOR UPDATE"},
    {"insert_mark", "INSERT INTO marks(ticket, frame, checkpoint, at_ms) VALUES($1, $2, $3, $4)"},
    {"fast_mark", "UPDATE tickets SET fast_mark = 1 WHERE id = $1"},
    {"marks", "SELECT frame, checkpoint, at_ms FROM marks WHERE ticket = $1 ORDER BY frame"},
    {"insert_submission", "INSERT INTO submissions(id, ticket, sha256, replay, name, state, reason, detail, score, kill_good, "
                          "kill_bad, kill_thug, kill_hvt, frames, flags, listed, received_ms) "
                          "VALUES($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, $16, $17) "
                          "ON CONFLICT (ticket) DO NOTHING"},
    {"submission_by_id", nullptr},
    {"submission_by_ticket", nullptr},
    {"above", "SELECT COUNT(*) FROM submissions WHERE state = 'verified' AND listed = 1 AND id <> $1 AND "
              "(score > $2 OR (score = $2 AND (received_ms < $3 OR (received_ms = $3 AND id < $1))))"},
    {"listed_others", "SELECT COUNT(*) FROM submissions WHERE state = 'verified' AND listed = 1 AND id <> $1"},
    {"claim", "UPDATE submissions SET lease_owner = $1, lease_until_ms = $2 WHERE id = (SELECT id FROM submissions "
              "WHERE state = 'pending' AND (lease_until_ms IS NULL OR lease_until_ms < $3) ORDER BY received_ms, id "
              "LIMIT 1 FOR UPDATE SKIP LOCKED) RETURNING id, score, kill_good, kill_bad, kill_thug, kill_hvt, frames, "
              "(SELECT version FROM tickets t WHERE t.id = submissions.ticket)"},
    {"replay_of", "SELECT replay FROM submissions WHERE id = $1"},
    {"finish", "UPDATE submissions SET state = $1, reason = $2, detail = $3, verify_ms = $4, done_ms = $5, "
               "lease_owner = NULL, lease_until_ms = NULL WHERE id = $6 AND lease_owner = $7 AND state = 'pending'"},
    {"failed", "UPDATE submissions SET failures = failures + 1, detail = $1, lease_owner = NULL, lease_until_ms = NULL "
               "WHERE id = $2 AND lease_owner = $3 AND state = 'pending'"},
    {"give_up", "UPDATE submissions SET state = 'refused', reason = 'limit', done_ms = $1 WHERE id = $2 AND "
                "state = 'pending' AND failures >= $3"},
    {"release", "UPDATE submissions SET lease_owner = NULL, lease_until_ms = NULL WHERE id = $1 AND lease_owner = $2"},
    {"board_count", "SELECT COUNT(*) FROM submissions WHERE state = 'verified' AND listed = 1 AND received_ms >= $1"},
    {"board", "SELECT name, sha256, flags, score, kill_good, kill_bad, kill_thug, kill_hvt, frames, received_ms "
              "FROM submissions WHERE state = 'verified' AND listed = 1 AND received_ms >= $1 "
              "ORDER BY score DESC, received_ms, id LIMIT $2 OFFSET $3"},
    {"verified_replay", "SELECT replay FROM submissions WHERE sha256 = $1 AND state = 'verified' LIMIT 1"},
    {"set_listed", "UPDATE submissions SET listed = $1 WHERE id = $2 OR sha256 = $2"},
    {"by_state", "SELECT state, COUNT(*) FROM submissions GROUP BY state ORDER BY state"},
    {"queue", "SELECT COUNT(*), COALESCE(SUM(CASE WHEN lease_owner IS NOT NULL THEN 1 ELSE 0 END), 0) FROM submissions "
              "WHERE state = 'pending'"},
    {"verify_times", "SELECT COUNT(verify_ms), COALESCE(AVG(verify_ms), 0), COALESCE(MAX(verify_ms), 0) FROM submissions "
                     "WHERE verify_ms IS NOT NULL"},
};

// The connection broke: worth connecting again and trying once more.
struct Broken : StorageError {
    using StorageError::StorageError;
};

// Owns one PGresult and frees it at the end of the scope. Declaring the move constructor removes
// copying, so no result is cleared twice.
class Result {
public:
    explicit Result(PGresult *r) : r_(r) {}
    // The source is left null, which PQclear accepts and ignores.
    Result(Result &&o) noexcept : r_(o.r_) { o.r_ = nullptr; }
    ~Result() { PQclear(r_); }
    int rows() const { return PQntuples(r_); }
    // The length comes from libpq and not from a terminating zero, so replay bytes containing
    // zeros come through whole. A NULL column reads as an empty string.
    std::string text(int row, int col) const
    {
        return std::string(PQgetvalue(r_, row, col), size_t(PQgetlength(r_, row, col)));
    }
    // Parses the text form, so it suits only results fetched without binary_result. A NULL column
    // gives 0.
    int64_t i64(int row, int col) const { return std::strtoll(PQgetvalue(r_, row, col), nullptr, 10); }
    double f64(int row, int col) const { return std::strtod(PQgetvalue(r_, row, col), nullptr); }
    // The rows an INSERT, UPDATE or DELETE touched. libpq reports this count as text.
    long changed() const { return std::strtol(PQcmdTuples(r_), nullptr, 10); }

private:
    PGresult *r_;
};

// A statement's parameters: text, or one binary (the replay's bytes).
struct Params {
    // The two vectors grow together: values[k] is sent as $k+1 and binary[k] is its libpq format
    // code, 0 for text and 1 for raw bytes.
    std::vector<std::string> values;
    std::vector<int> binary;
    Params &t(const std::string &v) { return values.push_back(v), binary.push_back(0), *this; }
    Params &i(int64_t v) { return t(std::to_string(v)); }
    // Raw bytes for a BYTEA column. Sent as text they would be cut at the first zero byte and read
    // as an escaped literal.
    Params &b(const std::string &v) { return values.push_back(v), binary.push_back(1), *this; }
};

// Each public method wraps its statements in once() or tx(), which hold the lock and may run the
// whole lambda a second time. A lambda therefore sets its outputs afresh on each run instead of
// adding to what an earlier attempt left, and calls run() directly, not another public method.
class Postgres final : public Storage {
public:
    explicit Postgres(const std::string &url) : url_(url)
    {
        // The order matters: migrate() needs the session, and the statements can be prepared only
        // once their tables exist.
        connect();
        migrate();
    }
    ~Postgres() override { PQfinish(conn_); }

    void issue_ticket(const Ticket &t, int open_most, int64_t now) override
    {
        tx([&] {
            // The open tickets come oldest first, and FOR UPDATE holds their rows until the
            // commit.
            Result open = run("open_tickets", Params().t(t.token_hash).i(now));
            // Abandons just enough of the oldest to leave room for the new ticket. With open_most
            // 2 and three open, i = 0 and i = 1 pass (2 <= 3, 3 <= 3) and i = 2 does not, so one
            // stays and the new one makes two. An open_most of 0 or less abandons nothing.
            for (int i = 0; i + open_most <= open.rows() && open_most > 0; i++) run("abandon", Params().t(open.text(i, 0)));
            run("insert_ticket", Params().t(t.id).t(t.token_hash).t(t.version).i(t.seed).i(t.issued_ms).i(t.expires_ms));
        });
    }

    long tickets_since(const std::string &token_hash, int64_t since) override
    {
        long n = 0;
        once([&] { n = long(run("tickets_since", Params().t(token_hash).i(since)).i64(0, 0)); });
        return n;
    }

    long note_prefix(const std::string &prefix, int64_t now, int64_t since, int64_t forget_before) override
    {
        long n = 0;
        tx([&] {
            // Old notes of every prefix are dropped here, which keeps the table small without a
            // separate cleaning job.
            run("forget_prefixes", Params().i(forget_before));
            // Counted before the new note goes in, so the result is the number of earlier notes
            // since `since`: the first request from a prefix gets 0.
            n = long(run("count_prefix", Params().t(prefix).i(since)).i64(0, 0));
            run("note_prefix", Params().t(prefix).i(now));
        });
        return n;
    }

    std::optional<Ticket> ticket(const std::string &id) override
    {
        std::optional<Ticket> out;
        once([&] {
            Result r = run("ticket", Params().t(id));
            // A first attempt may have filled this before the connection broke.
            out.reset();
            if (r.rows() == 0) return;
            Ticket t;
            t.id = r.text(0, 0);
            t.token_hash = r.text(0, 1);
            t.version = r.text(0, 2);
            // The column is BIGINT because a seed uses all 32 bits unsigned: 4000000000 would
            // overflow a signed INTEGER.
            t.seed = uint32_t(r.i64(0, 3));
            t.issued_ms = r.i64(0, 4);
            t.expires_ms = r.i64(0, 5);
            t.abandoned = r.i64(0, 6) != 0;
            t.fast_mark = r.i64(0, 7) != 0;
            out = t;
        });
        return out;
    }

    MarkResult add_mark(const std::string &ticket, const Mark &m, bool fast) override
    {
        MarkResult result = MarkResult::taken;
        tx([&] {
            // One row with the number of submissions for the ticket and its highest marked frame,
            // or no row when the ticket does not exist. The row lock lasts until tx() commits.
            Result e = run("lock_ticket", Params().t(ticket));
            if (e.rows() == 0) return void(result = MarkResult::unknown);
            // A ticket with a submission takes no more marks, and frames must strictly rise. With
            // 600 as the highest frame, 600 is turned away and 601 is taken. With no marks yet the
            // highest counts as 0, so the first mark needs a frame of at least 1.
            if (e.i64(0, 0) > 0 || m.frame <= e.i64(0, 1)) return void(result = MarkResult::out_of_order);
            run("insert_mark", Params().t(ticket).i(m.frame).t(m.checkpoint).i(m.at_ms));
            // Set in the same transaction as the mark, so the flag and the mark that caused it are
            // stored together or not at all.
            if (fast) run("fast_mark", Params().t(ticket));
            result = MarkResult::taken;
        });
        return result;
    }

    std::vector<Mark> marks(const std::string &ticket) override
    {
        std::vector<Mark> out;
        once([&] {
            Result r = run("marks", Params().t(ticket));
            out.clear();
            for (int i = 0; i < r.rows(); i++) out.push_back(Mark{int(r.i64(i, 0)), r.text(i, 1), r.i64(i, 2)});
        });
        return out;
    }

    bool put_submission(Submission &s, const std::string &replay) override
    {
        bool stored = false;
        // The lambda may overwrite s with the stored row, so the values to insert come from a copy
        // that a second attempt finds unchanged.
        Submission mine = s;
        once([&] {
            Params p;
            // The chain must follow the column list of insert_submission: id is $1, the replay's
            // bytes $4, score $9, the four kills $10 to $13, and received_ms $17.
            p.t(mine.id).t(mine.ticket).t(mine.sha256).b(replay).t(mine.name).t(mine.state).t(mine.reason)
                .t(mine.detail).i(mine.score);
            for (int i = 0; i < 4; i++) p.i(mine.kills[i]);
            p.i(mine.frames).t(mine.flags).i(mine.listed ? 1 : 0).i(mine.received_ms);
            // ON CONFLICT DO NOTHING makes a second submission for a ticket a count of 0 rows and
            // not an error, so the UNIQUE constraint decides which of two simultaneous senders is
            // stored.
            stored = run("insert_submission", p).changed() == 1;
            if (!stored) {
                Result r = run("submission_by_ticket", Params().t(mine.ticket));
                // The caller gets the earlier submission in s, with its own id and state. When
                // this one was stored, s stays as it was passed in.
                if (r.rows() > 0) s = read_submission(r, 0);
            }
        });
        return stored;
    }

    std::optional<Submission> submission(const std::string &id) override { return find("submission_by_id", id); }
    std::optional<Submission> submission_of_ticket(const std::string &t) override { return find("submission_by_ticket", t); }

    std::pair<long, long> rank(const Submission &s) override
    {
        std::pair<long, long> out;
        once([&] {
            // Counts the rounds that come before s in the order of the board statement: higher
            // score first, then earlier received_ms, then smaller id. Of two rounds with 500
            // points received at 1000 and 2000, the first is above the second. The two orders must
            // stay alike, or the rank would differ from the place on the page.
            const long above = long(run("above", Params().t(s.id).i(s.score).i(s.received_ms)).i64(0, 0));
            const long others = long(run("listed_others", Params().t(s.id)).i64(0, 0));
            // Both counts leave s itself out, and the 1 puts it back. So the answer holds even for
            // a round that is not verified or listed: 3 above and 9 others give rank 4 of 10.
            out = {above + 1, others + 1};
        });
        return out;
    }

    std::optional<Job> claim(const std::string &owner, int64_t now, int64_t lease_ms) override
    {
        std::optional<Job> out;
        once([&] {
            out.reset();
            // One statement both picks and leases the row, and SKIP LOCKED lets two workers
            // claiming at once pass over each other's row without waiting. With now 1000 and a
            // lease of 60000 the lease runs until 61000, and another worker can take the job from
            // 61001.
            Result r = run("claim", Params().t(owner).i(now + lease_ms).i(now));
            // Nothing pending, or all of it under a running lease.
            if (r.rows() == 0) return;
            Job j;
            j.id = r.text(0, 0);
            j.score = r.i64(0, 1);
            for (int i = 0; i < 4; i++) j.kills[i] = int(r.i64(0, 2 + i));
            j.frames = int(r.i64(0, 6));
            j.version = r.text(0, 7);
            // A separate query because libpq's result format covers the whole result: the bytes
            // are wanted in binary, while the numbers above are parsed as text.
            Result b = run("replay_of", Params().t(j.id), true);
            if (b.rows() == 0) return;
            j.replay = b.text(0, 0);
            out = j;
        });
        return out;
    }

    bool finish(const std::string &id, const std::string &owner, const std::string &state, const std::string &reason,
                const std::string &detail, long verify_ms, int64_t now) override
    {
        bool changed = false;
        once([&] {
            // False when the lease was taken over in the meantime or the round is no longer
            // pending, so a slow worker cannot overwrite another's outcome. Success also clears
            // the lease.
            changed = run("finish", Params().t(state).t(reason).t(detail).i(verify_ms).i(now).t(id).t(owner)).changed() == 1;
        });
        return changed;
    }

    void failed(const std::string &id, const std::string &owner, const std::string &detail, int most, int64_t now) override
    {
        tx([&] {
            // Counts the failure and frees the lease together, so the round can be claimed again
            // at once.
            run("failed", Params().t(detail).t(id).t(owner));
            // Runs after the count has gone up and sees it, being in the same transaction. With
            // most = 3 the third failure makes 3 >= 3 and the round is refused; before that this
            // changes nothing. The detail of the last failure stays on the row.
            run("give_up", Params().i(now).t(id).i(most));
        });
    }

    void release(const std::string &id, const std::string &owner) override
    {
        // Gives the lease back without counting a failure. If another owner holds it by now,
        // nothing changes.
        once([&] { run("release", Params().t(id).t(owner)); });
    }

    std::vector<Entry> board(int64_t since, int limit, long offset, long *total) override
    {
        std::vector<Entry> out;
        once([&] {
            *total = long(run("board_count", Params().i(since)).i64(0, 0));
            // The same filter as the count above, which ignores limit and offset. A page past the
            // end is thus empty while *total still tells how many rounds there are. The pointer is
            // written without a test, so it must not be null.
            Result r = run("board", Params().i(since).i(limit).i(offset));
            out.clear();
            for (int i = 0; i < r.rows(); i++) {
                Entry e;
                e.name = r.text(i, 0);
                e.sha256 = r.text(i, 1);
                e.flags = r.text(i, 2);
                e.score = r.i64(i, 3);
                for (int k = 0; k < 4; k++) e.kills[k] = int(r.i64(i, 4 + k));
                e.frames = int(r.i64(i, 8));
                e.at_ms = r.i64(i, 9);
                out.push_back(e);
            }
        });
        return out;
    }

    std::optional<std::string> verified_replay(const std::string &sha256) override
    {
        std::optional<std::string> out;
        once([&] {
            // Several tickets may carry the same replay, and since the hash is the same any one of
            // the rows will do. The listed flag is not asked, so a hidden round's replay is still
            // found.
            Result r = run("verified_replay", Params().t(sha256), true);
            out.reset();
            if (r.rows() > 0) out = r.text(0, 0);
        });
        return out;
    }

    long set_listed(const std::string &round, bool listed) override
    {
        long n = 0;
        // A submission id names one round, while a replay hash may name several. Rows that already
        // had the wanted value count as changed too.
        once([&] { n = run("set_listed", Params().i(listed ? 1 : 0).t(round)).changed(); });
        return n;
    }

    Stats stats() override
    {
        Stats st;
        once([&] {
            // by_state is appended to below, so a second attempt on a used object would list each
            // state twice.
            st = Stats();
            Result s = run("by_state", Params());
            for (int i = 0; i < s.rows(); i++) st.by_state.emplace_back(s.text(i, 0), long(s.i64(i, 1)));
            // leased is a part of queue, not an addition to it. It counts rows that name an owner,
            // including those whose lease has run out but has not been claimed again.
            Result q = run("queue", Params());
            st.queue = long(q.i64(0, 0));
            st.leased = long(q.i64(0, 1));
            // Rounds without a verify_ms are left out. With none at all, COALESCE turns the NULL
            // mean and maximum into 0.
            Result v = run("verify_times", Params());
            st.verified_runs = long(v.i64(0, 0));
            st.verify_ms_mean = v.f64(0, 1);
            st.verify_ms_max = v.f64(0, 2);
        });
        return st;
    }

private:
    void connect()
    {
        if (conn_ != nullptr) PQfinish(conn_);
        conn_ = PQconnectdb(url_.c_str());
        if (PQstatus(conn_) != CONNECTION_OK) {
            const std::string why = PQerrorMessage(conn_);
            // PQconnectdb hands back an object even on failure, so it has to be freed. The message
            // is copied first because it lives inside that object, and the null pointer tells
            // once() to connect anew.
            PQfinish(conn_);
            conn_ = nullptr;
            throw StorageError("PostgreSQL: " + why.substr(0, why.find('\n')));
        }
        // Drops server notices, which libpq would otherwise print to stderr.
        PQsetNoticeProcessor(conn_, [](void *, const char *) {}, nullptr);
        // Prepared statements belong to the session and are gone with the old one.
        prepared_ = false;
    }

    void prepare()
    {
        if (prepared_) return;
        for (const Statement &s : statements) {
            std::string sql = s.sql ? s.sql : "";
            if (std::strcmp(s.name, "submission_by_id") == 0)
                sql = std::string("SELECT ") + submission_columns + " FROM submissions WHERE id = $1";
            if (std::strcmp(s.name, "submission_by_ticket") == 0)
                sql = std::string("SELECT ") + submission_columns + " FROM submissions WHERE ticket = $1";
            // Parameter types are left to the server, which infers them from the columns.
            check(PQprepare(conn_, s.name, sql.c_str(), 0, nullptr), s.name);
        }
        prepared_ = true;
    }

    // Takes over r in every case: it is either wrapped in the returned Result or cleared before
    // the throw. A null r, as libpq gives when nothing could be sent, counts as a fatal error, and
    // its message then comes from the connection.
    Result check(PGresult *r, const char *what)
    {
        const ExecStatusType st = PQresultStatus(r);
        if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) return Result(r);
        const std::string why = r ? PQresultErrorMessage(r) : PQerrorMessage(conn_);
        PQclear(r);
        const std::string line = std::string("PostgreSQL (") + what + "): " + why.substr(0, why.find('\n'));
        // Only the state of the connection tells the two apart: Broken makes once() try again,
        // while an error on a live connection, such as a violated constraint, would just fail the
        // same way twice.
        if (PQstatus(conn_) != CONNECTION_OK) throw Broken(line);
        throw StorageError(line);
    }

    Result run(const char *name, const Params &p, bool binary_result = false)
    {
        std::vector<const char *> values;
        std::vector<int> lengths;
        // The lengths matter for binary values only; for text libpq reads up to the terminating
        // zero, which data() supplies. The pointers refer into p, which outlives the call.
        for (const auto &v : p.values) values.push_back(v.data()), lengths.push_back(int(v.size()));
        return check(PQexecPrepared(conn_, name, int(values.size()), values.data(), lengths.data(), p.binary.data(),
                                    binary_result ? 1 : 0),
                     name);
    }

    // PQexec, unlike a prepared statement, accepts several statements in one string, which the
    // migrations need.
    void plain(const char *sql) { check(PQexec(conn_, sql), "exec"); }

    // One operation under the lock, again on a new connection when the old one broke.
    void once(const std::function<void()> &op)
    {
        // One connection serves all threads of the process, so operations take turns. The mutex is
        // not recursive: an op that called once() or tx() would wait for itself.
        std::lock_guard<std::mutex> hold(lock_);
        for (int attempt = 0;; attempt++) {
            try {
                // Also picks up after an earlier operation that failed for good and left conn_
                // null, so the storage recovers when the server is back.
                if (conn_ == nullptr || PQstatus(conn_) != CONNECTION_OK) connect();
                prepare();
                op();
                return;
            } catch (const Broken &e) {
                // Two attempts at most. The second failure goes to the caller.
                if (attempt > 0) throw;
                log_line("%s; connecting again", e.what());
                PQfinish(conn_);
                conn_ = nullptr;
            } catch (const StorageError &) {
                // Reached when connecting itself failed, or when a statement failed on a live
                // connection. The first is tried once more; the second is passed on at once.
                if (attempt > 0 || (conn_ != nullptr && PQstatus(conn_) == CONNECTION_OK)) throw;
                PQfinish(conn_);
                conn_ = nullptr;
            }
        }
    }

    // Makes op all or nothing. A retry starts again from BEGIN and runs op whole, and an op that
    // returns early still commits, which releases its row locks.
    void tx(const std::function<void()> &op)
    {
        once([&] {
            plain("BEGIN");
            try {
                op();
                plain("COMMIT");
            } catch (...) {
                // Sent without check(), so a failing ROLLBACK cannot replace the error being
                // reported. On a dead connection the server drops the transaction by itself.
                if (PQstatus(conn_) == CONNECTION_OK) PQclear(PQexec(conn_, "ROLLBACK"));
                throw;
            }
        });
    }

    // Serves both lookups, which differ only in their WHERE clause.
    std::optional<Submission> find(const char *statement, const std::string &key)
    {
        std::optional<Submission> out;
        once([&] {
            Result r = run(statement, Params().t(key));
            out.reset();
            if (r.rows() > 0) out = read_submission(r, 0);
        });
        return out;
    }

    // The indexes are positions in submission_columns: kills take 8 to 11, so frames is 12 and
    // failures 16.
    static Submission read_submission(const Result &r, int i)
    {
        Submission s;
        s.id = r.text(i, 0);
        s.ticket = r.text(i, 1);
        s.sha256 = r.text(i, 2);
        s.name = r.text(i, 3);
        s.state = r.text(i, 4);
        s.reason = r.text(i, 5);
        s.detail = r.text(i, 6);
        s.score = r.i64(i, 7);
        for (int k = 0; k < 4; k++) s.kills[k] = int(r.i64(i, 8 + k));
        s.frames = int(r.i64(i, 12));
        s.flags = r.text(i, 13);
        s.listed = r.i64(i, 14) != 0;
        s.received_ms = r.i64(i, 15);
        s.failures = int(r.i64(i, 16));
        return s;
    }

    // Under an advisory lock, so front ends and workers starting together migrate once.
    void migrate()
    {
        std::lock_guard<std::mutex> hold(lock_);
        // Waits until another process that is migrating lets go; the version is read after that,
        // so the late one finds the work done. The lock belongs to the session and not to a
        // transaction, so it spans the separate transactions below and must be released by hand.
        plain("SELECT pg_advisory_lock(7304021)");
        try {
            // Nothing is written to a database already at this schema, so a read-only one
            // (a standby) still serves the board's reads.
            const bool made = check(PQexec(conn_, "SELECT to_regclass('schema_version') IS NOT NULL"), "schema")
                                  .text(0, 0) == "t";
            if (!made) plain("CREATE TABLE IF NOT EXISTS schema_version(version INTEGER NOT NULL)");
            // An empty table means version 0, a fresh database.
            const long version = long(check(PQexec(conn_, "SELECT COALESCE(MAX(version), 0) FROM schema_version"),
                                            "schema").i64(0, 0));
            const long known = long(sizeof migrations / sizeof migrations[0]);
            // Tables made by a newer program may not fit these statements, so opening stops before
            // anything is touched.
            if (version > known) throw StorageError("the database is of a newer board (schema " + std::to_string(version) + ")");
            // A fresh database starts at entry 0 and records version 1. One already at the known
            // version skips the loop and writes nothing.
            for (long m = version; m < known; m++) {
                plain("BEGIN");
                try {
                    // The tables and their version row commit together, so a stop halfway leaves
                    // the database at the previous version and the entry can be run again.
                    plain(migrations[m]);
                    const std::string v = std::to_string(m + 1);
                    const char *values[] = {v.c_str()};
                    check(PQexecParams(conn_, "INSERT INTO schema_version(version) VALUES($1)", 1, nullptr, values,
                                       nullptr, nullptr, 0), "schema");
                    plain("COMMIT");
                } catch (...) {
                    PQclear(PQexec(conn_, "ROLLBACK"));
                    throw;
                }
            }
            // The statements on the tables as they now stand.
            prepared_ = false;
            prepare();
        } catch (...) {
            // Not checked, so the first error is the one the caller sees.
            PQclear(PQexec(conn_, "SELECT pg_advisory_unlock(7304021)"));
            throw;
        }
        plain("SELECT pg_advisory_unlock(7304021)");
    }

    // Kept for connecting again later.
    std::string url_;
    // Null while there is no connection. PQfinish accepts that, so the cleanup paths need no test.
    PGconn *conn_ = nullptr;
    bool prepared_ = false;
    std::mutex lock_;
};

}  // namespace

// The constructor connects and migrates, so an unreachable server or a newer schema throws
// StorageError here and not at the first request.
std::unique_ptr<Storage> open_postgres(const std::string &url) { return std::make_unique<Postgres>(url); }

}  // namespace board
