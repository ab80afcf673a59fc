// The browser platform: the pictures and sounds are packed at the root of the
// page's in-memory file system; the record lives in a directory kept in IndexedDB.
#include <cstdio>

#include <emscripten.h>

#include "platform/sys.h"

namespace {

// The record must sit in the mounted directory itself: one reached through a
// symbolic link into it was never written to IndexedDB.
const char *const record_dir = "/vextorm";
const char *const record_file = "/vextorm/user.dat";

// Mounts the directory on IndexedDB and reads back what an earlier visit stored
// there; the game waits for it while the browser runs on. Without IndexedDB the
// directory stays in memory, so a record lasts as long as the page.
EM_ASYNC_JS(void, web_mount_record_dir, (const char *dir), {
    const path = UTF8ToString(dir);
    FS.mkdir(path);
    try {
        if (typeof indexedDB === "undefined") throw new Error("no IndexedDB");
        FS.mount(IDBFS, {}, path);
    } catch (e) {
        console.warn("vextorm: the record is kept for this page only: " + e.message);
        return;
    }
    await new Promise(resolve => FS.syncfs(true, err => {
        if (err) console.warn("vextorm: no stored record could be read: " + err);
        resolve();
    }));
});

// Writes the directory's files through to IndexedDB before the game goes on.
EM_ASYNC_JS(void, web_store_record_dir, (), {
    await new Promise(resolve => FS.syncfs(false, err => {
        if (err) console.warn("vextorm: the record could not be stored: " + err);
        resolve();
    }));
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
    static bool mounted = false;
    if (!mounted) {
        web_mount_record_dir(record_dir);
        mounted = true;
    }
    return record_file;
}

void record_saved() { web_store_record_dir(); }

// A page has no command line to ask for it.
int run_verifier(const char *)
{
    std::fputs("vextorm: the browser runs no verifier; use the desktop's vextorm --verify\n", stderr);
    return 2;
}
