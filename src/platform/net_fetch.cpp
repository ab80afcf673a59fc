// The browser's board transport: the page's fetch, each request with an
// AbortController that its deadline fires, the answer read no further than the
// client keeps. The promises run in the page between frames; net_poll only looks
// at what has come, and copies an answer into the slot's fixed buffer.
#include <emscripten.h>

#include <cstdio>
#include <cstring>

#include "platform/net.h"

namespace {

// The C++ half of a request. The page keeps a record of its own under the same slot number, and
// net_poll carries the outcome from that record to this one, so the rest of the game reads only
// this struct.
struct Slot {
    NetState state = NetState::free;
    int status = 0;
    // Holds size bytes with no terminator, so a reader must go by size.
    char answer[net_answer_max];
    int size = 0;
    // Points only at string literals, so nothing here is freed.
    const char *failure = "";
};
Slot slots[net_slots];
bool started = false;

EM_JS(int, web_net_start, (const char *base), {
    if (typeof fetch !== "function" || typeof AbortController !== "function") return 0;
    let b = UTF8ToString(base);
    while (b.endsWith("/")) b = b.slice(0, -1);
    Module.vextorm_net = {base: b, slots: {}};
    return 1;
});

// state: 1 on its way, 2 answered, 3 failed; why: 1 deadline, 2 too long, 3 no connection.
EM_JS(void, web_net_request,
      (int slot, const char *method, const char *path, const char *headers, const unsigned char *body, int size,
       int deadline, int max),
      {
          const net = Module.vextorm_net;
          const s = {state: 1, status: 0, bytes: null, why: 0};
          net.slots[slot] = s;
          const ctrl = new AbortController();
          // At the deadline the request is over, whether or not the fetch heeds
          // the abort: a page's fetch wrapped by other code may never settle.
          const timer = setTimeout(() => {
              if (s.state !== 1) return;
              s.why = s.why || 1;
              s.state = 3;
              ctrl.abort();
          }, deadline);
          const h = {};
          UTF8ToString(headers).split("\n").forEach((line) => {
              const i = line.indexOf(":");
              if (i > 0) h[line.slice(0, i)] = line.slice(i + 1).trim();
          });
          const init = {method: UTF8ToString(method), headers: h, signal: ctrl.signal, cache: "no-store",
                        credentials: "omit", redirect: "error"};
          if (size > 0) init.body = HEAPU8.slice(body, body + size);
          // A fetch that throws rather than rejects is a failure like any other.
          new Promise((run) => run(fetch(net.base + UTF8ToString(path), init))).then(async (r) => {
              s.status = r.status;
              const parts = [];
              let n = 0;
              const reader = r.body ? r.body.getReader() : null;
              while (reader) {
                  // The deadline can fire while this read is waiting, so the state is looked at
                  // again before the chunk is used.
                  const got = await reader.read();
                  if (s.state !== 1) {
                      reader.cancel().catch(() => {});
                      return;
                  }
                  if (got.done) break;
                  n += got.value.length;
                  // An answer of exactly max bytes passes; with max at 4096, the 4097th byte fails
                  // it. The reason is set before the throw because the catch below fills in 3 only
                  // where none is set yet.
                  if (n > max) {
                      s.why = 2;
                      ctrl.abort();
                      reader.cancel().catch(() => {});
                      throw new Error("too long");
                  }
                  parts.push(got.value);
              }
              const all = new Uint8Array(n);
              let at = 0;
              for (const p of parts) {
                  all.set(p, at);
                  at += p.length;
              }
              if (s.state !== 1) return;
              s.bytes = all;
              s.state = 2;
          }).catch(() => {
              if (s.state !== 1) return;
              s.why = s.why || 3;
              s.state = 3;
          }).finally(() => clearTimeout(timer));
      });

// Returns 0 when the page has no record for the slot, otherwise its state. Status, size and bytes
// are written only in state 2, the reason in every state but 0. HEAP32 is indexed by four-byte
// words, hence the shifts: byte address 1024 is index 256.
EM_JS(int, web_net_state, (int slot, int *status, unsigned char *into, int cap, int *size, int *why), {
    const s = Module.vextorm_net && Module.vextorm_net.slots[slot];
    if (!s) return 0;
    if (s.state === 2) {
        const n = Math.min(s.bytes.length, cap);
        HEAPU8.set(s.bytes.subarray(0, n), into);
        HEAP32[status >> 2] = s.status;
        HEAP32[size >> 2] = n;
    }
    HEAP32[why >> 2] = s.why;
    return s.state;
});

// A promise still under way keeps its own record, so whatever it writes late cannot reach the next
// request in this slot.
EM_JS(void, web_net_release, (int slot), {
    if (Module.vextorm_net) delete Module.vextorm_net.slots[slot];
});

}  // namespace

bool net_start(const char *base_url)
{
    // Once started, later calls keep the first base address; a failed start may be tried again.
    if (!started) started = web_net_start(base_url) != 0;
    return started;
}

bool net_started() { return started; }

int net_request(const char *method, const char *path, const char *token, const char *header,
                const unsigned char *body, long size, const char *content_type, int deadline_ms)
{
    if (!started) return -1;
    int id = 0;
    while (id < net_slots && slots[id].state != NetState::free) id++;
    if (id == net_slots) return -1;
    // One buffer serves every slot, because web_net_request decodes the text into JavaScript
    // strings before it returns. The body is copied out of the heap in that same call.
    static char headers[512];
    headers[0] = '\0';
    char line[200];
    if (token != nullptr) {
        // The newline separates the headers for the page's split; the empty piece after the last
        // one has no colon and is dropped there.
        std::snprintf(line, sizeof line, "Authorization: Bearer %s\n", token);
        std::strncat(headers, line, sizeof headers - std::strlen(headers) - 1);
    }
    if (header != nullptr) {
        std::snprintf(line, sizeof line, "%s\n", header);
        std::strncat(headers, line, sizeof headers - std::strlen(headers) - 1);
    }
    if (content_type != nullptr) {
        std::snprintf(line, sizeof line, "Content-Type: %s\n", content_type);
        std::strncat(headers, line, sizeof headers - std::strlen(headers) - 1);
    }
    Slot &s = slots[id];
    s.state = NetState::running;
    s.status = 0;
    s.size = 0;
    s.failure = "";
    // A null body goes as size 0, which leaves the body unset: fetch refuses a GET that has one.
    web_net_request(id, method, path, headers, body, body != nullptr ? static_cast<int>(size) : 0, deadline_ms,
                    static_cast<int>(net_answer_max));
    return id;
}

void net_poll()
{
    for (int id = 0; id < net_slots; id++) {
        Slot &s = slots[id];
        // An answer is therefore copied once, and the buffer then stays as it is while the slot is
        // answered.
        if (s.state != NetState::running) continue;
        int why = 0;
        const int state = web_net_state(id, &s.status, reinterpret_cast<unsigned char *>(s.answer),
                                        static_cast<int>(net_answer_max), &s.size, &why);
        if (state == 2) {
            s.state = NetState::answered;
        } else if (state == 3) {
            s.state = NetState::failed;
            // An HTTP error such as 404 does not come here: fetch resolves for it, so it counts as
            // answered with that status.
            s.failure = why == 1 ? "deadline" : why == 2 ? "too long an answer" : "no connection";
        }
    }
}

// Before the first frame only: the page runs its promises while the game sleeps.
void net_wait(int ms)
{
    // Sleeps the full time even if an answer arrives sooner; the poll after it picks up what came
    // meanwhile.
    emscripten_sleep(static_cast<unsigned>(ms));
    net_poll();
}

// The outputs are written only for an answered slot, so a caller must check the returned state
// first. The answer points into the slot's own buffer, which a later request in that slot
// overwrites.
NetState net_state(int slot, int *status, const char **answer, long *size)
{
    if (slot < 0 || slot >= net_slots) return NetState::free;
    const Slot &s = slots[slot];
    if (s.state == NetState::answered) {
        *status = s.status;
        *answer = s.answer;
        *size = s.size;
    }
    return s.state;
}

const char *net_failure(int slot) { return slot >= 0 && slot < net_slots ? slots[slot].failure : ""; }

void net_release(int slot)
{
    if (slot < 0 || slot >= net_slots) return;
    // The page's record goes before the slot is marked free.
    web_net_release(slot);
    slots[slot].state = NetState::free;
}

// The browser's clock gives fractions, cut off here: 1234.9 becomes 1234.
long long net_now_ms() { return static_cast<long long>(emscripten_get_now()); }
