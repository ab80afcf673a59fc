// The Windows unit tests' stand-in for the platform's answers of where things
// are (sys_relative_windows.cpp).
#pragma once

// The record's path while not nullptr; "user.dat" in the working directory otherwise.
extern const char *record_path_for_tests;
