// What the desktops' replays/ directories share, whatever lists their files: the
// name a replay gets and which of them stay (replays_linux.cpp, replays_wingame.cpp).
#pragma once

constexpr int replay_name_size = 64;
constexpr int replays_kept_recent = 20;

// YYYYMMDD-HHMMSS-SCORE.vxr for a round that ended at unix_time (seconds, UTC):
// digits only, so every file system takes it, and sorted as the rounds were played.
void replay_name(char (&name)[replay_name_size], long long unix_time, int score);

// The score in a name replay_name gives, or -1 for any other name.
long long replay_name_score(const char *name);

// Which replays stay: shown every name of the directory's replays, it keeps the
// best (the newest of equal ones) and the 20 most recent.
struct ReplaysKept {
    char best[replay_name_size];
    long long best_score = -1;
    char recent[replays_kept_recent][replay_name_size];
    int recent_count = 0;

    void consider(const char *name, long long score);
    bool keeps(const char *name) const;
};
