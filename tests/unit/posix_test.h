// A test of something only POSIX has (FIFOs, symbolic links, permission modes,
// signals). Written in a tests/unit/*_posix.cpp file with the POSIX feature it
// needs; its suite's name ends in Posix. The Windows build lists each as skipped,
// naming that feature (windows/unit_tests.cmake).
#pragma once

#include <gtest/gtest.h>

#define POSIX_TEST(suite, name, needs) TEST(suite, name)
#define POSIX_TEST_F(fixture, name, needs) TEST_F(fixture, name)
