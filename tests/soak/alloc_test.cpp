// No allocation while the game runs: this binary counts every heap allocation
// (malloc and its kin, which operator new also goes through) while a brisk player
// takes the game through 20 000 frames of title, tutorial, a round with strikes,
// tornadoes and slow time, the summary, the initials and the next title. Once
// start-up is over the count must stay at zero. The C library's own buffers for
// an open user.dat are the one exception: they are counted apart, and must all
// be given back by fclose.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game_state.h"
#include "host/host.h"
#include "player.h"
#include "raylib_double.h"

extern "C" {
void *__libc_malloc(size_t);
void *__libc_calloc(size_t, size_t);
void *__libc_realloc(void *, size_t);
void *__libc_memalign(size_t, size_t);
void __libc_free(void *);
}

namespace {

constexpr int frames_wanted = 20000;

bool counting = false;
int files_open = 0;        // user.dat handles the game holds open right now
long game_allocs = 0;      // everything else: must stay 0
long file_allocs = 0, file_frees = 0;
int first_alloc_frame = -1;
long worst_frame = 0, allocs_at_frame_start = 0;

void count_alloc()
{
    if (!counting) return;
    if (files_open > 0) {
        file_allocs++;
        return;
    }
    if (game_allocs++ == 0) first_alloc_frame = td::frame();
}

void count_free(void *p)
{
    if (counting && p != nullptr && files_open > 0) file_frees++;
}

}  // namespace

extern "C" {

void *malloc(size_t n)
{
    count_alloc();
    return __libc_malloc(n);
}
void *calloc(size_t n, size_t size)
{
    count_alloc();
    return __libc_calloc(n, size);
}
void *realloc(void *p, size_t n)
{
    count_alloc();
    return __libc_realloc(p, n);
}
void *memalign(size_t align, size_t n)
{
    count_alloc();
    return __libc_memalign(align, n);
}
void *aligned_alloc(size_t align, size_t n)
{
    count_alloc();
    return __libc_memalign(align, n);
}
int posix_memalign(void **out, size_t align, size_t n)
{
    count_alloc();
    *out = __libc_memalign(align, n);
    return *out ? 0 : 12;
}
void free(void *p)
{
    count_free(p);
    __libc_free(p);
}

// The game's calls to these are routed here by the linker (--wrap).
FILE *__real_fopen(const char *, const char *);
FILE *__real_fdopen(int, const char *);
int __real_fclose(FILE *);

FILE *__wrap_fopen(const char *name, const char *mode)
{
    files_open++;
    FILE *f = __real_fopen(name, mode);
    if (f == nullptr) files_open--;
    return f;
}
FILE *__wrap_fdopen(int fd, const char *mode)
{
    files_open++;
    FILE *f = __real_fdopen(fd, mode);
    if (f == nullptr) files_open--;
    return f;
}
int __wrap_fclose(FILE *f)
{
    const int rc = __real_fclose(f);
    files_open--;
    return rc;
}

}  // extern "C"

namespace {

bool seen_title, seen_tutorial, seen_play, seen_summary, seen_initials, seen_next_title;
int last_mode = 0;

void each_frame()
{
    const long in_frame = game_allocs - allocs_at_frame_start;
    if (in_frame > worst_frame) worst_frame = in_frame;
    allocs_at_frame_start = game_allocs;

    if (game_mode == 0 && last_mode == 0) seen_title = true;
    if (game_mode == 0 && last_mode == 2) seen_next_title = true;
    if (game_mode == 1) seen_tutorial = true;
    if (game_mode == 2 && game_over == 0) seen_play = true;
    if (game_over == 1) seen_summary = true;
    if (game_over == 2) seen_initials = true;
    last_mode = game_mode;
}

void report()
{
    counting = false;
    const PlayerCounts &c = player_counts();
    std::fprintf(stderr,
                 "allocations: %d frames (title %d, tutorial %d, play %d, summary %d, initials %d, next title %d;"
                 " %d strikes, %d tornadoes)\n",
                 td::frame(), seen_title, seen_tutorial, seen_play, seen_summary, seen_initials, seen_next_title,
                 c.strikes, c.tornadoes);
    std::fprintf(stderr, "allocations: %ld by the game after start-up (most in one frame: %ld)\n", game_allocs,
                 worst_frame);
    std::fprintf(stderr, "allocations: %ld by the C library for user.dat while open, %ld given back\n", file_allocs,
                 file_frees);
    bool ok = true;
    if (game_allocs != 0) {
        std::fprintf(stderr, "FAIL: the game allocated %ld times, the first in frame %d\n", game_allocs,
                     first_alloc_frame);
        ok = false;
    }
    if (file_allocs != file_frees) {
        std::fprintf(stderr, "FAIL: the record file's buffers were not all given back\n");
        ok = false;
    }
    if (!(seen_title && seen_tutorial && seen_play && seen_summary && seen_initials && seen_next_title) ||
        c.strikes == 0 || c.tornadoes == 0 || td::frame() < frames_wanted) {
        std::fprintf(stderr, "FAIL: the run did not go through every phase\n");
        ok = false;
    }
    std::fflush(stderr);
    if (!ok) std::_Exit(1);
}

}  // namespace

int main()
{
    // The score lines are not looked at.
    if (!std::freopen("/dev/null", "w", stdout)) return 2;
    start_like_main(7);
    player_start(7, brisk_style, each_frame);
    td::close_at(frames_wanted);
    std::atexit(report);
    counting = true;
    for (;;) game_cycle();
}
