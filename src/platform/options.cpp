// The command line: --window WxH, --fullscreen, --replay FILE, --verify FILE,
// --board URL (or $VEXTORM_BOARD), --board-name ABC, --help and --version.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/sys.h"

#ifndef VEXTORM_VERSION
#define VEXTORM_VERSION "unknown"
#endif

VidRequest vid_request;

const char *game_version() { return VEXTORM_VERSION; }

namespace {

// Below this the screen is too small to read; above it no display exists.
constexpr int min_width = 320, min_height = 240, max_side = 16384;

const char usage[] =
    "Usage: vextorm [--window WxH] [--fullscreen] [--replay FILE]\n"
    "       vextorm [--window WxH] [--fullscreen] --board URL [--board-name ABC]\n"
    "       vextorm --verify FILE\n"
    "       vextorm --help | --version\n"
    "\n"
    "A power in the sky over a city: strike the wicked, spare the innocent.\n"
    "\n"
    "  --window WxH   open a window of W x H pixels (at least 320x240, at most\n"
    "                 what the screen holds) instead of the largest one that\n"
    "                 fits the screen, up to 1280x960\n"
    "  --fullscreen   start in fullscreen; F11 or Alt+Enter switches at any time\n"
    "  --replay FILE  watch a round's replay (.vxr): Space pauses, the right arrow\n"
    "                 held runs 4x fast, Escape quits\n"
    "  --verify FILE  play a replay again without a window and say whether it\n"
    "                 holds: status 0 a round does, 1 it does not, 2 not a replay\n"
    "                 a player could make, 3 a stretch holds, 4 verdict unwritten\n"
    "  --board URL    play every round on the score board at URL (http:// or\n"
    "                 https://; also $VEXTORM_BOARD): it gets a random token,\n"
    "                 the name, each round's replay and its progress, no more\n"
    "  --board-name ABC  the three letters or digits the board shows for you\n"
    "                 (otherwise the last initials entered)\n"
    "  --help         print this help and exit\n"
    "  --version      print the version and exit\n";

// A decimal number of one to five digits spanning [s, end); -1 otherwise.
int parse_side(const char *s, const char *end)
{
    // The length test refuses an empty side, as in "x480", and keeps v at 99999 or less, so the
    // sum below cannot overflow an int.
    if (end <= s || end - s > 5) return -1;
    int v = 0;
    for (const char *p = s; p < end; p++) {
        if (*p < '0' || *p > '9') return -1;
        v = v * 10 + (*p - '0');
    }
    return v;
}

bool parse_size(const char *text, int *width, int *height)
{
    // The split is at the first x, so "640x480x2" leaves "480x2" as the height, which parse_side
    // refuses at its second x.
    const char *x = std::strpbrk(text, "xX");
    if (x == nullptr) return false;
    const int w = parse_side(text, x);
    const int h = parse_side(x + 1, x + 1 + std::strlen(x + 1));
    // A malformed side comes back as -1 and falls below the minimum, so this one test covers bad
    // digits and bad ranges. The outputs are written only after both sides pass.
    if (w < min_width || h < min_height || w > max_side || h > max_side) return false;
    *width = w;
    *height = h;
    return true;
}

// The status after --help or --version: 0 only when what was printed reached a
// standard output that was there, not /dev/null standing in for a closed one.
int printed()
{
    // The flush comes first because buffered text may meet its write error only there; ferror also
    // catches one from an earlier write.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout) && !stdout_was_closed()) return 0;
    std::fputs("vextorm: cannot write to standard output\n", stderr);
    return 1;
}

// A board's address: http:// or https://, a host, printable and short.
bool board_url(const char *url)
{
    const size_t n = std::strlen(url);
    if (n > 300 || (std::strncmp(url, "http://", 7) != 0 && std::strncmp(url, "https://", 8) != 0)) return false;
    const char *host = url + (url[4] == 's' ? 8 : 7);
    if (*host == '\0' || *host == '/') return false;
    for (const char *p = url; *p; p++)
        if (*p <= ' ' || *p > '~') return false;
    return true;
}

// Three of A-Z, 0-9 or space; lower-case letters are taken as upper case.
bool board_name(const char *text, char (&out)[4])
{
    if (std::strlen(text) != 3) return false;
    for (int i = 0; i < 3; i++) {
        char c = text[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ')) return false;
        out[i] = c;
    }
    out[3] = '\0';
    return true;
}

// One line saying what was wrong, then the usage; the status for a bad command line.
int refuse(const char *format, const char *arg)
{
    // The format must hold a single %s, which arg fills.
    std::fputs("vextorm: ", stderr);
    std::fprintf(stderr, format, arg);
    std::fprintf(stderr, "\n%s", usage);
    return 2;
}

}  // namespace

int parse_options(int argc, const char *const *argv, VidRequest *request, PlayRequest *play)
{
    VidRequest r = *request;
    PlayRequest p = play != nullptr ? *play : PlayRequest{};
    bool window_asked = false;
    for (int i = 1; i < argc; i++) {
        const char *a = argv[i];
        if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
            std::fputs(usage, stdout);
            return printed();
        }
        if (std::strcmp(a, "--version") == 0) {
            std::printf("vextorm %s\n", VEXTORM_VERSION);
            return printed();
        }
        if (std::strcmp(a, "--fullscreen") == 0) {
            r.fullscreen = true;
            window_asked = true;
            continue;
        }
        if (play != nullptr && (std::strcmp(a, "--replay") == 0 || std::strcmp(a, "--verify") == 0)) {
            // The menu's `vextorm --replay %f` started without a file comes as a
            // --replay with nothing after it (or an empty word): the game as usual.
            const bool no_file = i + 1 >= argc || argv[i + 1][0] == '\0';
            if (no_file && a[2] == 'r') {
                i++;
                continue;
            }
            if (no_file) return refuse("%s needs a replay file", a);
            const char *&file = a[2] == 'r' ? p.watch : p.verify;
            if (file != nullptr) return refuse("%s given twice", a);
            file = argv[++i];
            continue;
        }
        if (play != nullptr && (std::strcmp(a, "--board") == 0 || std::strcmp(a, "--board-name") == 0)) {
            if (i + 1 >= argc) return refuse("%s needs a value", a);
            const char *v = argv[++i];
            if (a[7] == '\0') {
                if (!board_url(v)) return refuse("'%s' is no board's address (http://HOST[:PORT] or https://...)", v);
                p.board = v;
            } else if (!board_name(v, p.board_name)) {
                return refuse("'%s' is not three of A-Z, 0-9 or space", v);
            }
            continue;
        }
        const char *size = nullptr;
        if (std::strcmp(a, "--window") == 0) {
            if (i + 1 >= argc) return refuse("%s needs a size, such as --window 1024x768", a);
            size = argv[++i];
        } else if (std::strncmp(a, "--window=", 9) == 0) {
            size = a + 9;
        } else {
            return refuse("unknown option '%s'", a);
        }
        if (!parse_size(size, &r.width, &r.height))
            return refuse("'%s' is not a window size from 320x240 to 16384x16384", size);
        window_asked = true;
    }
    if (p.verify != nullptr && (p.watch != nullptr || window_asked || p.board != nullptr))
        return refuse("%s: --verify opens no window and takes no other option", p.verify);
    if (p.watch != nullptr && p.board != nullptr) return refuse("%s: a replay watched plays on no board", p.watch);
    if (p.board_name[0] != '\0' && p.board == nullptr && play != nullptr) {
        const char *env = std::getenv("VEXTORM_BOARD");
        if (env == nullptr || env[0] == '\0') return refuse("%s", "--board-name needs a board (--board URL)");
    }
    // The environment's board, for the rounds played when no other was named.
    if (play != nullptr && p.board == nullptr && p.watch == nullptr && p.verify == nullptr) {
        const char *env = std::getenv("VEXTORM_BOARD");
        if (env != nullptr && env[0] != '\0') {
            if (!board_url(env)) return refuse("VEXTORM_BOARD='%s' is no board's address", env);
            p.board = env;
        }
    }
    *request = r;
    if (play != nullptr) *play = p;
    return -1;
}
