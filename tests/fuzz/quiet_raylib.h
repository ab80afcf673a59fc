// The fuzzers' one set-up: raylib's log silenced, and none of its errors may end
// the process (raylib exits on LOG_ERROR by default, which would read as a crash).
#pragma once

#include "raylib.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    SetTraceLogLevel(LOG_NONE);
    SetTraceLogExit(LOG_NONE);
    return 0;
}
