// Verification as a queue: workers claim one pending submission at a time under
// a lease, run the verifier in its sandbox, and keep the verdict only while they
// still hold the lease. A worker killed mid-job loses nothing: its lease expires
// and another worker verifies the submission, once.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sandbox.h"
#include "storage.h"

namespace board {

struct QueueConfig {
    std::map<std::string, std::string> games;  // game version -> verifier
    SandboxLimits limits;
    int64_t lease_ms = 60000;
    int failures_most = 3;
    int idle_ms = 250;  // how often an idle worker looks for work another process queued
};

// The one line a verifier prints for a whole round that held, with its claims.
std::string verdict_line(const Job &j);

class Workers {
public:
    Workers(QueueConfig config, std::function<std::unique_ptr<Storage>()> open)
        : config_(std::move(config)), open_(std::move(open)) {}
    ~Workers() { stop(); }
    void start(int count);
    void wake();
    // Kills running verifiers, releases their leases and joins the threads.
    void stop();

private:
    void run(int index);
    void verify(Storage &storage, const Job &job, const std::string &owner);

    QueueConfig config_;
    std::function<std::unique_ptr<Storage>()> open_;
    std::vector<std::thread> threads_;
    std::atomic<bool> stopping_{false};
    std::mutex lock_;
    std::condition_variable cv_;
    long work_ = 0;
};

}  // namespace board
