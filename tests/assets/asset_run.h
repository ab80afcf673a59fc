// Runs this build's asset generator into a fresh temporary directory.
#pragma once

#include <string>

// Returns the directory holding gfx/ and sfx/; the manifest is written to
// DIR/manifest.txt. Fails the calling test on error.
std::string generate_assets();
