// The browser's replays: each finished round's handed to the page (web/replay.js),
// which keeps the best and the last in IndexedDB and offers the last as a download;
// and the page's ways in: a replay dropped or chosen there, its "stop", and its
// asking for the stretch recorded so far, which its tests verify on the desktop.
#include <emscripten.h>

#include <cstdio>
#include <cstring>

#include "platform/sys.h"

namespace {

// The page writes an offered replay here, then calls vextorm_replay_offer. Made
// with the program: nothing is allocated while the game runs.
constexpr long inbox_size = 4L << 20;
unsigned char inbox[inbox_size];
long offered = -1;
bool stop_asked = false;
bool cut_asked = false;

}  // namespace

extern "C" {
EMSCRIPTEN_KEEPALIVE unsigned char *vextorm_replay_inbox() { return inbox; }
EMSCRIPTEN_KEEPALIVE long vextorm_replay_inbox_size() { return inbox_size; }
EMSCRIPTEN_KEEPALIVE void vextorm_replay_offer(long size) { offered = size >= 0 && size <= inbox_size ? size : -1; }
EMSCRIPTEN_KEEPALIVE void vextorm_replay_stop() { stop_asked = true; }
EMSCRIPTEN_KEEPALIVE void vextorm_replay_cut() { cut_asked = true; }
}

bool replay_keep(const unsigned char *bytes, long size, int score, bool whole, const ReplayJudge &)
{
    const int kept = EM_ASM_INT(
        {
            if (!Module.vextorm_replay_kept) return 0;
            Module.vextorm_replay_kept(HEAPU8.slice($0, $0 + $1), $2, !!$3);
            return 1;
        },
        bytes, size, score, whole ? 1 : 0);
    if (!kept) std::fputs("vextorm: the page keeps no replays; this round's is lost\n", stderr);
    return kept != 0;
}

bool replay_offer_waiting() { return offered >= 0; }

long replay_offer_take(unsigned char *bytes, long capacity)
{
    if (offered < 0) return -1;
    const long size = offered;
    offered = -1;
    if (size > capacity) return -1;
    std::memcpy(bytes, inbox, static_cast<size_t>(size));
    stop_asked = false;
    return size;
}

bool replay_stop_asked()
{
    const bool asked = stop_asked;
    stop_asked = false;
    return asked;
}

bool replay_cut_asked()
{
    const bool asked = cut_asked;
    cut_asked = false;
    return asked;
}

void replay_watched(const char *line)
{
    std::fprintf(stderr, "vextorm: replay %s\n", line);
    EM_ASM({ if (Module.vextorm_replay_watched) Module.vextorm_replay_watched(UTF8ToString($0)); }, line);
}
