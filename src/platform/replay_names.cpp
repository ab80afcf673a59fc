// The names of the desktops' replays, and which of them stay.
#include "platform/replay_names.h"

#include <cstdio>
#include <cstring>

// Builds a file name from a round's end time and score, reads the score back out of such a name,
// and picks the names to keep. The date leads the name, so strcmp order is time order, which
// ReplaysKept relies on. Every name must go through consider before keeps is asked, since a later
// one can still push out an earlier one.
void replay_name(char (&name)[replay_name_size], long long unix_time, int score)
{
    long long days = unix_time / 86400, secs = unix_time % 86400;
    // Division truncates toward zero: -1 gives day 0, second -1, corrected to day -1, second
    // 86399.
    if (secs < 0) secs += 86400, days--;
    // Days since 1970-01-01 to a date, in eras of 400 years from 0000-03-01; worked
    // out here, since the C library's first gmtime reads time zone files and
    // allocates in the middle of a run.
    const long long z = days + 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March, so January and February are 10 and 11 and belong to the next year:
    // time 0 gives doy 306, mp 10, hence 1970-01-01.
    const long long mp = (5 * doy + 2) / 153;
    const long long day = doy - (153 * mp + 2) / 5 + 1;
    const long long month = mp < 10 ? mp + 3 : mp - 9;
    const long long year = yoe + era * 400 + (month <= 2);
    const int parts[6] = {static_cast<int>(year % 10000), static_cast<int>(month), static_cast<int>(day),
                          static_cast<int>(secs / 3600), static_cast<int>(secs / 60 % 60), static_cast<int>(secs % 60)};
    std::snprintf(name, sizeof name, "%04d%02d%02d-%02d%02d%02d-%d.vxr", parts[0], parts[1], parts[2], parts[3],
                  parts[4], parts[5], score < 0 ? 0 : score);
}

long long replay_name_score(const char *name)
{
    // Stops at the first mismatch, so a short name is never read past its terminator.
    for (int i = 0; i < 15; i++) {
        const char c = name[i];
        if (i == 8 ? c != '-' : (c < '0' || c > '9')) return -1;
    }
    if (name[15] != '-') return -1;
    long long score = 0;
    int digits = 0;
    const char *p = name + 16;
    // An eleventh digit stays at p and fails the suffix test.
    for (; *p >= '0' && *p <= '9' && digits < 10; p++, digits++) score = score * 10 + (*p - '0');
    return digits > 0 && std::strcmp(p, ".vxr") == 0 && std::strlen(name) < replay_name_size ? score : -1;
}

void ReplaysKept::consider(const char *name, long long score)
{
    if (score > best_score || (score == best_score && std::strcmp(name, best) > 0)) {
        best_score = score;
        std::snprintf(best, replay_name_size, "%s", name);
    }
    // Newest first, by name.
    int at = recent_count;
    while (at > 0 && std::strcmp(name, recent[at - 1]) > 0) at--;
    if (at >= replays_kept_recent) return;
    // When full, the oldest name's slot is overwritten.
    const int last = recent_count < replays_kept_recent ? recent_count : replays_kept_recent - 1;
    for (int i = last; i > at; i--) std::memcpy(recent[i], recent[i - 1], replay_name_size);
    std::snprintf(recent[at], replay_name_size, "%s", name);
    if (recent_count < replays_kept_recent) recent_count++;
}

bool ReplaysKept::keeps(const char *name) const
{
    if (best_score >= 0 && std::strcmp(name, best) == 0) return true;
    for (int i = 0; i < recent_count; i++)
        if (std::strcmp(name, recent[i]) == 0) return true;
    return false;
}
