// The browser platform: the pictures and sounds are packed at the root of the
// page's in-memory file system; the record lives in a directory kept in IndexedDB.
#include <cstdio>

#include <emscripten.h>

#include "platform/sys.h"

namespace {

// The record must sit in the kept directory itself: only its own regular files
// are written to IndexedDB.
const char *const record_dir = "/vextorm";
const char *const record_file = "/vextorm/user.dat";

// Reads back what an earlier visit stored there, and writes the directory's files
// through after a save: web/storage.js, bounded in time, so the game waits at most
// a couple of seconds whatever the browser's storage does, and plays on.
EM_ASYNC_JS(void, web_sync_record_dir, (const char *dir, int reading), {
    await Module.vextorm_sync(UTF8ToString(dir), reading !== 0);
});

}  // namespace

const char *asset_path(const char *name)
{
    static char path[64];
    std::snprintf(path, sizeof path, "/%s", name);
    return path;
}

// The page packs them with the game: they are always there.
bool assets_found() { return true; }

const char *record_path()
{
    // The first call comes before the first read of the record.
    static bool loaded = false;
    if (!loaded) {
        web_sync_record_dir(record_dir, 1);
        loaded = true;
    }
    return record_file;
}

void record_saved() { web_sync_record_dir(record_dir, 0); }

// A page has no command line to ask for it.
int run_verifier(const char *)
{
    std::fputs("vextorm: the browser runs no verifier; use the desktop's vextorm --verify\n", stderr);
    return 2;
}
