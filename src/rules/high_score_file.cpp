// The record file user.dat: three initials, then the score as a big-endian
// 32-bit integer. Kept free of raylib so the reader can be fuzzed on its own.
#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>

#include "game_state.h"
#include "rules/rules.h"
#include "shell/sys.h"

namespace {

// Makes the rename itself survive a power cut; a failure here loses nothing.
void sync_directory(const char *file)
{
    char dir[PATH_MAX];
    const char *slash = std::strrchr(file, '/');
    if (slash == nullptr) {
        std::snprintf(dir, sizeof dir, ".");
    } else {
        const int len = slash == file ? 1 : static_cast<int>(slash - file);
        std::snprintf(dir, sizeof dir, "%.*s", len, file);
    }
    const int fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

}  // namespace

void write_high_score()
{
    const char *record_file = record_path();
    if (record_file == nullptr) return;
    // Same directory as the record, so the rename that replaces it is atomic.
    char record_temp[PATH_MAX];
    if (std::snprintf(record_temp, sizeof record_temp, "%s.tmp", record_file) >= static_cast<int>(sizeof record_temp))
        return;
    // Opening user.dat itself for writing would empty it first; a crash or a
    // full disk before the last byte would then lose the old record.
    const int fd = open(record_temp, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return;
    FILE *file = fdopen(fd, "wb");
    if (file == nullptr) {
        close(fd);
        unlink(record_temp);
        return;
    }

    for (int i = 0; i < 3; i++) fputc(static_cast<unsigned char>(hi_score.initials[i]), file);
    write_32bit_int(file, score);

    bool ok = ferror(file) == 0 && fflush(file) == 0 && fsync(fileno(file)) == 0;
    if (fclose(file) != 0) ok = false;
    if (!ok || rename(record_temp, record_file) != 0) {
        unlink(record_temp);
        return;
    }
    sync_directory(record_file);
    record_saved();
}

int read_high_score()
{
    const char *record_file = record_path();
    if (record_file == nullptr) return 0;
    FILE *file = fopen(record_file, "rb");
    if (file == nullptr) return 0;
    // A short file reads -1 for each missing byte, as fgetc gives at the end.
    for (int i = 0; i < 3; i++) high_init[i] = static_cast<char>(fgetc(file) & 0xFF);
    high_init[3] = 0;
    high_score = read_32bit_value(file);
    fclose(file);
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
    // Unsigned, so a -1 from the end of the file wraps instead of shifting a
    // negative number; it still enters the sum in its own position.
    const unsigned int b0 = static_cast<unsigned int>(fgetc(file));
    const unsigned int b1 = static_cast<unsigned int>(fgetc(file));
    const unsigned int b2 = static_cast<unsigned int>(fgetc(file));
    const unsigned int b3 = static_cast<unsigned int>(fgetc(file));
    return static_cast<int>((b0 << 24) + (b1 << 16) + (b2 << 8) + b3);
}
