// mkdtemp, which mingw-w64's C library lacks, for the test player's scratch
// directory (tests/soak/player.cpp) in the Windows build of the board's fault
// table: the same name made unique by _mktemp, then the directory.
#pragma once
#include <direct.h>
#include <io.h>

inline char *mkdtemp(char *name) { return _mktemp(name) != nullptr && _mkdir(name) == 0 ? name : nullptr; }
