// Process entry: open the devices, load the assets, then cycle for ever.
// The only way out is the window-close path of update_and_render, which calls exit(0).
#include <cstdlib>

#include "shell/shell.h"

int main()
{
    guard_standard_streams();
    if (!open_devices()) return 1;
    load_assets();
    std::atexit(cleanup);
    for (;;) game_cycle();
}
