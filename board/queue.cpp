/*
 * Takes pending submissions from the storage and settles them by running the verifier on their
 * replays. Each worker thread loops in run with a storage of its own: it claims a job under a
 * fresh owner name, hands it to verify, and claims again until nothing is pending, then sleeps
 * until a wake, the idle time or a stop. verify reports the outcome under that same owner name,
 * which is how a lost lease is noticed. The threads share the stop flag and a count of wakes kept
 * under lock_.
 */
#include "queue.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "util.h"

namespace board {

// verify compares this byte for byte with the verifier's output, newline included, so the two
// formats must change together.
std::string verdict_line(const Job &j)
{
    char line[160];
    std::snprintf(line, sizeof line, "verified: score %lld, kills %d %d %d %d, %d frames\n",
                  static_cast<long long>(j.score), j.kills[0], j.kills[1], j.kills[2], j.kills[3], j.frames);
    return line;
}

void Workers::start(int count)
{
    for (int i = 0; i < count; i++) threads_.emplace_back([this, i] { run(i); });
}

void Workers::wake()
{
    {
        std::lock_guard<std::mutex> hold(lock_);
        // Counted under the lock, so a wake that comes between an empty claim and the wait is not
        // lost.
        work_++;
    }
    cv_.notify_one();
}

void Workers::stop()
{
    stopping_ = true;
    cv_.notify_all();
    for (auto &t : threads_)
        if (t.joinable()) t.join();
    threads_.clear();
}

void Workers::run(int index)
{
    char host[256] = "?";
    gethostname(host, sizeof host - 1);
    // Host, process and thread number, with random digits and a counter added for each claim, keep
    // owner names apart, so a worker whose lease ran out is not taken for the one that claimed the
    // job later, even if that is itself.
    const std::string owner_base = std::string(host) + ":" + std::to_string(getpid()) + ":" + std::to_string(index) + ":";
    std::unique_ptr<Storage> storage;
    long claims = 0;
    while (!stopping_) {
        try {
            if (!storage) storage = open_();
            const std::string owner = owner_base + random_hex(8) + ":" + std::to_string(++claims);
            if (auto job = storage->claim(owner, real_ms(), config_.lease_ms)) {
                verify(*storage, *job, owner);
                continue;
            }
        } catch (const std::exception &e) {
            log_line("worker %d: %s", index, e.what());
            storage.reset();  // opened again, so a restarted database is found again
        }
        std::unique_lock<std::mutex> hold(lock_);
        cv_.wait_for(hold, std::chrono::milliseconds(config_.idle_ms), [this] { return stopping_ || work_ > 0; });
        // One wake is used up per wait; one left over from a busy stretch costs only an empty
        // claim.
        if (work_ > 0) work_--;
    }
}

void Workers::verify(Storage &storage, const Job &job, const std::string &owner)
{
    const auto game = config_.games.find(job.version);
    if (game == config_.games.end()) {
        storage.finish(job.id, owner, "refused", "damaged", "no verifier for game " + job.version, 0, now_ms());
        return;
    }
    const VerifierRun run = run_verifier(game->second, job.replay, config_.limits, stopping_);
    if (run.stopped) {
        // A stop says nothing about the replay, so it is recorded neither as a verdict nor as a
        // failure.
        storage.release(job.id, owner);
        log_line("submission %s: verification stopped with the board, its lease released", job.id.c_str());
        return;
    }
    std::string err = run.err.substr(0, run.err.find('\n'));
    const std::string out = run.out.substr(0, 200);
    // The verifier's statuses (vextorm-verify(6)): 0 a whole round held, 1 the game
    // did something else, 2 no replay a player could make, 3 a stretch that held,
    // no round; 4, a verdict it could not write, is no verdict at all.
    if (run.exited && run.exit_status >= 0 && run.exit_status <= 3) {
        const std::string expected = verdict_line(job);
        std::string state = "refused", reason = run.exit_status >= 2 ? "damaged" : "mismatch";
        // run.out is compared whole, not the shortened copy. Exit 0 with another score is a
        // mismatch, as is exit 1; 2 and 3 are damaged.
        if (run.exit_status == 0 && run.out == expected) state = "verified", reason.clear();
        const std::string detail = run.exit_status == 2 ? "verifier: " + err
                                   : state == "verified" ? "" : "verifier (status " + std::to_string(run.exit_status) +
                                                                    "): " + out.substr(0, out.find('\n'));
        if (storage.finish(job.id, owner, state, reason, detail, run.ms, now_ms()))
            log_line("submission %s %s in %ld ms%s%s", job.id.c_str(), state.c_str(), run.ms,
                     detail.empty() ? "" : ": ", detail.c_str());
        else
            log_line("submission %s: its lease was lost before the verdict; another worker has it", job.id.c_str());
        return;
    }
    // A crash, a hang or a verdict it could not write: the submission's fault or
    // the machine's, so tried again, at most three times in all.
    std::string detail;
    if (!run.started) detail = "could not start the verifier: " + run.detail;
    else if (run.timed_out) detail = "the verifier hung and was killed after " + std::to_string(run.ms) + " ms";
    else if (run.signal) detail = std::string("the verifier crashed: ") + strsignal(run.signal);
    else detail = "the verifier exited " + std::to_string(run.exit_status) + (err.empty() ? "" : ": " + err);
    log_line("submission %s: %s", job.id.c_str(), detail.c_str());
    storage.failed(job.id, owner, detail, config_.failures_most, now_ms());
}

}  // namespace board
