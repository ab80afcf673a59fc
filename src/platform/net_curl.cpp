// The desktop's board transport: libcurl's multi interface, stepped once a frame
// by net_poll and never waited on; its resolver is libcurl's own asynchronous one,
// so not even a DNS lookup holds a frame. The game has no thread of its own here.
// Connections stay open in the multi handle between requests, so only the first
// request, at start-up, pays for a new one. What libcurl allocates is its own;
// every buffer of ours is fixed.
//
// libcurl is opened only when a board is named: linked, it and the TLS libraries
// under it would be loaded, and read their configuration, in every run.
#include <curl/curl.h>
#include <dlfcn.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/net.h"

namespace {

struct Curl {
    CURLcode (*global_init)(long);
    CURLM *(*multi_init)();
    CURL *(*easy_init)();
    void (*easy_reset)(CURL *);
    CURLcode (*easy_setopt)(CURL *, CURLoption, ...);
    CURLcode (*easy_getinfo)(CURL *, CURLINFO, ...);
    curl_slist *(*slist_append)(curl_slist *, const char *);
    void (*slist_free_all)(curl_slist *);
    CURLMcode (*multi_add_handle)(CURLM *, CURL *);
    CURLMcode (*multi_remove_handle)(CURLM *, CURL *);
    CURLMcode (*multi_perform)(CURLM *, int *);
    CURLMsg *(*multi_info_read)(CURLM *, int *);
    CURLMcode (*multi_poll)(CURLM *, curl_waitfd *, unsigned, int, int *);
};
Curl curl;

template <typename F>
bool find(void *lib, const char *name, F &f)
{
    f = reinterpret_cast<F>(dlsym(lib, name));
    return f != nullptr;
}

bool open_curl()
{
    void *lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) return false;
    return find(lib, "curl_global_init", curl.global_init) && find(lib, "curl_multi_init", curl.multi_init) &&
           find(lib, "curl_easy_init", curl.easy_init) && find(lib, "curl_easy_reset", curl.easy_reset) &&
           find(lib, "curl_easy_setopt", curl.easy_setopt) && find(lib, "curl_easy_getinfo", curl.easy_getinfo) &&
           find(lib, "curl_slist_append", curl.slist_append) &&
           find(lib, "curl_slist_free_all", curl.slist_free_all) &&
           find(lib, "curl_multi_add_handle", curl.multi_add_handle) &&
           find(lib, "curl_multi_remove_handle", curl.multi_remove_handle) &&
           find(lib, "curl_multi_perform", curl.multi_perform) &&
           find(lib, "curl_multi_info_read", curl.multi_info_read) && find(lib, "curl_multi_poll", curl.multi_poll);
}

}  // namespace

namespace {

struct Slot {
    CURL *easy = nullptr;
    curl_slist *headers = nullptr;
    NetState state = NetState::free;
    long long deadline = 0;
    long status = 0;
    char answer[net_answer_max];
    long answer_size = 0;
    bool too_long = false;
    const char *failure = "";
    char url[512];
    char lines[3][192];
};

CURLM *multi = nullptr;
char base[384];
Slot slots[net_slots];

size_t take_answer(char *data, size_t size, size_t count, void *user)
{
    Slot &s = *static_cast<Slot *>(user);
    const size_t n = size * count;
    if (static_cast<long>(n) > net_answer_max - s.answer_size) {
        s.too_long = true;
        return 0;  // stops the transfer
    }
    std::memcpy(s.answer + s.answer_size, data, n);
    s.answer_size += static_cast<long>(n);
    return n;
}

void finish(Slot &s, NetState state, const char *failure)
{
    curl.multi_remove_handle(multi, s.easy);
    curl.slist_free_all(s.headers);
    s.headers = nullptr;
    s.state = state;
    s.failure = failure;
}

const char *why(CURLcode code, const Slot &s)
{
    if (s.too_long) return "too long an answer";
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT: return "deadline";
    case CURLE_COULDNT_RESOLVE_HOST: return "no such host";
    case CURLE_COULDNT_CONNECT: return "no connection";
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR: return "connection lost";
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR: return "TLS failed";
    default: return "transfer failed";
    }
}

}  // namespace

long long net_now_ms()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

bool net_start(const char *base_url)
{
    if (multi != nullptr) return true;
    const int n = std::snprintf(base, sizeof base, "%s", base_url);
    if (n <= 0 || n >= static_cast<int>(sizeof base)) return false;
    while (n > 0 && base[std::strlen(base) - 1] == '/') base[std::strlen(base) - 1] = '\0';
    if (!open_curl() || curl.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return false;
    multi = curl.multi_init();
    if (multi == nullptr) return false;
    for (Slot &s : slots) {
        s.easy = curl.easy_init();
        if (s.easy == nullptr) return false;
    }
    return true;
}

bool net_started() { return multi != nullptr; }

int net_request(const char *method, const char *path, const char *token, const char *header,
                const unsigned char *body, long size, const char *content_type, int deadline_ms)
{
    if (multi == nullptr) return -1;
    int id = 0;
    while (id < net_slots && slots[id].state != NetState::free) id++;
    if (id == net_slots) return -1;
    Slot &s = slots[id];
    const int u = std::snprintf(s.url, sizeof s.url, "%s%s", base, path);
    if (u <= 0 || u >= static_cast<int>(sizeof s.url)) return -1;
    CURL *e = s.easy;
    curl.easy_reset(e);
    curl.easy_setopt(e, CURLOPT_URL, s.url);
    curl.easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl.easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(deadline_ms));
    curl.easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(deadline_ms));
    curl.easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl.easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl.easy_setopt(e, CURLOPT_WRITEFUNCTION, take_answer);
    curl.easy_setopt(e, CURLOPT_WRITEDATA, &s);
    curl.easy_setopt(e, CURLOPT_USERAGENT, "vextorm");
    curl.easy_setopt(e, CURLOPT_TCP_KEEPALIVE, 1L);
    // A test board's own certificate authority, for HTTPS to a board of the tests.
    if (const char *ca = std::getenv("VEXTORM_BOARD_CA")) curl.easy_setopt(e, CURLOPT_CAINFO, ca);
    // The authorities come from the bundle alone, not the directory beside it too:
    // only then does libcurl keep them parsed in the multi handle. Otherwise every
    // new connection parses the system's 144 again, some 20 ms inside one frame's
    // curl_multi_perform; kept, about 1 ms, and the first is parsed at start-up.
    curl.easy_setopt(e, CURLOPT_CAPATH, static_cast<const char *>(nullptr));
    s.headers = nullptr;
    int line = 0;
    if (token != nullptr) {
        std::snprintf(s.lines[line], sizeof s.lines[line], "Authorization: Bearer %s", token);
        s.headers = curl.slist_append(s.headers, s.lines[line++]);
    }
    if (header != nullptr) {
        std::snprintf(s.lines[line], sizeof s.lines[line], "%s", header);
        s.headers = curl.slist_append(s.headers, s.lines[line++]);
    }
    if (content_type != nullptr) {
        std::snprintf(s.lines[line], sizeof s.lines[line], "Content-Type: %s", content_type);
        s.headers = curl.slist_append(s.headers, s.lines[line++]);
    }
    // No wait of a second for a 100-continue before a replay's bytes.
    s.headers = curl.slist_append(s.headers, "Expect:");
    curl.easy_setopt(e, CURLOPT_HTTPHEADER, s.headers);
    if (std::strcmp(method, "GET") != 0) {
        curl.easy_setopt(e, CURLOPT_POSTFIELDS, body != nullptr ? reinterpret_cast<const char *>(body) : "");
        curl.easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body != nullptr ? size : 0));
        if (std::strcmp(method, "POST") != 0) curl.easy_setopt(e, CURLOPT_CUSTOMREQUEST, method);
    }
    s.answer_size = 0;
    s.too_long = false;
    s.status = 0;
    s.failure = "";
    s.deadline = net_now_ms() + deadline_ms;
    if (curl.multi_add_handle(multi, e) != CURLM_OK) {
        curl.slist_free_all(s.headers);
        s.headers = nullptr;
        return -1;
    }
    s.state = NetState::running;
    return id;
}

void net_poll()
{
    if (multi == nullptr) return;
    int running = 0;
    curl.multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg *m = curl.multi_info_read(multi, &left)) {
        if (m->msg != CURLMSG_DONE) continue;
        for (Slot &s : slots) {
            if (s.easy != m->easy_handle || s.state != NetState::running) continue;
            const CURLcode code = m->data.result;
            if (code == CURLE_OK) {
                curl.easy_getinfo(s.easy, CURLINFO_RESPONSE_CODE, &s.status);
                finish(s, NetState::answered, "");
            } else {
                finish(s, NetState::failed, why(code, s));
            }
        }
    }
    // libcurl keeps its deadlines; this one holds even where it would not.
    const long long now = net_now_ms();
    for (Slot &s : slots)
        if (s.state == NetState::running && now > s.deadline + 250) finish(s, NetState::failed, "deadline");
}

void net_wait(int ms)
{
    if (multi == nullptr) return;
    int fds = 0;
    curl.multi_poll(multi, nullptr, 0, ms, &fds);
    net_poll();
}

NetState net_state(int slot, int *status, const char **answer, long *size)
{
    if (slot < 0 || slot >= net_slots) return NetState::free;
    const Slot &s = slots[slot];
    if (s.state == NetState::answered) {
        *status = static_cast<int>(s.status);
        *answer = s.answer;
        *size = s.answer_size;
    }
    return s.state;
}

const char *net_failure(int slot) { return slot >= 0 && slot < net_slots ? slots[slot].failure : ""; }

void net_release(int slot)
{
    if (slot < 0 || slot >= net_slots) return;
    Slot &s = slots[slot];
    if (s.state == NetState::running) finish(s, NetState::free, "");
    s.state = NetState::free;
}
