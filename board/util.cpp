/*
 * Turns bytes into hex and hashes, draws random values from the kernel, reads the clocks and
 * writes log lines. random_hex and random_u32 both draw through fill_random, and the hashes and
 * ids are spelled by hex_of, which gives the form is_lower_hex accepts. now_ms follows the file
 * named by set_test_clock once one is set, while real_ms and monotonic_ms ignore it. The path has
 * no lock, so it is to be set before other threads read the time.
 */
#include "util.h"

#include <openssl/evp.h>
#include <sys/random.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <stdexcept>

namespace board {

namespace {
std::string test_clock_path;
}

std::string hex_of(const unsigned char *bytes, size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string out(size * 2, '0');
    for (size_t i = 0; i < size; i++) {
        // The high half comes first: byte 0xAF becomes "af".
        out[2 * i] = digits[bytes[i] >> 4];
        out[2 * i + 1] = digits[bytes[i] & 15];
    }
    return out;
}

bool is_lower_hex(const std::string &s, size_t length)
{
    if (s.size() != length) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::string sha256_hex(const void *bytes, size_t size)
{
    unsigned char digest[32];
    unsigned int length = 0;
    if (EVP_Digest(bytes, size, digest, &length, EVP_sha256(), nullptr) != 1 || length != 32)
        throw std::runtime_error("SHA-256 failed");
    return hex_of(digest, 32);
}

// getrandom may return fewer bytes than asked or be interrupted by a signal, so it is called until
// size bytes are in.
static void fill_random(unsigned char *out, size_t size)
{
    size_t got = 0;
    while (got < size) {
        const ssize_t n = getrandom(out + got, size - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw std::runtime_error("no random numbers from the kernel");
        got += static_cast<size_t>(n);
    }
}

std::string random_hex(size_t digits)
{
    unsigned char bytes[64];
    // Rounds up for an odd count: 5 digits need 3 bytes, whose 6 digits are cut to 5. The buffer
    // allows up to 128 digits.
    const size_t n = (digits + 1) / 2;
    if (n > sizeof bytes) throw std::logic_error("random_hex too long");
    fill_random(bytes, n);
    return hex_of(bytes, n).substr(0, digits);
}

uint32_t random_u32()
{
    unsigned char b[4];
    fill_random(b, 4);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

void set_test_clock(const std::string &path) { test_clock_path = path; }

int64_t real_ms()
{
    timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Has no fixed starting point, so only differences between two readings mean anything; setting the
// system time does not make it jump.
int64_t monotonic_ms()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

int64_t now_ms()
{
    if (test_clock_path.empty()) return real_ms();
    FILE *f = std::fopen(test_clock_path.c_str(), "r");
    long long ms = 0;
    const bool read = f != nullptr && std::fscanf(f, "%lld", &ms) == 1;
    if (f != nullptr) std::fclose(f);
    // A test clock that cannot be read is a broken test, never the real time.
    if (!read) throw std::runtime_error("the test clock " + test_clock_path + " holds no time");
    return ms;
}

std::string rfc3339(int64_t ms)
{
    const time_t seconds = static_cast<time_t>(ms / 1000);
    tm t;
    gmtime_r(&seconds, &t);
    char out[32];
    std::strftime(out, sizeof out, "%Y-%m-%dT%H:%M:%SZ", &t);
    return out;
}

void log_line(const char *format, ...)
{
    static std::mutex lock;
    char line[1024];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 1023 characters. Formatting uses only local storage, so the lock is
    // needed just for the write.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::lock_guard<std::mutex> hold(lock);
    std::fprintf(stderr, "vextorm-board: %s\n", line);
}

}  // namespace board
