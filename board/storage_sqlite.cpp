// The board in one SQLite file, in WAL mode, for one process and its own workers.
// One connection behind a lock: the board's transactions are short.
#include <sqlite3.h>

#include <cstring>
#include <map>
#include <mutex>

#include "storage.h"

namespace board {

namespace {

// Each migration once, in order; the version reached is kept in the file.
const char *const migrations[] = {
    R"(CREATE TABLE tickets(
         id TEXT PRIMARY KEY, token_hash TEXT NOT NULL, version TEXT NOT NULL, seed BIGINT NOT NULL,
         issued_ms BIGINT NOT NULL, expires_ms BIGINT NOT NULL,
         abandoned INTEGER NOT NULL DEFAULT 0, fast_mark INTEGER NOT NULL DEFAULT 0);
       CREATE INDEX tickets_token ON tickets(token_hash, issued_ms);
       CREATE TABLE marks(
         ticket TEXT NOT NULL, frame INTEGER NOT NULL, checkpoint TEXT NOT NULL, at_ms BIGINT NOT NULL,
         PRIMARY KEY(ticket, frame));
       CREATE TABLE submissions(
         id TEXT PRIMARY KEY, ticket TEXT NOT NULL UNIQUE, sha256 TEXT NOT NULL, replay BLOB NOT NULL,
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

// Answers the Storage calls with short SQL on one connection. Methods that write open a Tx, which
// takes the lock and begins a transaction; methods that only read take the lock themselves.
// Statements come from q(), which keeps them prepared in cache_, and the Q handle resets them. A Q
// is declared after the Tx or the lock, so it is reset first, before a rollback and before another
// thread can reach the same statement.
class Sqlite final : public Storage {
public:
    explicit Sqlite(const std::string &path)
    {
        const int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE |
                                       SQLITE_OPEN_FULLMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            // A failed open can still leave a handle, and the message belongs to it, so the text
            // is copied before the close. The destructor does not run when the constructor throws,
            // hence the close here.
            const std::string why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
            sqlite3_close(db_);
            db_ = nullptr;
            throw StorageError("cannot open " + path + ": " + why);
        }
        sqlite3_busy_timeout(db_, 5000);
        exec("PRAGMA foreign_keys = ON");
        // WAL where the file can take it; a read-only database still answers reads.
        if (!sqlite3_db_readonly(db_, "main")) {
            // The journal mode cannot change inside a transaction, so this comes before migrate().
            // WAL stays recorded in the file, while synchronous is set anew for each connection.
            // NORMAL under WAL keeps the file consistent after a power cut, though the latest
            // commits may be lost.
            exec("PRAGMA journal_mode = WAL");
            exec("PRAGMA synchronous = NORMAL");
        }
        migrate();
    }
    ~Sqlite() override
    {
        // Statements go before the connection: sqlite3_close refuses while one of them is left.
        for (auto &s : cache_) sqlite3_finalize(s.second);
        sqlite3_close(db_);
    }

    // Stores a ticket after abandoning the oldest open ones of the same token_hash, so that at
    // most open_most are open with the new one counted. Open means not abandoned, not expired at
    // now and without a submission. An open_most of 0 or less sets no limit. If the insert fails,
    // the rollback reopens the tickets just abandoned.
    void issue_ticket(const Ticket &t, int open_most, int64_t now) override
    {
        Tx tx(*this);
        Q open = q("SELECT id FROM tickets WHERE token_hash = ? AND abandoned = 0 AND expires_ms > ? "
                   "AND id NOT IN (SELECT ticket FROM submissions) ORDER BY issued_ms, rowid");
        open.text(1, t.token_hash).i64(2, now);
        std::vector<std::string> ids;
        while (open.row()) ids.push_back(open.text(0));
        // With 5 open tickets and open_most 3, i takes 0, 1 and 2: three are abandoned, two stay,
        // and the new one makes three.
        for (size_t i = 0; i + open_most <= ids.size() && open_most > 0; i++) {
            Q a = q("UPDATE tickets SET abandoned = 1 WHERE id = ?");
            a.text(1, ids[i]).done();
        }
        Q ins = q("INSERT INTO tickets(id, token_hash, version, seed, issued_ms, expires_ms) VALUES(?, ?, ?, ?, ?, ?)");
        ins.text(1, t.id).text(2, t.token_hash).text(3, t.version).i64(4, t.seed).i64(5, t.issued_ms).i64(6, t.expires_ms).done();
        tx.commit();
    }

    long tickets_since(const std::string &token_hash, int64_t since) override
    {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        Q c = q("SELECT COUNT(*) FROM tickets WHERE token_hash = ? AND issued_ms >= ?");
        c.text(1, token_hash).i64(2, since);
        return c.row() ? c.i64(0) : 0;
    }

    // Returns how often prefix was noted from since onward, without this call, because the count
    // comes before the insert; a first call gives 0. Rows older than forget_before are deleted
    // first, whatever their prefix, so a forget_before later than since would shorten the count.
    long note_prefix(const std::string &prefix, int64_t now, int64_t since, int64_t forget_before) override
    {
        Tx tx(*this);
        q("DELETE FROM prefixes WHERE at_ms < ?").i64(1, forget_before).done();
        Q c = q("SELECT COUNT(*) FROM prefixes WHERE prefix = ? AND at_ms >= ?");
        c.text(1, prefix).i64(2, since);
        const long n = c.row() ? c.i64(0) : 0;
        c.reset();
        q("INSERT INTO prefixes(prefix, at_ms) VALUES(?, ?)").text(1, prefix).i64(2, now).done();
        tx.commit();
        return n;
    }

    std::optional<Ticket> ticket(const std::string &id) override
    {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        Q s = q("SELECT id, token_hash, version, seed, issued_ms, expires_ms, abandoned, fast_mark FROM tickets WHERE id = ?");
        s.text(1, id);
        if (!s.row()) return std::nullopt;
        Ticket t;
        t.id = s.text(0);
        t.token_hash = s.text(1);
        t.version = s.text(2);
        t.seed = static_cast<uint32_t>(s.i64(3));
        t.issued_ms = s.i64(4);
        t.expires_ms = s.i64(5);
        t.abandoned = s.i64(6) != 0;
        t.fast_mark = s.i64(7) != 0;
        return t;
    }

    // Takes a mark only for a ticket that exists, has no submission and whose last frame is below
    // m.frame. Checks and insert share a transaction, so two marks arriving together cannot both
    // pass against the same last frame. Expiry and abandonment are not looked at here. An early
    // return rolls back a transaction that wrote nothing.
    MarkResult add_mark(const std::string &ticket, const Mark &m, bool fast) override
    {
        Tx tx(*this);
        // The three subqueries give exactly one row even for an unknown ticket. Without marks the
        // last frame is 0, so the first must be at least 1; after a mark at 600, another 600 is
        // out of order and 601 is taken.
        Q e = q("SELECT (SELECT COUNT(*) FROM tickets WHERE id = ?), (SELECT COUNT(*) FROM submissions WHERE ticket = ?), "
                "(SELECT COALESCE(MAX(frame), 0) FROM marks WHERE ticket = ?)");
        e.text(1, ticket).text(2, ticket).text(3, ticket);
        e.row();
        const bool known = e.i64(0) > 0, replayed = e.i64(1) > 0;
        const long last = e.i64(2);
        e.reset();
        if (!known) return MarkResult::unknown;
        if (replayed || m.frame <= last) return MarkResult::out_of_order;
        q("INSERT INTO marks(ticket, frame, checkpoint, at_ms) VALUES(?, ?, ?, ?)")
            .text(1, ticket).i64(2, m.frame).text(3, m.checkpoint).i64(4, m.at_ms).done();
        if (fast) q("UPDATE tickets SET fast_mark = 1 WHERE id = ?").text(1, ticket).done();
        tx.commit();
        return MarkResult::taken;
    }

    std::vector<Mark> marks(const std::string &ticket) override
    {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        Q s = q("SELECT frame, checkpoint, at_ms FROM marks WHERE ticket = ? ORDER BY frame");
        s.text(1, ticket);
        std::vector<Mark> out;
        while (s.row()) out.push_back(Mark{static_cast<int>(s.i64(0)), s.text(1), s.i64(2)});
        return out;
    }

    // Inserts a submission unless its ticket already has one. In that case sub is overwritten with
    // the stored row, the new replay is dropped and the result is false. The write lock is held
    // from before the lookup, so no other writer can come between it and the insert.
    bool put_submission(Submission &sub, const std::string &replay) override
    {
        Tx tx(*this);
        if (auto old = find_submission("ticket", sub.ticket)) {
            sub = *old;
            return false;
        }
        Q ins = q("INSERT INTO submissions(id, ticket, sha256, replay, name, state, reason, detail, score, kill_good, "
                  "kill_bad, kill_thug, kill_hvt, frames, flags, listed, received_ms) "
                  "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        ins.text(1, sub.id).text(2, sub.ticket).text(3, sub.sha256).blob(4, replay).text(5, sub.name)
            .text(6, sub.state).text(7, sub.reason).text(8, sub.detail).i64(9, sub.score);
        // Parameters 10 to 13 are good, bad, thug, hvt; the loops in claim(), board() and
        // find_submission() read kills back in this same order.
        for (int i = 0; i < 4; i++) ins.i64(10 + i, sub.kills[i]);
        ins.i64(14, sub.frames).text(15, sub.flags).i64(16, sub.listed ? 1 : 0).i64(17, sub.received_ms).done();
        tx.commit();
        return true;
    }

    std::optional<Submission> submission(const std::string &id) override
    {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        return find_submission("id", id);
    }
    std::optional<Submission> submission_of_ticket(const std::string &ticket) override
    {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        return find_submission("ticket", ticket);
    }

    // Gives the place of s and the size of the board as if s were verified and listed, whatever
    // its stored state. Its own row is left out of both counts and added back as 1: with 3 better
    // rounds among 9 others the result is {4, 10}. Equal scores go to the earlier received_ms,
    // then the smaller id, which is the order board() sorts by.
    std::pair<long, long> rank(const Submission &s) override
    {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        Q r = q("SELECT COUNT(*) FROM submissions WHERE state = 'verified' AND listed = 1 AND id <> ? AND "
                "(score > ? OR (score = ? AND (received_ms < ? OR (received_ms = ? AND id < ?))))");
        r.text(1, s.id).i64(2, s.score).i64(3, s.score).i64(4, s.received_ms).i64(5, s.received_ms).text(6, s.id);
        r.row();
        const long above = r.i64(0);
        r.reset();
        Q n = q("SELECT COUNT(*) FROM submissions WHERE state = 'verified' AND listed = 1 AND id <> ?");
        n.text(1, s.id);
        n.row();
        return {above + 1, n.i64(0) + 1};
    }

    // Leases the pending submission that has waited longest, or returns nothing when none is free.
    // A lease taken at 1000 for 500 ends at 1500 and can be claimed over from 1501, so a worker
    // that died needs no cleanup. The write lock comes before the SELECT, so two workers cannot
    // pick the same row.
    std::optional<Job> claim(const std::string &owner, int64_t now, int64_t lease_ms) override
    {
        Tx tx(*this);
        Q s = q("SELECT s.id, s.replay, s.score, s.kill_good, s.kill_bad, s.kill_thug, s.kill_hvt, s.frames, t.version "
                "FROM submissions s JOIN tickets t ON t.id = s.ticket WHERE s.state = 'pending' AND "
                "(s.lease_until_ms IS NULL OR s.lease_until_ms < ?) ORDER BY s.received_ms, s.id LIMIT 1");
        s.i64(1, now);
        if (!s.row()) return std::nullopt;
        Job j;
        j.id = s.text(0);
        j.replay = s.blob(1);
        j.score = s.i64(2);
        for (int i = 0; i < 4; i++) j.kills[i] = static_cast<int>(s.i64(3 + i));
        j.frames = static_cast<int>(s.i64(7));
        j.version = s.text(8);
        s.reset();
        q("UPDATE submissions SET lease_owner = ?, lease_until_ms = ? WHERE id = ?")
            .text(1, owner).i64(2, now + lease_ms).text(3, j.id).done();
        tx.commit();
        return j;
    }

    // Records the outcome if owner still holds the lease of a pending submission, and returns
    // whether it did. A worker whose lease was claimed over, or a second finish, matches no row
    // and gets false. The end of the lease is not checked: a late worker succeeds as long as
    // nobody else has claimed the row.
    bool finish(const std::string &id, const std::string &owner, const std::string &state, const std::string &reason,
                const std::string &detail, long verify_ms, int64_t now) override
    {
        Tx tx(*this);
        q("UPDATE submissions SET state = ?, reason = ?, detail = ?, verify_ms = ?, done_ms = ?, lease_owner = NULL, "
          "lease_until_ms = NULL WHERE id = ? AND lease_owner = ? AND state = 'pending'")
            .text(1, state).text(2, reason).text(3, detail).i64(4, verify_ms).i64(5, now).text(6, id).text(7, owner).done();
        // This counts the rows of the latest write on the connection, so it is read before another
        // write can run; the Tx keeps other threads out meanwhile.
        const bool changed = sqlite3_changes(db_) == 1;
        tx.commit();
        return changed;
    }

    // Counts a failed attempt and gives the lease back, so the submission can be claimed again at
    // once. With most at 3, two failures leave it pending and the third refuses it.
    void failed(const std::string &id, const std::string &owner, const std::string &detail, int most,
                int64_t now) override
    {
        Tx tx(*this);
        q("UPDATE submissions SET failures = failures + 1, detail = ?, lease_owner = NULL, lease_until_ms = NULL "
          "WHERE id = ? AND lease_owner = ? AND state = 'pending'")
            .text(1, detail).text(2, id).text(3, owner).done();
        // The owner cannot be a condition here, since the UPDATE above has just cleared it. The
        // raised count is already visible inside the same transaction.
        q("UPDATE submissions SET state = 'refused', reason = 'limit', done_ms = ? WHERE id = ? AND state = 'pending' "
          "AND failures >= ?")
            .i64(1, now).text(2, id).i64(3, most).done();
        tx.commit();
    }

    // Gives the lease back without counting a failure. received_ms stays, so the submission keeps
    // its place in the queue; a caller that no longer holds the lease changes nothing.
    void release(const std::string &id, const std::string &owner) override
    {
        Tx tx(*this);
        q("UPDATE submissions SET lease_owner = NULL, lease_until_ms = NULL WHERE id = ? AND lease_owner = ?")
            .text(1, id).text(2, owner).done();
        tx.commit();
    }

    // Returns one page, and in *total the number of rows on all pages; total must not be null. An
    // offset past the end gives an empty page with the full total.
    std::vector<Entry> board(int64_t since, int limit, long offset, long *total) override
    {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        Q n = q("SELECT COUNT(*) FROM submissions WHERE state = 'verified' AND listed = 1 AND received_ms >= ?");
        n.i64(1, since);
        n.row();
        *total = n.i64(0);
        n.reset();
        // id as the last key settles full ties, so rows do not trade places between pages.
        Q s = q("SELECT name, sha256, flags, score, kill_good, kill_bad, kill_thug, kill_hvt, frames, received_ms "
                "FROM submissions WHERE state = 'verified' AND listed = 1 AND received_ms >= ? "
                "ORDER BY score DESC, received_ms, id LIMIT ? OFFSET ?");
        s.i64(1, since).i64(2, limit).i64(3, offset);
        std::vector<Entry> out;
        while (s.row()) {
            Entry e;
            e.name = s.text(0);
            e.sha256 = s.text(1);
            e.flags = s.text(2);
            e.score = s.i64(3);
            for (int i = 0; i < 4; i++) e.kills[i] = static_cast<int>(s.i64(4 + i));
            e.frames = static_cast<int>(s.i64(8));
            e.at_ms = s.i64(9);
            out.push_back(e);
        }
        return out;
    }

    // One verified row with the hash is enough. listed plays no part, so a round taken off the
    // board keeps its replay available here.
    std::optional<std::string> verified_replay(const std::string &sha256) override
    {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        Q s = q("SELECT replay FROM submissions WHERE sha256 = ? AND state = 'verified' LIMIT 1");
        s.text(1, sha256);
        if (!s.row()) return std::nullopt;
        return s.blob(0);
    }

    // round may be an id or a sha256, and a hash reaches every submission that carries it. The
    // result counts matched rows, including those that already had the wanted value.
    long set_listed(const std::string &round, bool listed) override
    {
        Tx tx(*this);
        q("UPDATE submissions SET listed = ? WHERE id = ? OR sha256 = ?").i64(1, listed ? 1 : 0).text(2, round).text(3, round).done();
        const long n = sqlite3_changes(db_);
        tx.commit();
        return n;
    }

    Stats stats() override
    {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        Stats st;
        Q s = q("SELECT state, COUNT(*) FROM submissions GROUP BY state ORDER BY state");
        while (s.row()) st.by_state.emplace_back(s.text(0), s.i64(1));
        s.reset();
        // SUM over no rows is NULL, hence the COALESCE for an empty queue. A lapsed lease still
        // counts as leased until it is claimed over or cleared.
        Q w = q("SELECT COUNT(*), COALESCE(SUM(CASE WHEN lease_owner IS NOT NULL THEN 1 ELSE 0 END), 0) "
                "FROM submissions WHERE state = 'pending'");
        w.row();
        st.queue = w.i64(0);
        st.leased = w.i64(1);
        w.reset();
        // finish() fills verify_ms whatever the outcome, so these figures cover refused runs as
        // well as verified ones.
        Q v = q("SELECT COUNT(verify_ms), COALESCE(AVG(verify_ms), 0), COALESCE(MAX(verify_ms), 0) FROM submissions "
                "WHERE verify_ms IS NOT NULL");
        v.row();
        st.verified_runs = v.i64(0);
        st.verify_ms_mean = v.f64(1);
        st.verify_ms_max = v.f64(2);
        return st;
    }

private:
    // A cached prepared statement, reset when the holder goes.
    class Q {
    public:
        Q(Sqlite &db, sqlite3_stmt *s) : db_(db), s_(s) {}
        // Emptying the source keeps its destructor from resetting the statement that the new
        // handle now uses.
        Q(Q &&o) noexcept : db_(o.db_), s_(o.s_) { o.s_ = nullptr; }
        ~Q() { reset(); }
        // Parameters count from 1, columns from 0. SQLITE_TRANSIENT makes SQLite copy the bytes,
        // so v may be gone before the statement runs.
        Q &text(int i, const std::string &v) { return check(sqlite3_bind_text(s_, i, v.data(), int(v.size()), SQLITE_TRANSIENT)); }
        // An empty string still has a non-null data(), so it is stored as a blob of length zero,
        // not as NULL, which the replay column would refuse.
        Q &blob(int i, const std::string &v) { return check(sqlite3_bind_blob(s_, i, v.data(), int(v.size()), SQLITE_TRANSIENT)); }
        Q &i64(int i, int64_t v) { return check(sqlite3_bind_int64(s_, i, v)); }
        bool row()
        {
            const int rc = sqlite3_step(s_);
            if (rc == SQLITE_ROW) return true;
            if (rc == SQLITE_DONE) return false;
            throw StorageError(std::string("SQLite: ") + sqlite3_errmsg(db_.db_));
        }
        void done() { while (row()) {} reset(); }
        // sqlite3_reset repeats the error of the last step, which row() has already thrown, so its
        // result is ignored. Clearing the bindings keeps values from reaching the next user of the
        // cached statement.
        void reset()
        {
            if (s_ == nullptr) return;
            sqlite3_reset(s_);
            sqlite3_clear_bindings(s_);
        }
        std::string text(int c)
        {
            const unsigned char *t = sqlite3_column_text(s_, c);
            // The length is asked after the text, because fetching the text may convert the value.
            // It also keeps bytes after an embedded zero; NULL becomes an empty string.
            return t ? std::string(reinterpret_cast<const char *>(t), size_t(sqlite3_column_bytes(s_, c))) : std::string();
        }
        std::string blob(int c)
        {
            const void *b = sqlite3_column_blob(s_, c);
            return b ? std::string(static_cast<const char *>(b), size_t(sqlite3_column_bytes(s_, c))) : std::string();
        }
        int64_t i64(int c) { return sqlite3_column_int64(s_, c); }
        double f64(int c) { return sqlite3_column_double(s_, c); }

    private:
        Q &check(int rc)
        {
            if (rc != SQLITE_OK) throw StorageError(std::string("SQLite bind: ") + sqlite3_errmsg(db_.db_));
            return *this;
        }
        Sqlite &db_;
        sqlite3_stmt *s_;
    };

    // One transaction, under the connection's lock; rolled back unless committed.
    class Tx {
    public:
        // hold_ is initialised before the body runs, so the lock is held before BEGIN. IMMEDIATE
        // takes the write lock at once, so a method that reads and then writes waits here instead
        // of failing halfway. If BEGIN throws, ~Tx does not run, but hold_ still lets go. SQLite
        // refuses a Tx inside a Tx.
        explicit Tx(Sqlite &db) : db_(db), hold_(db.lock_) { db_.exec("BEGIN IMMEDIATE"); }
        void commit()
        {
            db_.exec("COMMIT");
            // Reached only when COMMIT succeeded; if it threw, the destructor still rolls back.
            open_ = false;
        }
        ~Tx()
        {
            // exec() could throw, and an exception leaving a destructor ends the process. hold_ is
            // released after this body, so the rollback is still under the lock.
            if (open_) sqlite3_exec(db_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
        }

    private:
        Sqlite &db_;
        std::lock_guard<std::recursive_mutex> hold_;
        bool open_ = true;
    };

    // Finds a statement by its SQL text, preparing it on first use. Equal texts share one
    // statement, so no second Q may be made for a text while the first is in use. Entries stay
    // until the destructor, so the SQL should be constant, with values bound. The caller holds the
    // lock.
    Q q(const char *sql)
    {
        auto it = cache_.find(sql);
        if (it == cache_.end()) {
            sqlite3_stmt *s = nullptr;
            if (sqlite3_prepare_v2(db_, sql, -1, &s, nullptr) != SQLITE_OK)
                throw StorageError(std::string("SQLite prepare: ") + sqlite3_errmsg(db_));
            it = cache_.emplace(sql, s).first;
        }
        return Q(*this, it->second);
    }

    void exec(const char *sql)
    {
        char *err = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
            const std::string why = err ? err : "unknown";
            sqlite3_free(err);
            throw StorageError("SQLite: " + why);
        }
    }

    // by chooses between two fixed statements: "id", or the ticket for anything else. Both columns
    // are unique, so at most one row matches. The replay is left out of the result. The caller
    // holds the lock.
    std::optional<Submission> find_submission(const char *by, const std::string &key)
    {
        Q s = q(std::strcmp(by, "id") == 0
                    ? "SELECT id, ticket, sha256, name, state, reason, detail, score, kill_good, kill_bad, kill_thug, "
                      "kill_hvt, frames, flags, listed, received_ms, failures FROM submissions WHERE id = ?"
                    : "SELECT id, ticket, sha256, name, state, reason, detail, score, kill_good, kill_bad, kill_thug, "
                      "kill_hvt, frames, flags, listed, received_ms, failures FROM submissions WHERE ticket = ?");
        s.text(1, key);
        if (!s.row()) return std::nullopt;
        Submission r;
        r.id = s.text(0);
        r.ticket = s.text(1);
        r.sha256 = s.text(2);
        r.name = s.text(3);
        r.state = s.text(4);
        r.reason = s.text(5);
        r.detail = s.text(6);
        r.score = s.i64(7);
        for (int i = 0; i < 4; i++) r.kills[i] = static_cast<int>(s.i64(8 + i));
        r.frames = static_cast<int>(s.i64(12));
        r.flags = s.text(13);
        r.listed = s.i64(14) != 0;
        r.received_ms = s.i64(15);
        r.failures = static_cast<int>(s.i64(16));
        return r;
    }

    // Brings the file to the newest schema. Each migration commits together with its number, so a
    // failure leaves the last complete version and the next start goes on from there. A new file
    // is at 0, runs migrations[0] and records 1. New migrations go at the end: editing an applied
    // one does nothing to existing files.
    void migrate()
    {
        std::lock_guard<std::recursive_mutex> hold(lock_);
        exec("CREATE TABLE IF NOT EXISTS schema_version(version INTEGER NOT NULL)");
        long version = 0;
        {
            Q v = q("SELECT COALESCE(MAX(version), 0) FROM schema_version");
            if (v.row()) version = v.i64(0);
        }
        const long known = long(sizeof migrations / sizeof migrations[0]);
        if (version > known) throw StorageError("the database is of a newer board (schema " + std::to_string(version) + ")");
        for (long m = version; m < known; m++) {
            exec("BEGIN IMMEDIATE");
            try {
                exec(migrations[m]);
                q("INSERT INTO schema_version(version) VALUES(?)").i64(1, m + 1).done();
                exec("COMMIT");
            } catch (...) {
                sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
                throw;
            }
        }
    }

    sqlite3 *db_ = nullptr;
    std::recursive_mutex lock_;
    std::map<std::string, sqlite3_stmt *> cache_;
};

}  // namespace

std::unique_ptr<Storage> open_sqlite(const std::string &path) { return std::make_unique<Sqlite>(path); }

std::unique_ptr<Storage> open_storage(const std::string &where)
{
    // rfind from position 0 can match only at the start, so a path with such text further in still
    // opens as a file.
    if (where.rfind("postgresql://", 0) == 0 || where.rfind("postgres://", 0) == 0) return open_postgres(where);
    return open_sqlite(where);
}

}  // namespace board
