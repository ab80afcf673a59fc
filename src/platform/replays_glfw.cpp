// What a desktop's window has of the page's replays: none. No replay is offered to
// watch, nothing asks to stop one or for the stretch so far; what came of one
// watched with --replay goes to stderr.
#include <cstdio>

#include "platform/sys.h"

bool replay_offer_waiting() { return false; }
long replay_offer_take(unsigned char *, long) { return -1; }
bool replay_stop_asked() { return false; }
bool replay_cut_asked() { return false; }

void replay_watched(const char *line) { std::fprintf(stderr, "vextorm: replay %s\n", line); }
