// The Windows platform's decisions and its path conversions, kept apart from the
// calls that act on them so the unit tests can hand them any surroundings.
// Declared without windows.h, which clashes with raylib.h.
#pragma once

// The longest path the Windows platform keeps, in UTF-8 bytes: far past the
// classic 260 characters, which the \\?\ prefix lifts.
constexpr int win_path_max = 4096;

// What the Windows game's file locations are decided from.
struct WindowsSurroundings {
    const char *exe;                    // the executable's full path, UTF-8; nullptr when unknown
    const char *roaming_app_data;       // the player's roaming application data folder; nullptr when unknown
    bool (*is_dir)(const char *path);   // a directory is there
    bool (*is_file)(const char *path);  // a file is there
};

struct WindowsPaths {
    bool data_found;                  // gfx\ and sfx\ beside the executable
    bool portable;                    // the marker portable.txt beside it: the record stays there too
    char data_dir[win_path_max];      // the executable's directory; "" when unknown
    char asset_prefix[win_path_max];  // put before "gfx\..." names
    char record_dir[win_path_max];    // to be made for the record; "" when portable or when none can be kept
    char record[win_path_max];        // the record file; "" when none can be kept
};

// The data always comes from beside the executable. The record goes beside it
// too when the marker file portable.txt is there (the ZIP's tree), otherwise
// (the installer's) under the roaming application data folder, in Vextorm\.
WindowsPaths decide_windows_paths(const WindowsSurroundings &s);

// A UTF-8 path as Windows' ...W calls take it: UTF-16, every / a \, and an
// absolute path (a drive's or a UNC share's) given the \\?\ prefix, so no length
// limit but win_path_max applies. False for bytes that are not UTF-8, or when
// the result does not fit `capacity` characters.
bool wide_path(const char *utf8, wchar_t *out, int capacity);
// UTF-16 from Windows to UTF-8; false when it does not fit.
bool utf8_from_wide(const wchar_t *wide, char *out, int capacity);

// Creates dir and any missing parents; true when it is a directory afterwards.
bool make_directories(const char *dir);

// A directory's lock among this user's games (lock_windows.cpp): a mutex named
// after the directory's final path, which Windows gives up for a game that ends
// holding it, however it ends. Waits at most lock_wait_ms (lock_wait.h).
enum class DirectoryLock {
    held,      // *mutex is to go back through directory_unlock
    busy,      // another game held it all that time
    unlocked,  // none could be made: go on without one
};
DirectoryLock directory_lock(const wchar_t *dir, void **mutex);
void directory_unlock(void *mutex);
