// The board on HTTP through GNU libmicrohttpd: the limits that keep one client
// from starving the others, CORS for the origins named, TLS when given a key.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "service.h"

struct MHD_Daemon;
struct MHD_Connection;

namespace board {

struct HttpConfig {
    int listen_fd = -1;
    std::string tls_cert, tls_key;       // PEM text
    size_t memory_per_connection = 64 * 1024;
    unsigned timeout_seconds = 10;
    unsigned connections_per_ip = 32;
    unsigned connections_most = 1024;
    unsigned threads = 4;
    double requests_per_second = 30;     // per address prefix; 0: no limit
    std::vector<std::string> allow_origins;
    size_t replay_most = 1 << 20;
    size_t bodies_most = 64u << 20;      // the bytes all bodies being received may hold at once
};

class HttpServer {
public:
    HttpServer(const HttpConfig &config, Service &service) : config_(config), service_(service) {}
    ~HttpServer();
    bool start(std::string &why);
    // Stops taking connections, lets the requests in flight finish (at most
    // `wait_ms`), then stops.
    void stop(int wait_ms);
    long in_flight() const { return in_flight_; }

    // libmicrohttpd's callbacks.
    struct Conn;
    int on_request(MHD_Connection *c, const char *url, const char *method, const char *upload,
                   size_t *upload_size, void **state);
    void on_completed(void **state);

private:
    bool rate_allows(const std::string &prefix);
    bool hold(Conn *conn, size_t more);
    static Response busy_response();

    HttpConfig config_;
    Service &service_;
    MHD_Daemon *daemon_ = nullptr;
    std::atomic<long> in_flight_{0};
    std::atomic<size_t> bodies_held_{0};
    struct Buckets;
    Buckets *buckets_ = nullptr;
};

}  // namespace board
