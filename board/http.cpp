/*
 * Serves the board's HTTP requests through libmicrohttpd, which calls on_request first with the
 * headers alone, then for each piece of the body, then once more with no data left. A Conn hung on
 * libmicrohttpd's state pointer carries the request between those calls, and on_completed frees it
 * and gives back what it had counted. The first call applies the size, memory and rate limits, and
 * only the last hands the whole request to the Service. Requests run on several threads at once,
 * so the shared counters are atomic and the rate buckets have a lock.
 */
#include "http.h"

#include <microhttpd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "util.h"

namespace board {

// One request between its first callback and on_completed. on_request makes it and on_completed
// deletes it, whichever way the request ended, so no other place may free it.
struct HttpServer::Conn {
    Request request;
    bool replay = false;
    // The largest body this request may have, in bytes. dropped counts what was thrown away; once
    // it is above 0 the body is no longer kept and the request ends in a refusal.
    size_t most = 0;
    size_t dropped = 0;
    size_t held = 0;     // bytes of all bodies counted against bodies_most for this one
    bool busy = false;   // the bodies in flight already hold all the board gives them
};

// A token bucket per address prefix, on the real clock: a rate per second is no
// rule of the contract, so the test clock does not move it.
struct HttpServer::Buckets {
    struct Bucket {
        double tokens;
        int64_t at;
    };
    std::mutex lock;
    std::map<std::string, Bucket> by_prefix;
    int64_t pruned = 0;
};

namespace {

MHD_Result call_request(void *cls, MHD_Connection *c, const char *url, const char *method, const char *,
                        const char *upload, size_t *upload_size, void **state)
{
    return static_cast<HttpServer *>(cls)->on_request(c, url, method, upload, upload_size, state) ? MHD_YES : MHD_NO;
}

void call_completed(void *cls, MHD_Connection *, void **state, MHD_RequestTerminationCode)
{
    static_cast<HttpServer *>(cls)->on_completed(state);
}

// Header names have no case in HTTP, so they are stored in lower case and on_request can look up
// origin and content-length directly. emplace keeps the first of a repeated header.
MHD_Result take_value(void *cls, MHD_ValueKind, const char *key, const char *value)
{
    auto *into = static_cast<std::map<std::string, std::string> *>(cls);
    if (key == nullptr) return MHD_YES;
    std::string k = key;
    std::transform(k.begin(), k.end(), k.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
    into->emplace(k, value ? value : "");
    return MHD_YES;
}

MHD_Result take_query(void *cls, MHD_ValueKind, const char *key, const char *value)
{
    auto *into = static_cast<std::map<std::string, std::string> *>(cls);
    if (key != nullptr) into->emplace(key, value ? value : "");
    return MHD_YES;
}

bool send(MHD_Connection *c, const Response &r, const std::string &origin, bool allowed)
{
    // For a file, libmicrohttpd takes the descriptor over and closes it with the response; a body
    // in memory is copied, since r may be gone before the bytes are sent.
    MHD_Response *resp = r.fd >= 0 ? MHD_create_response_from_fd64(r.fd_size, r.fd)
                                   : MHD_create_response_from_buffer(r.body.size(), const_cast<char *>(r.body.data()),
                                                                     MHD_RESPMEM_MUST_COPY);
    if (resp == nullptr) return false;
    if (!r.type.empty()) MHD_add_response_header(resp, "Content-Type", r.type.c_str());
    MHD_add_response_header(resp, "X-Content-Type-Options", "nosniff");
    if (r.fd < 0 && r.type.rfind("application/json", 0) == 0) MHD_add_response_header(resp, "Cache-Control", "no-store");
    for (const auto &h : r.headers) MHD_add_response_header(resp, h.first.c_str(), h.second.c_str());
    if (allowed) {
        MHD_add_response_header(resp, "Access-Control-Allow-Origin", origin.c_str());
        MHD_add_response_header(resp, "Vary", "Origin");
    }
    const bool ok = MHD_queue_response(c, unsigned(r.status), resp) == MHD_YES;
    // Drops only this function's reference; a queued response lives on until it has been sent.
    MHD_destroy_response(resp);
    return ok;
}

// libmicrohttpd's own unescaping, but %00 left as it was written: a NUL in the
// middle would cut the path short ("a.html%00.js" asking for "a.html"). A path
// holding % is no file and no resource of the board's.
size_t unescape(void *, MHD_Connection *, char *s)
{
    auto hex = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1; };
    size_t out = 0;
    for (size_t in = 0; s[in] != '\0'; in++) {
        // hex gives -1 for the terminating NUL, so the tests stop there and a % near the end is
        // not read past. %2F becomes 2 * 16 + 15 = 47, a slash; for %00 the % is copied as it
        // stands and the two zeros follow as plain characters.
        if (s[in] == '%' && hex(s[in + 1]) >= 0 && hex(s[in + 2]) >= 0) {
            const char c = char(hex(s[in + 1]) * 16 + hex(s[in + 2]));
            if (c != '\0') {
                s[out++] = c;
                in += 2;
                continue;
            }
        }
        s[out++] = s[in];
    }
    s[out] = '\0';
    return out;
}

}  // namespace

HttpServer::~HttpServer()
{
    // The daemon's threads use buckets_, so they must be gone before it is deleted. After stop()
    // daemon_ is null and only the delete is left.
    if (daemon_ != nullptr) MHD_stop_daemon(daemon_);
    delete buckets_;
}

bool HttpServer::start(std::string &why)
{
    buckets_ = new Buckets();
    // No error log of its own: a slow or broken client is no news worth a line.
    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_USE_ITC;
    const bool tls = !config_.tls_cert.empty();
    if (tls) flags |= MHD_USE_TLS;
    std::vector<MHD_OptionItem> options = {
        {MHD_OPTION_LISTEN_SOCKET, config_.listen_fd, nullptr},
        {MHD_OPTION_CONNECTION_MEMORY_LIMIT, intptr_t(config_.memory_per_connection), nullptr},
        {MHD_OPTION_CONNECTION_TIMEOUT, intptr_t(config_.timeout_seconds), nullptr},
        {MHD_OPTION_PER_IP_CONNECTION_LIMIT, intptr_t(config_.connections_per_ip), nullptr},
        {MHD_OPTION_CONNECTION_LIMIT, intptr_t(config_.connections_most), nullptr},
        {MHD_OPTION_THREAD_POOL_SIZE, intptr_t(config_.threads), nullptr},
        {MHD_OPTION_NOTIFY_COMPLETED, intptr_t(&call_completed), this},
        {MHD_OPTION_UNESCAPE_CALLBACK, intptr_t(&unescape), nullptr},
    };
    if (tls) {
        options.push_back({MHD_OPTION_HTTPS_MEM_CERT, 0, const_cast<char *>(config_.tls_cert.c_str())});
        options.push_back({MHD_OPTION_HTTPS_MEM_KEY, 0, const_cast<char *>(config_.tls_key.c_str())});
    }
    options.push_back({MHD_OPTION_END, 0, nullptr});
    daemon_ = MHD_start_daemon(flags, 0, nullptr, nullptr, &call_request, this, MHD_OPTION_ARRAY, options.data(),
                               MHD_OPTION_END);
    if (daemon_ == nullptr) {
        why = tls ? "libmicrohttpd did not start (is the certificate and key a pair, in PEM?)" : "libmicrohttpd did not start";
        return false;
    }
    return true;
}

void HttpServer::stop(int wait_ms)
{
    if (daemon_ == nullptr) return;
    // Quiescing stops new connections while open ones go on, and hands the listening socket back,
    // so closing it is this function's work, done once the daemon has stopped.
    const MHD_socket fd = MHD_quiesce_daemon(daemon_);
    const int64_t until = monotonic_ms() + wait_ms;
    while (in_flight_ > 0 && monotonic_ms() < until) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    MHD_stop_daemon(daemon_);
    daemon_ = nullptr;
    if (fd != MHD_INVALID_SOCKET) close(fd);
}

// Reserves first and checks after: fetch_add returns the old total, so two threads cannot both
// take the last free bytes. With 60 held of 64, asking for 8 gives 68, which is taken back and
// refused; conn->held stays as it was, so on_completed returns only what was granted.
bool HttpServer::hold(Conn *conn, size_t more)
{
    if (bodies_held_.fetch_add(more) + more > config_.bodies_most) {
        bodies_held_ -= more;
        return false;
    }
    conn->held += more;
    return true;
}

Response HttpServer::busy_response()
{
    Response r = error_response(503, "limit", "the board is receiving all the bodies it can; try again shortly");
    r.headers.emplace_back("Retry-After", "5");
    return r;
}

// Each prefix may burst to two seconds' worth of requests and refills at the steady rate. At 30 a
// second a new bucket holds 60; once emptied, it has 3 tokens after 100 ms, enough for 3 requests.
bool HttpServer::rate_allows(const std::string &prefix)
{
    if (config_.requests_per_second <= 0) return true;
    const double rate = config_.requests_per_second, burst = rate * 2;
    const int64_t now = monotonic_ms();
    std::lock_guard<std::mutex> hold(buckets_->lock);
    auto &all = buckets_->by_prefix;
    if (now - buckets_->pruned > 60000) {
        // A full bucket holds nothing worth keeping; the prefixes go with it.
        for (auto it = all.begin(); it != all.end();)
            it = (it->second.tokens + (now - it->second.at) * rate / 1000 >= burst) ? all.erase(it) : std::next(it);
        buckets_->pruned = now;
    }
    auto it = all.find(prefix);
    if (it == all.end()) it = all.emplace(prefix, Buckets::Bucket{burst, now}).first;
    Buckets::Bucket &b = it->second;
    b.tokens = std::min(burst, b.tokens + (now - b.at) * rate / 1000);
    b.at = now;
    if (b.tokens < 1) return false;
    b.tokens -= 1;
    return true;
}

int HttpServer::on_request(MHD_Connection *c, const char *url, const char *method, const char *upload,
                           size_t *upload_size, void **state)
{
    Conn *conn = static_cast<Conn *>(*state);
    // The first call, with headers only. The state pointer is set before anything can return, so
    // on_completed finds the Conn and counts in_flight_ down even when the request is refused
    // here.
    if (conn == nullptr) {
        conn = new Conn();
        *state = conn;
        in_flight_++;
        Request &r = conn->request;
        r.method = method;
        r.path = url;
        MHD_get_connection_values(c, MHD_HEADER_KIND, &take_value, &r.headers);
        MHD_get_connection_values(c, MHD_GET_ARGUMENT_KIND, &take_query, &r.query);
        const MHD_ConnectionInfo *info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
        r.prefix = address_prefix(info ? info->client_addr : nullptr);
        conn->replay = r.method == "PUT";
        conn->most = conn->replay ? config_.replay_most : 16 * 1024;

        const auto o = r.headers.find("origin");
        const std::string origin = o == r.headers.end() ? "" : o->second;
        const bool allowed = !origin.empty() && std::find(config_.allow_origins.begin(), config_.allow_origins.end(),
                                                          origin) != config_.allow_origins.end();
        // The cheapest checks first: the body's declared size, then the rate.
        const auto len = r.headers.find("content-length");
        const unsigned long long declared = len == r.headers.end() ? 0 : std::strtoull(len->second.c_str(), nullptr, 10);
        // More than 12 characters is refused by length alone, so a number too large for strtoull
        // never matters. Without the header, declared is 0 and the size is watched piece by piece
        // below.
        if (len != r.headers.end() && (len->second.size() > 12 || declared > conn->most))
            return send(c, error_response(413, "limit", "the body is larger than this request takes"), origin, allowed);
        // All the bodies being received at once hold at most bodies_most bytes, so
        // many slow uploads cannot take the machine's memory.
        if (declared > 0 && !hold(conn, declared))
            return send(c, busy_response(), origin, allowed);
        // The refusals above cost no token. One made here leaves the declared bytes in conn->held,
        // to be given back by on_completed.
        if (!rate_allows(r.prefix)) {
            Response slow = error_response(429, "limit", "too many requests; slow down");
            slow.headers.emplace_back("Retry-After", "1");
            return send(c, slow, origin, allowed);
        }
        if (r.method == "OPTIONS") {
            if (!allowed) return send(c, error_response(403, "origin", "this board serves no page of that origin"), origin, false);
            Response pre;
            pre.status = 204;
            pre.type.clear();
            pre.headers = {{"Access-Control-Allow-Methods", "GET, POST, PUT, OPTIONS"},
                           {"Access-Control-Allow-Headers", "Authorization, Content-Type, X-Vextorm-Name"},
                           {"Access-Control-Max-Age", "600"}};
            return send(c, pre, origin, true);
        }
        return true;
    }
    if (*upload_size > 0) {
        // A body without a declared length that grows too large is dropped as it
        // comes and answered at its end; one that goes on far past that is cut off.
        if (conn->dropped > 0 || conn->request.body.size() + *upload_size > conn->most) {
            conn->dropped += *upload_size;
            *upload_size = 0;
            // Returning false closes the connection. With a limit of 16384, up to 65536 dropped
            // bytes are read through so that the client can still get its 413.
            return conn->dropped <= 4 * conn->most;
        }
        const size_t grown = conn->request.body.size() + *upload_size;
        // A declared length was held in full at the start, so this asks for more only when none
        // was given: with 3000 held and a body grown to 4000, it takes 1000 more.
        if (grown > conn->held && !hold(conn, grown - conn->held)) {
            conn->busy = true;
            conn->dropped += *upload_size;
            *upload_size = 0;
            return true;
        }
        conn->request.body.append(upload, *upload_size);
        *upload_size = 0;
        return true;
    }
    const Request &r = conn->request;
    // Tested before dropped, which a busy request has set too; the other way round it would be
    // told 413 instead of 503.
    if (conn->busy) return send(c, busy_response(), "", false);
    if (conn->dropped > 0)
        return send(c, error_response(413, "limit", "the body is larger than this request takes"), "", false);
    const auto o = r.headers.find("origin");
    const std::string origin = o == r.headers.end() ? "" : o->second;
    const bool allowed = !origin.empty() &&
                         std::find(config_.allow_origins.begin(), config_.allow_origins.end(), origin) != config_.allow_origins.end();
    return send(c, service_.handle(r), origin, allowed);
}

void HttpServer::on_completed(void **state)
{
    Conn *conn = static_cast<Conn *>(*state);
    if (conn == nullptr) return;
    bodies_held_ -= conn->held;
    delete conn;
    *state = nullptr;
    in_flight_--;
}

}  // namespace board
