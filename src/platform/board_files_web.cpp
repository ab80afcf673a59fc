// The board's files in the browser: the token's file in the record's directory,
// which the page keeps in IndexedDB (web/storage.js), written through the save
// helper and then stored with the record; and the outbox, the page's own
// (web/outbox.js): read from its storage once, before the first frame, then kept
// in the page's memory and stored behind the frames, so no frame waits on it.
#include <emscripten.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/board.h"
#include "platform/sys.h"

namespace {

bool token_path(char (&out)[128])
{
    const char *record = record_path();
    if (record == nullptr) return false;
    const char *slash = std::strrchr(record, '/');
    const int len = slash == nullptr ? 0 : static_cast<int>(slash - record) + 1;
    const int n = std::snprintf(out, sizeof out, "%.*sboard-token", len, record);
    return n > 0 && n < static_cast<int>(sizeof out);
}

// The outbox as the page keeps it; each says in *said what it let go: replays
// whose ticket closed (take), or the oldest, the outbox being full (put).
EM_ASYNC_JS(void, web_outbox_load, (), {
    if (Module.vextorm_outbox) await Module.vextorm_outbox.load();
});

EM_JS(int, web_outbox_put, (const char *ticket, const unsigned char *bytes, int size, int *said), {
    if (!Module.vextorm_outbox) return 0;
    const r = Module.vextorm_outbox.put(UTF8ToString(ticket), HEAPU8.slice(bytes, bytes + size));
    HEAP32[said >> 2] = r.dropped;
    return r.kept ? 1 : 0;
});

EM_JS(int, web_outbox_take, (char *ticket, unsigned char *bytes, int cap, const char *skip, int *said), {
    if (!Module.vextorm_outbox) return -1;
    const r = Module.vextorm_outbox.take(skip ? UTF8ToString(skip) : null, cap);
    HEAP32[said >> 2] = r.closed;
    if (!r.entry) return -1;
    stringToUTF8(r.entry.ticket, ticket, 33);
    HEAPU8.set(r.entry.bytes, bytes);
    return r.entry.bytes.length;
});

EM_JS(void, web_outbox_remove, (const char *ticket), {
    if (Module.vextorm_outbox) Module.vextorm_outbox.remove(UTF8ToString(ticket));
});

bool outbox_loaded = false;

// Once, at the board's start (its first take), before the first frame: bounded by
// the page's storage to two seconds, as the record's read is.
void load_outbox()
{
    if (outbox_loaded) return;
    outbox_loaded = true;
    web_outbox_load();
}

EM_JS(int, web_random, (unsigned char *bytes, int count), {
    if (typeof crypto === "undefined" || !crypto.getRandomValues) return 0;
    crypto.getRandomValues(HEAPU8.subarray(bytes, bytes + count));
    return 1;
});

}  // namespace

TokenFile board_token_read(char *bytes, int cap, int *size)
{
    char path[128];
    if (!token_path(path)) return TokenFile::unusable;
    struct stat st;
    if (lstat(path, &st) != 0) return errno == ENOENT ? TokenFile::none : TokenFile::unusable;
    if (!S_ISREG(st.st_mode)) return TokenFile::unusable;
    if (st.st_size > cap) {
        *size = cap + 1;
        return TokenFile::read;
    }
    const int fd = open(path, O_RDONLY);
    if (fd < 0) return TokenFile::unusable;
    const ssize_t n = read(fd, bytes, static_cast<size_t>(cap));
    close(fd);
    if (n < 0) return TokenFile::unusable;
    *size = static_cast<int>(n);
    return TokenFile::read;
}

bool board_token_write(const char *bytes, int size)
{
    char path[128];
    if (!token_path(path) || !save_file(path, reinterpret_cast<const unsigned char *>(bytes), size, false, nullptr, true))
        return false;
    record_saved();
    return true;
}

bool board_random(unsigned char *bytes, int count) { return web_random(bytes, count) != 0; }

// The board's start takes first, so the outbox is read by then.
bool board_outbox_put(const char *ticket, const unsigned char *bytes, long size)
{
    int dropped = 0;
    const bool kept = web_outbox_put(ticket, bytes, static_cast<int>(size), &dropped) != 0;
    if (dropped > 0)
        std::fprintf(stderr, "vextorm: board: the outbox holds two replays at most: the oldest waiting there "
                             "is not sent, and stays a local replay\n");
    return kept;
}

long board_outbox_take(char (&ticket)[board_ticket_size + 1], unsigned char *bytes, long cap, const char *skip)
{
    load_outbox();
    int closed = 0;
    const int size = web_outbox_take(ticket, bytes, static_cast<int>(cap), skip, &closed);
    if (closed > 0)
        std::fprintf(stderr, "vextorm: board: %d replay%s waited in the outbox until %s ticket closed; it stays a "
                             "local replay\n",
                     closed, closed == 1 ? "" : "s", closed == 1 ? "its" : "their");
    return size;
}

void board_outbox_remove(const char *ticket) { web_outbox_remove(ticket); }

bool board_outbox_removes_at_once() { return true; }
