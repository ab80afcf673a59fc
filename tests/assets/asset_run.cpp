/*
 * Runs the generator through the shell on a unique directory under /tmp. A failed run is recorded,
 * yet the path still comes back for clean-up.
 */
#include "asset_run.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>

std::string generate_assets()
{
    char tmpl[] = "/tmp/vextorm-assets.XXXXXX";
    const char* dir = mkdtemp(tmpl);
    if (!dir) {
        ADD_FAILURE() << "mkdtemp failed";
        return "";
    }
    std::string d = dir;
    std::string cmd = std::string("'") + ASSET_GENERATOR + "' '" + d + "' '" + EMOJI_FONT + "' '" + CONSOLE_FONT +
                      "' '" + d + "/manifest.txt'";
    int rc = std::system(cmd.c_str());
    EXPECT_EQ(rc, 0) << cmd;
    return d;
}
