// The Windows unit tests' answers of where the assets and the record are: relative
// to the working directory, as the desktop's are in its build tree, so each
// test's scratch directory holds the files it makes. The real decision is
// paths_windows.cpp's, tested on its own.
#include "platform/sys.h"
#include "sys_relative.h"

const char *record_path_for_tests = nullptr;

const char *asset_path(const char *name) { return name; }
bool assets_found() { return true; }
const char *record_path() { return record_path_for_tests != nullptr ? record_path_for_tests : "user.dat"; }
void record_saved() {}
