// libFuzzer target for the record file, parsed from memory as read_high_score
// parses what it read: any bytes must read as the stated record, and any record
// encoded must parse back unchanged. No file is touched, so it runs at full speed.
#include <cstdint>
#include <cstring>

#include "game_state.h"
#include "rules/rules.h"

namespace {

// Byte i of the file, or -1 past its end, as fgetc reports it.
int byte_at(const uint8_t *data, size_t size, size_t i) { return i < size ? data[i] : -1; }

void check_parse(const uint8_t *data, size_t size)
{
    // The reader takes seven bytes at most; what follows them is ignored.
    const int count = size < 7 ? static_cast<int>(size) : 7;
    parse_high_score(data, count);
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
    unsigned char bytes[7];
    encode_high_score(bytes);
    if (std::memcmp(bytes, data, 7) != 0) __builtin_trap();
    parse_high_score(bytes, 7);
    if (std::memcmp(high_init, data, 3) != 0 || high_score != score) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    check_parse(data, size);
    check_round_trip(data, size);
    return 0;
}
