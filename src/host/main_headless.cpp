// The verifier's entry, vextorm-verify FILE (vextorm --verify FILE runs it): the
// replay played again from its round reset on the headless platform, no window,
// display or sound card, and one line on what came of it. Status 0 when a whole
// round holds, 1 when the game does something else, 2 for a file that is no replay
// (or one no player could produce), 3 when a stretch cut short holds, 4 when the
// verdict could not be written (host.h).
#include <cstdio>
#include <cstring>

#include "host/host.h"
#include "platform/sys.h"

int main(int argc, char **argv)
{
    // Before the replay is opened: a closed stdout is then known, not a file's descriptor.
    guard_standard_streams();
    // The version a replay must name to verify here.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0)
        return std::printf("vextorm-verify %s\n", game_version()) > 0 && std::fflush(stdout) == 0 ? 0 : 1;
    const char *file = nullptr;
    if (argc == 2 && argv[1][0] != '-') file = argv[1];
    if (argc == 3 && std::strcmp(argv[1], "--verify") == 0) file = argv[2];
    if (file == nullptr || file[0] == '\0') {
        std::fputs("usage: vextorm-verify FILE   (or vextorm --verify FILE)\n"
                   "       vextorm-verify --version\n", stderr);
        return 2;
    }
    return verify_replay_file(file);
}
