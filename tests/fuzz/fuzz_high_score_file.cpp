// libFuzzer target for the record file: any bytes in user.dat must read back as
// the stated record, and any record written must read back unchanged.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "game_state.h"
#include "rules/rules.h"

namespace {

// Byte i of the input, or -1 past its end, as fgetc reports it.
int byte_at(const uint8_t *data, size_t size, size_t i) { return i < size ? data[i] : -1; }

void put_record(const uint8_t *data, size_t size)
{
    FILE *f = std::fopen("user.dat", "wb");
    if (f == nullptr) __builtin_trap();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) __builtin_trap();
    if (std::fclose(f) != 0) __builtin_trap();
}

void check_read(const uint8_t *data, size_t size)
{
    high_score = 666;
    std::memcpy(high_init, "VYX", 4);
    if (read_high_score() != 1) __builtin_trap();
    for (size_t i = 0; i < 3; i++)
        if (static_cast<unsigned char>(high_init[i]) != static_cast<unsigned char>(byte_at(data, size, i)))
            __builtin_trap();
    if (high_init[3] != 0) __builtin_trap();
    // Each place weighs its value, -1 included, by its power of 256, modulo 2^32.
    uint32_t expected = 0;
    for (size_t i = 3; i < 7; i++)
        expected = expected * 256u + static_cast<uint32_t>(static_cast<int64_t>(byte_at(data, size, i)));
    if (static_cast<uint32_t>(high_score) != expected) __builtin_trap();
}

void check_round_trip(const uint8_t *data, size_t size)
{
    if (size < 7) return;
    std::memcpy(hi_score.initials, data, 3);
    uint32_t bits = 0;
    for (size_t i = 3; i < 7; i++) bits = (bits << 8) | data[i];
    std::memcpy(&score, &bits, sizeof score);
    write_high_score();
    if (read_high_score() != 1) __builtin_trap();
    if (std::memcmp(high_init, data, 3) != 0 || high_score != score) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    put_record(data, size);
    check_read(data, size);
    check_round_trip(data, size);
    return 0;
}
