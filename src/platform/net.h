// A score board's HTTP transport: a few requests at once, each with its own
// deadline, started and polled from the main thread once a frame without ever
// waiting (net_curl.cpp on the desktop; net_offline.cpp where a build has no
// network). Every buffer is fixed; an answer longer than net_answer_max is cut
// off and counts as a failure.
#pragma once

constexpr int net_slots = 6;
constexpr long net_answer_max = 4096;

// Starts the network library and keeps base_url (http:// or https://, no
// trailing path) for every request; false when this build has no network or the
// library does not start. Nothing of the library runs before this.
bool net_start(const char *base_url);
bool net_started();

// A request to base_url + path: method "GET", "POST" or "PUT"; token, when not
// nullptr, goes as the bearer; header, when not nullptr, is one more header line;
// body (size bytes, of content_type) must stay put until the request is done.
// The slot it runs in, or -1 when none is free.
int net_request(const char *method, const char *path, const char *token, const char *header,
                const unsigned char *body, long size, const char *content_type, int deadline_ms);

// Moves every running request on as far as it goes now, without waiting.
void net_poll();
// Waits up to ms for something to happen on the requests, then polls: only
// before the game's first frame.
void net_wait(int ms);

enum class NetState { free, running, answered, failed };
// A slot's state; once answered, its HTTP status and answer (not terminated).
NetState net_state(int slot, int *status, const char **answer, long *size);
// Why a failed request failed: "deadline", "too long an answer", "no connection"...
const char *net_failure(int slot);
// Frees a slot, stopping its request if it still runs.
void net_release(int slot);

// Milliseconds on a clock that only goes forward.
long long net_now_ms();
