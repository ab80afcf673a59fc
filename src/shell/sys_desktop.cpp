// The desktop platform: files relative to the working directory.
#include <cstdio>

#include "shell/sys.h"

const char *asset_path(const char *name) { return name; }

const char *record_path() { return "user.dat"; }

void record_saved() {}
