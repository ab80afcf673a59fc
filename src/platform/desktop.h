// The desktop platform's decisions, kept apart from the calls that act on them
// so the unit tests can hand them any monitor, environment and directories.
#pragma once

// ---------------------------------------------------------------- vid_glfw.cpp
struct WindowSize {
    int width, height;
};
// The window to open on a monitor of the given size (0 x 0 when unknown): the
// logical screen's own 1280 x 960 where that fits with room to spare for panels
// and a title bar, otherwise the largest 4:3 size that does.
WindowSize start_window_size(int monitor_width, int monitor_height);
// The window for a size asked on the command line: that size, capped at the
// monitor's work area (its width, its height less room for panels and a title
// bar), or at 1280 x 960 when the monitor is unknown; never below 320 x 240.
WindowSize asked_window_size(int width, int height, int monitor_width, int monitor_height);
// What to give LP_NUM_THREADS before the window opens, or nullptr to leave it be.
// Only Mesa's software rasteriser (llvmpipe) reads it, with one thread per core
// by default; on two cores two threads often share one core and every other
// frame comes late, where four keep both busy. set is the player's own value
// (nullptr when unset), which always stands; cores is what usable_cores() says.
const char *software_gl_threads(const char *set, int cores);

// ---------------------------------------------------------------- sys_linux.cpp, process_windows.cpp
// The cores this process may run on (its affinity, so `taskset` counts); 0 when unknown.
int usable_cores();
// Sets an environment variable of this process, for the libraries it loads later.
void set_environment(const char *name, const char *value);

// ---------------------------------------------------------------- paths_linux.cpp
#include <climits>

// What the desktop's file locations are decided from.
struct PathSurroundings {
    const char *xdg_data_home;            // $XDG_DATA_HOME; nullptr when unset
    const char *home;                     // $HOME; nullptr when unset
    const char *exe;                      // the executable's absolute path; nullptr when unknown
    bool (*holds_data)(const char *dir);  // dir has gfx/ and sfx/ ("." is the working directory)
};

struct GamePaths {
    bool installed;              // the data lies beside the executable, the record under the home
    bool data_found;             // false: no pictures or sounds in either place looked
    char data_dir[PATH_MAX];     // where the data was looked for beside the executable; "" when unknown
    char asset_prefix[PATH_MAX]; // put before "gfx/..." names: "" unless installed
    char record_dir[PATH_MAX];   // installed: to be created for the record; "" with no usable home
    char record[PATH_MAX];       // the record file; "" when none can be kept
    const char *no_record;       // installed and none kept: what is wrong; nullptr otherwise
};

// Installed, when ../share/games/vextorm beside the executable holds gfx/ and
// sfx/: the data there, the record under $XDG_DATA_HOME, or under ~/.local/share
// when that is unset, relative or empty, whatever the working directory holds.
// Otherwise (the build tree) names relative to the working directory and
// user.dat beside them; data_found says whether it holds gfx/ and sfx/.
GamePaths decide_paths(const PathSurroundings &s);

// Creates dir and any missing parents, private to the player as the XDG rules
// ask; true when it exists as a directory afterwards.
bool make_record_dir(const char *dir);
