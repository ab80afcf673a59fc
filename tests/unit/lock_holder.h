// Another game holding a directory's lock (lock_holder_windows.cpp): taken before
// hold_directory_lock returns, kept for ms milliseconds (-1: until the end), and
// the holder gone once end_directory_lock_holder returns.
#pragma once

bool hold_directory_lock(const char *dir, int ms);
void end_directory_lock_holder();
