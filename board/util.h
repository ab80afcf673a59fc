// Small pieces every part of the board shares: hex, hashes, random ids, the
// board's clock and RFC 3339 times.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace board {

std::string hex_of(const unsigned char *bytes, size_t size);
bool is_lower_hex(const std::string &s, size_t length);
std::string sha256_hex(const void *bytes, size_t size);
std::string random_hex(size_t digits);  // from the kernel's generator
uint32_t random_u32();

// The board's clock, in milliseconds since the epoch, which every time rule reads.
// With a test clock file it is the decimal number that file holds when read, so a
// test moves time by writing the file, never by sleeping.
void set_test_clock(const std::string &path);
int64_t now_ms();
// The real clock, for what is no rule of the contract (leases, rates per second).
int64_t real_ms();
int64_t monotonic_ms();

std::string rfc3339(int64_t ms);  // UTC, whole seconds

// One line on standard error, prefixed with the program's name.
void log_line(const char *format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace board
