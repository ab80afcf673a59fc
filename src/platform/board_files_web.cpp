// The board's files in the browser: the token's file in the record's directory,
// which the page keeps in IndexedDB (web/storage.js), written through the save
// helper and then stored with the record. No outbox yet: a replay the board did not
// take stays the page's ordinary replay.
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
bool board_outbox_put(const char *, const unsigned char *, long) { return false; }
long board_outbox_take(char (&)[board_ticket_size + 1], unsigned char *, long, const char *) { return -1; }
void board_outbox_remove(const char *) {}
