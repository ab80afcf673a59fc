// The record file user.dat: three initials, then the score as a big-endian
// 32-bit integer. Kept free of raylib so the reader can be fuzzed on its own;
// the file steps of reading and safely replacing it are the platform's
// (record_posix.cpp).
#include <cstdio>

#include "game_state.h"
#include "platform/sys.h"
#include "rules/rules.h"

namespace {

constexpr int record_size = 7;

// Wrapping, so a -1 for a missing byte enters the sum in its own position.
int big_endian(unsigned int b0, unsigned int b1, unsigned int b2, unsigned int b3)
{
    return static_cast<int>((b0 << 24) + (b1 << 16) + (b2 << 8) + b3);
}

// A short file reads -1 for each missing byte, as fgetc gives at the end.
void widened(const unsigned char *bytes, int count, unsigned int (&b)[record_size])
{
    for (int i = 0; i < record_size; i++) b[i] = i < count ? bytes[i] : static_cast<unsigned int>(-1);
}

// The score a record file holds, as the title reads it.
int stored_score(const unsigned char *bytes, int count)
{
    unsigned int b[record_size];
    widened(bytes, count, b);
    return big_endian(b[3], b[4], b[5], b[6]);
}

// What the round end compared with at the title, read again as the record is
// stored: no record at all is beaten by any score.
bool score_still_beats(const unsigned char *stored, int count)
{
    return count < 0 || score > stored_score(stored, count);
}

}  // namespace

void encode_high_score(unsigned char (&bytes)[7])
{
    for (int i = 0; i < 3; i++) bytes[i] = static_cast<unsigned char>(hi_score.initials[i]);
    const unsigned int bits = static_cast<unsigned int>(score);
    for (int i = 0; i < 4; i++) bytes[3 + i] = static_cast<unsigned char>(bits >> (24 - 8 * i));
}

void parse_high_score(const unsigned char *bytes, int count)
{
    unsigned int b[record_size];
    widened(bytes, count, b);
    for (int i = 0; i < 3; i++) high_init[i] = static_cast<char>(b[i] & 0xFF);
    high_init[3] = 0;
    high_score = stored_score(bytes, count);
}

void write_high_score()
{
    unsigned char bytes[record_size];
    encode_high_score(bytes);
    record_store(bytes, record_size, score_still_beats);
}

int read_high_score()
{
    unsigned char bytes[record_size];
    const int count = record_load(bytes, record_size);
    if (count < 0) return 0;
    parse_high_score(bytes, count);
    return 1;
}

void write_32bit_int(FILE *file, int value)
{
    if (file == nullptr) return;
    const unsigned int bits = static_cast<unsigned int>(value);
    fputc(static_cast<int>((bits >> 24) & 0xFF), file);
    fputc(static_cast<int>((bits >> 16) & 0xFF), file);
    fputc(static_cast<int>((bits >> 8) & 0xFF), file);
    fputc(static_cast<int>(bits & 0xFF), file);
}

int read_32bit_value(FILE *file)
{
    if (file == nullptr) return 0;
    const unsigned int b0 = static_cast<unsigned int>(fgetc(file));
    const unsigned int b1 = static_cast<unsigned int>(fgetc(file));
    const unsigned int b2 = static_cast<unsigned int>(fgetc(file));
    const unsigned int b3 = static_cast<unsigned int>(fgetc(file));
    return big_endian(b0, b1, b2, b3);
}
