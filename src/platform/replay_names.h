// What the desktops' replays/ directories share, whatever lists their files: the
// name a replay gets and which of them stay (replays_linux.cpp, replays_wingame.cpp).
#pragma once

constexpr int replay_name_size = 64;
constexpr int replays_kept_recent = 20;
constexpr long long replay_sequence_max = 999999999;  // nine digits
constexpr long long replay_score_max = 99999999;      // eight digits, as every screen shows it

// NNNNNN-YYYYMMDD-HHMMSS-SCORE.vxr for the round numbered sequence in its
// directory, ended at unix_time (seconds, UTC): digits only, so every file system
// takes it, and sorted as the rounds were played whatever the clock said.
void replay_name(char (&name)[replay_name_size], long long sequence, long long unix_time, int score);

// A name as replay_name gives it, or as the game gave it before it numbered its
// replays (YYYYMMDD-HHMMSS-SCORE.vxr, sequence -1); false for any other name,
// among them a score above replay_score_max.
struct ReplayName {
    long long sequence;
    long long score;
};
bool replay_name_parse(const char *name, ReplayName *parsed);
long long replay_name_score(const char *name);  // the name's score, or -1 when it is none of ours

// True when the temporary file of a save (save_posix.cpp, save_windows.cpp) of a
// replay so named: NAME.tmp or NAME.tmp1 to NAME.tmp9.
bool replay_temp_name(const char *name);

// True when replay a is more recent than b: numbered ones after the older, unnumbered
// ones, by their number; unnumbered ones by their names, which are the time.
bool replay_newer(const char *a, const ReplayName &an, const char *b, const ReplayName &bn);

// Which replays stay: shown every replay of the directory that the reader takes,
// with the score its own header claims, it keeps the best (the newest of equal
// ones) and the 20 most recent.
struct ReplaysKept {
    char best[replay_name_size];
    ReplayName best_name = {-1, -1};
    long long best_score = -1;
    char recent[replays_kept_recent][replay_name_size];
    ReplayName recent_name[replays_kept_recent];
    int recent_count = 0;
    long long last_sequence = 0;  // the highest number among them

    void consider(const char *name, long long score);
    bool keeps(const char *name) const;
};
