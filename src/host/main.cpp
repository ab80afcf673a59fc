// Process entry: read the options, open the devices, load the assets, then cycle
// for ever. The only way out is the window-close path of update_and_render, which
// calls exit(0); or, watching a replay, its end. --verify runs the verifier instead.
#include <cstdio>
#include <cstdlib>

#include "host/host.h"
#include "platform/board.h"
#include "platform/sys.h"

int main(int argc, char **argv)
{
    guard_standard_streams();
    PlayRequest play;
    const int status = parse_options(argc, argv, &vid_request, &play);
    if (status >= 0) return status;
    if (play.verify != nullptr) return run_verifier(play.verify);
    if (play.watch != nullptr) {
        // Checked whole before any window opens.
        char why[160];
        if (!load_replay_file(play.watch, why, sizeof why)) {
            std::fprintf(stderr, "vextorm: %s: %s\n", play.watch, why);
            return 2;
        }
        vid_request.hold = true;
    }
    // The first ticket and the connection it opens are on their way while the assets load.
    if (play.board != nullptr) board_start(play.board, play.board_name[0] != '\0' ? play.board_name : nullptr);
    if (!open_devices()) return 1;
    load_assets();
    std::atexit(cleanup);
    if (play.watch != nullptr) return watch_loaded_replay();
    for (;;) game_cycle();
}
