// The verifier's answers: it reads nothing but the replay it is given, and writes
// nothing at all. No pictures or sounds, no record, no replay of its own.
#include "platform/sys.h"

const char *asset_path(const char *name) { return name; }
bool assets_found() { return false; }
const char *record_path() { return nullptr; }
void record_saved() {}

bool replay_keep(const unsigned char *, long, int, bool, const ReplayJudge &) { return false; }
bool replay_offer_waiting() { return false; }
long replay_offer_take(unsigned char *, long) { return -1; }
bool replay_stop_asked() { return false; }
bool replay_cut_asked() { return false; }
void replay_watched(const char *) {}
