// The protocol of docs/board-protocol.md, apart from HTTP itself: a request in,
// an answer out. The checks run cheapest first; every refusal is one of the
// contract's generic words, its detail in the board's log.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "storage.h"

struct sockaddr;

namespace board {

struct Config {
    std::string board_version;
    std::map<std::string, std::string> games;  // game version -> its verifier
    std::vector<uint32_t> test_seeds;          // handed out in turn, for the tests
    int open_tickets = 2;
    int64_t ticket_ms = 2 * 3600 * 1000;       // a ticket is open this long after issue
    int64_t resend_ms = 24 * 3600 * 1000;      // the same replay may be sent again this long
    long tickets_per_token_hour = 30;
    long tickets_per_prefix_hour = 600;
    size_t replay_most = 1 << 20;
    std::vector<std::string> allow_origins;
    std::string web_dir;                       // the browser build served at /play/
};

struct Request {
    std::string method, path, body;
    std::map<std::string, std::string> query;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string prefix;                          // the client's /24 or /48
};

struct Response {
    int status = 200;
    std::string type = "application/json; charset=utf-8";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    int fd = -1;  // a file to send instead of body, of fd_size bytes
    uint64_t fd_size = 0;
};

Response error_response(int status, const std::string &word, const std::string &detail);

class Service {
public:
    Service(const Config &config, Storage &storage, std::function<void()> queued)
        : config_(config), storage_(storage), queued_(std::move(queued)) {}
    Response handle(const Request &r);

private:
    Response tickets(const Request &r, const std::string &token_hash);
    Response mark(const Request &r, const std::string &ticket, const std::string &token_hash);
    Response replay(const Request &r, const std::string &ticket, const std::string &token_hash);
    Response submission(const std::string &id, const std::string &token_hash);
    Response board_page(const Request &r);
    Response replay_bytes(const std::string &sha);
    Response play_file(const std::string &rest);
    Response route(const Request &r);
    Response submission_answer(const Submission &s, int status);

    const Config &config_;
    Storage &storage_;
    std::function<void()> queued_;
    std::mutex seed_lock_;
    size_t next_seed_ = 0;
};

// The /24 of an IPv4 address or the /48 of an IPv6 one, as text.
std::string address_prefix(const ::sockaddr *address);

}  // namespace board
