// The platform layer: what differs between Linux, Windows and the browser, and
// between a game run from its build tree and one installed. The rest of the game
// calls only these. Each build takes the files of its own platform
// (cmake/platforms.cmake): sys_linux.cpp natively, sys_wingame.cpp with mingw-w64,
// sys_web.cpp with emscripten.
#pragma once

#include <cstddef>

// Where the pictures and sounds are: the file to open for a name such as
// "gfx/ground.png". The answer lives in a static buffer until the next call.
const char *asset_path(const char *name);

// False when no directory of pictures and sounds was found at all. The one line
// that says where the game looked then stands for every file missing from it.
bool assets_found();

// Where the record is kept; nullptr when no record can be kept at all.
const char *record_path();

// Called after the record has been replaced, so a platform that keeps files
// somewhere slower than the file system can copy it there.
void record_saved();

// The one way the game writes a file (save_posix.cpp, save_windows.cpp): count
// bytes at path, in place of the regular file there or as a new one, so that a
// failed save leaves the old file whole. They go to a temporary file of this
// save's own beside it, written whole, synced unless sync is false, then renamed
// over path; a file replaced keeps its permissions. Whatever else is at path (a link, a directory,
// a FIFO) is never replaced. True when the bytes are in place; when the directory
// takes no new file at all, false with *no_new_file set. A failure leaves errno
// (GetLastError on Windows) saying why. A private file (the board's token) is
// the player's alone, mode 0600, from before its first byte.
bool save_file(const char *path, const unsigned char *bytes, int count, bool sync, bool *no_new_file = nullptr,
               bool private_file = false);

// The steps of a save, in order; when set, the hook is called before each, and
// with done once the file is in place (tests order two saves by it).
enum class SaveStep { create, write, sync, rename, done };
extern void (*save_step_hook)(SaveStep next);

// The record's file steps (record_posix.cpp, record_windows.cpp); the seven bytes
// themselves are the rules' (high_score_file.cpp). Stores the record's bytes in
// place of the old ones, so that a failed save keeps the old record; true when
// they are stored. Two games never store at once: each holds a lock on the
// record's directory (its own on Windows) from reading the record again to the
// end of the save, and stores only when still_beats says the bytes beat what the
// record holds by then (the count read, -1 for no record). Waits at most
// lock_wait_ms (lock_wait.h) for that lock. Whatever is not stored costs one line
// on stderr saying why.
bool record_store(const unsigned char *bytes, int count, bool (*still_beats)(const unsigned char *stored, int count));
// Reads up to count bytes of the record into bytes: how many were read, or -1
// when there is no record to read (none kept, or not a regular file).
int record_load(unsigned char *bytes, int count);

// ---------------------------------------------------------------- files (files_*.cpp)
// Names are UTF-8 on every platform.

// The whole of a regular file, read once without blocking into memory from
// malloc, which the caller frees; nullptr when it cannot be, and *fault says why
// ("missing", "not a regular file", "larger than 16 MiB" for a limit of 16 MiB...).
unsigned char *read_whole_file(const char *path, size_t limit, size_t *size, const char **fault);

// ---------------------------------------------------------------- replays (replay*_*.cpp)
// The bytes are the rules' (replay_file.cpp); these only move them.

const char *game_version();  // as --version prints it (options.cpp)

// What a replay's keep asks of the replays' reader, which is the host's: room for
// the largest replay, and the score a replay's own header claims, -1 for bytes
// that are no replay this game reads.
struct ReplayJudge {
    unsigned char *room;
    long room_size;
    long long (*score_of)(const unsigned char *bytes, long size);
};

// Keeps a finished round's replay: on the desktop in replays/ beside the record,
// where the best and the 20 most recent of the replays judge reads are kept, and
// nothing it cannot read is removed; in the browser, handed to the page. whole is
// false for a stretch cut short at the page's asking. False when it could not be
// kept, after one line on stderr saying why.
bool replay_keep(const unsigned char *bytes, long size, int score, bool whole, const ReplayJudge &judge);

// A replay the player offered to watch (in the browser, dropped or chosen on the
// page): waiting says one is there, take copies it into bytes and gives its size,
// -1 when there is none. Never on the desktop.
bool replay_offer_waiting();
long replay_offer_take(unsigned char *bytes, long capacity);
// The page's "stop" while one plays, and its asking for the stretch recorded so
// far (its tests); never on the desktop.
bool replay_stop_asked();
bool replay_cut_asked();
// What came of a replay watched: the "verified" line, the mismatch, or why it could not play.
void replay_watched(const char *line);

// vextorm --verify: runs the verifier, vextorm-verify, from beside the game, for
// its status (2 when it cannot be run).
int run_verifier(const char *file);

// ---------------------------------------------------------------- the window (vid_*.cpp)
// The game always draws one logical screen of screenWidth x screenHeight; these
// decide the window it is shown in and how it gets there.

// What the command line asked of the window, filled in by main before vid_open
// (options.cpp). A platform without a command line may ignore it.
struct VidRequest {
    int width = 0;            // --window W x H; 0 x 0 lets the window fit the monitor
    int height = 0;
    bool fullscreen = false;  // --fullscreen
    bool hold = false;        // every frame through one picture, which vid_show_again shows again (--replay pauses)
};
extern VidRequest vid_request;

// Where the logical screen lies in a window of the given size: the largest 4:3
// picture that fits, centred. The mouse mapping and the window's scaled drawing
// both use it, so a click lands where the cursor is drawn.
struct ScreenFit {
    float scale;  // window pixels per logical pixel
    float x, y;   // the picture's top-left corner in the window
};
ScreenFit fit_screen(int window_width, int window_height);  // fit_screen.cpp

// Opens the window and hides the system pointer; false when there is no display.
bool vid_open();
// Starts a frame: the logical screen is drawn from here to vid_end_frame.
void vid_begin_frame();
// Shows the logical screen in the window and ends the frame (input is polled here).
void vid_end_frame();
// Shows the last frame again, as it was, and polls input: a pause draws nothing
// new. Needs vid_request.hold; without it the window shows black.
void vid_show_again();
// Whether the game draws its own cursor this frame: always on the desktop; in
// the browser not while the player uses touch, until the mouse moves again.
bool vid_cursor_shown();
// True when the window's GL is OpenGL ES 2 (WebGL 1), whose shaders are GLSL 100;
// false for desktop GL, whose shaders are GLSL 330.
bool vid_gles();
// True when nothing drawn is ever shown (the verifier): drawing that reaches no
// state of the round may then be left out, as long as what it does to the round
// (the random numbers it draws, the counters it moves) is still done.
bool vid_shows_nothing();

// ---------------------------------------------------------------- the process (options.cpp, stdio_*.cpp)
// What the command line asked besides the window: a replay to watch, or to verify.
struct PlayRequest {
    const char *watch = nullptr;   // --replay FILE
    const char *verify = nullptr;  // --verify FILE
    const char *board = nullptr;   // --board URL, or $VEXTORM_BOARD: every round played on that board
    char board_name[4] = "";       // --board-name ABC, upper case; "" when not given
};

// Reads the command line into *request (and *play, when given). Returns -1 to go
// on, or the status to exit with at once: 0 after --help or --version (1 when
// their output could not be written), 2 after a bad option.
int parse_options(int argc, const char *const *argv, VidRequest *request, PlayRequest *play = nullptr);

// First thing in main: descriptors 0-2 open, no SIGPIPE or SIGXFSZ, a piped
// stdout that never blocks the game, and the flags of no inherited descriptor changed.
void guard_standard_streams();
// True when descriptor 1 was closed when the game started, and the guard put
// /dev/null in its place: nothing printed reaches anyone.
bool stdout_was_closed();
// A score line, whole, at once; when stdout is behind, it waits in a bounded
// queue drained at the end of each frame (stdout_queue.h), and only a full
// queue loses it. Nothing once stdout cannot take lines at all.
void put_stdout_line(const char *text, int length);
