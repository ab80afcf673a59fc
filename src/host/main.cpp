// Process entry: read the options, open the devices, load the assets, then cycle
// for ever. The only way out is the window-close path of update_and_render, which
// calls exit(0).
#include <cstdlib>

#include "host/host.h"
#include "platform/sys.h"

int main(int argc, char **argv)
{
    guard_standard_streams();
    const int status = parse_options(argc, argv, &vid_request);
    if (status >= 0) return status;
    if (!open_devices()) return 1;
    load_assets();
    std::atexit(cleanup);
    for (;;) game_cycle();
}
