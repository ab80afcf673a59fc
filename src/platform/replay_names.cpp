// The names of the desktops' replays, and which of them stay.
#include "platform/replay_names.h"

#include <cstdio>
#include <cstring>

// Builds replay file names, reads them back, and chooses which replays stay. The name alone
// carries the sequence, UTC time and score, so parsing must accept what the builder writes, and
// the clamps on both numbers serve that. ReplaysKept is fed names through consider, which tracks
// the best score, the newest few and the highest sequence seen; keeps answers correctly only once
// every name has been considered.
void replay_name(char (&name)[replay_name_size], long long sequence, long long unix_time, int score)
{
    if (sequence < 0) sequence = 0;
    if (sequence > replay_sequence_max) sequence = replay_sequence_max;
    long long days = unix_time / 86400, secs = unix_time % 86400;
    // Division truncates toward zero, so a time before 1970 is moved to the day before: -1 gives
    // day -1 and second 86399, 1969-12-31 23:59:59.
    if (secs < 0) secs += 86400, days--;
    // Days since 1970-01-01 to a date, in eras of 400 years from 0000-03-01; worked
    // out here, since the C library's first gmtime reads time zone files and
    // allocates in the middle of a run.
    const long long z = days + 719468;
    // Rounds down for negative z too: z = -1 gives era -1, where plain division would give 0.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March, so the leap day falls at the year's end. Day 0 gives doy 306 and mp
    // 10: January 1, and the year goes up by one to 1970.
    const long long mp = (5 * doy + 2) / 153;
    const long long day = doy - (153 * mp + 2) / 5 + 1;
    const long long month = mp < 10 ? mp + 3 : mp - 9;
    const long long year = yoe + era * 400 + (month <= 2);
    const int parts[6] = {static_cast<int>(year % 10000), static_cast<int>(month), static_cast<int>(day),
                          static_cast<int>(secs / 3600), static_cast<int>(secs / 60 % 60), static_cast<int>(secs % 60)};
    const long long shown = score < 0 ? 0 : score > replay_score_max ? replay_score_max : score;
    std::snprintf(name, sizeof name, "%06lld-%04d%02d%02d-%02d%02d%02d-%lld.vxr", sequence, parts[0], parts[1],
                  parts[2], parts[3], parts[4], parts[5], shown);
}

namespace {

// The digits at p, at most max of them: how many, and their value in *value.
int digits_at(const char *p, int max, long long *value)
{
    int n = 0;
    *value = 0;
    for (; n < max && p[n] >= '0' && p[n] <= '9'; n++) *value = *value * 10 + (p[n] - '0');
    return n;
}

// YYYYMMDD-HHMMSS-SCORE, the time and score of every name; where it ends in *end.
bool time_and_score(const char *name, long long *score, const char **end)
{
    for (int i = 0; i < 15; i++) {
        const char c = name[i];
        // A name that ends early fails here on its terminator, so nothing past it is read.
        if (i == 8 ? c != '-' : (c < '0' || c > '9')) return false;
    }
    if (name[15] != '-') return false;
    // Asks for one digit more than is allowed, so a longer run is seen and refused.
    const int n = digits_at(name + 16, 9, score);
    *end = name + 16 + n;
    return n > 0 && n <= 8 && *score <= replay_score_max;
}

}  // namespace

bool replay_name_parse(const char *name, ReplayName *parsed)
{
    if (std::strlen(name) >= replay_name_size) return false;
    const char *end = nullptr;
    long long score = 0, sequence = -1;
    // The unnumbered form is tried first. Even an eight-digit sequence cannot pass for a date: in
    // 12345678-20240101-120000-500.vxr, index 15 holds a digit, not the dash.
    if (!time_and_score(name, &score, &end)) {
        // Numbered: six to nine digits, then the time and score.
        const int n = digits_at(name, 10, &sequence);
        if (n < 6 || n > 9 || name[n] != '-' || !time_and_score(name + n + 1, &score, &end)) return false;
    }
    if (std::strcmp(end, ".vxr") != 0) return false;
    // Still -1 for an unnumbered name, which therefore sorts as older than any numbered one.
    parsed->sequence = sequence;
    parsed->score = score;
    return true;
}

long long replay_name_score(const char *name)
{
    ReplayName parsed;
    return replay_name_parse(name, &parsed) ? parsed.score : -1;
}

bool replay_temp_name(const char *name)
{
    const char *tmp = std::strstr(name, ".vxr.tmp");
    if (tmp == nullptr) return false;
    const char *after = tmp + 8;
    if (!(after[0] == '\0' || (after[0] >= '1' && after[0] <= '9' && after[1] == '\0'))) return false;
    char target[replay_name_size];
    // Keeps the four characters of .vxr, so a name ending in .vxr.tmp3 is judged by the replay
    // name before .tmp3.
    const int len = static_cast<int>(tmp - name) + 4;
    if (len >= replay_name_size) return false;
    std::snprintf(target, sizeof target, "%.*s", len, name);
    return replay_name_score(target) >= 0;
}

bool replay_newer(const char *a, const ReplayName &an, const char *b, const ReplayName &bn)
{
    if (an.sequence != bn.sequence) return an.sequence > bn.sequence;
    // Date and time have fixed widths, so text order is time order. Identical names give false.
    return std::strcmp(a, b) > 0;
}

// Offer each name once, since a repeat can take a second recent slot.
void ReplaysKept::consider(const char *name, long long score)
{
    ReplayName parsed;
    if (!replay_name_parse(name, &parsed)) return;
    if (parsed.sequence > last_sequence) last_sequence = parsed.sequence;
    // Done before the early return below, so an old replay with the best score is still kept. A
    // tie goes to the newer.
    if (score > best_score || (score == best_score && replay_newer(name, parsed, best, best_name))) {
        best_score = score;
        best_name = parsed;
        std::snprintf(best, replay_name_size, "%s", name);
    }
    // Newest first.
    int at = recent_count;
    while (at > 0 && replay_newer(name, parsed, recent[at - 1], recent_name[at - 1])) at--;
    if (at >= replays_kept_recent) return;
    // When the list is full, the shift overwrites the last entry, the oldest.
    const int last = recent_count < replays_kept_recent ? recent_count : replays_kept_recent - 1;
    for (int i = last; i > at; i--) {
        std::memcpy(recent[i], recent[i - 1], replay_name_size);
        recent_name[i] = recent_name[i - 1];
    }
    std::snprintf(recent[at], replay_name_size, "%s", name);
    recent_name[at] = parsed;
    if (recent_count < replays_kept_recent) recent_count++;
}
// Also false for names consider refused, so false alone does not mark a file as a replay.
bool ReplaysKept::keeps(const char *name) const
{
    if (best_score >= 0 && std::strcmp(name, best) == 0) return true;
    for (int i = 0; i < recent_count; i++)
        if (std::strcmp(name, recent[i]) == 0) return true;
    return false;
}
