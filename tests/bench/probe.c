/* An LD_PRELOAD probe for the real binary under Xvfb. It counts, frame by frame
 * (a frame ends when raylib's EndDrawing returns), every heap allocation, split
 * by the thread and by the object whose code called malloc, every OpenGL draw
 * call, and the time between frames. The script driving the game opens a measuring window with SIGUSR1
 * and closes it with SIGUSR2; the report is written when it closes.
 *
 *   VEXTORM_PROBE_OUT=file         where the report goes
 *   VEXTORM_PROBE_T0=ns            CLOCK_REALTIME taken just before exec: the
 *                                  report then gives the time to the first frame
 *   VEXTORM_PROBE_FIRST_FRAME=1    write the first-frame time and quit at once
 *
 * An allocation made inside the C or C++ runtime is charged to the object that
 * called into it. The draw calls are caught where GLFW looks the GL entry points up: it finds
 * glXGetProcAddressARB through dlsym on libGL, so dlsym is wrapped too. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>
#include <signal.h>
#include <stdatomic.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

extern void *__libc_malloc(size_t);
extern void *__libc_calloc(size_t, size_t);
extern void *__libc_realloc(void *, size_t);
extern void *__libc_memalign(size_t, size_t);
extern void __libc_free(void *);

/* ------------------------------------------------------------ counters */

static atomic_int window_open;     /* set by SIGUSR1, cleared by SIGUSR2 */
static atomic_int window_closing;
static atomic_long allocs_main, allocs_other, draws;
static pid_t main_tid;
static __thread int thread_kind;   /* 0 unknown, 1 main, 2 other */

/* Callers of malloc, by return address; resolved to objects only at the end. */
#define SITES 8192
static atomic_uintptr_t site_addr[SITES];
static atomic_long site_count[SITES];
static atomic_long sites_lost;

/* Per frame of the window: allocations on the main thread, on other threads, draws. */
#define MAX_FRAMES 200000
static long frame_main[MAX_FRAMES], frame_other[MAX_FRAMES], frame_draws[MAX_FRAMES];
static long frame_us[MAX_FRAMES];  /* from the end of the frame before */
static long long window_ns, last_frame_ns;
static int frames;
static long last_main, last_other, last_draws;
static int frames_total;
static long long t0_ns, first_frame_ns;

static long long now_ns(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

static void note_site(uintptr_t addr)
{
    size_t h = (addr * 0x9E3779B97F4A7C15ULL) >> 51;  /* 13 bits */
    for (int n = 0; n < SITES; n++, h = (h + 1) & (SITES - 1)) {
        uintptr_t seen = atomic_load_explicit(&site_addr[h], memory_order_relaxed);
        if (seen == 0) {
            uintptr_t expected = 0;
            if (!atomic_compare_exchange_strong(&site_addr[h], &expected, addr)) seen = expected;
            else seen = addr;
        }
        if (seen == addr) {
            atomic_fetch_add_explicit(&site_count[h], 1, memory_order_relaxed);
            return;
        }
    }
    atomic_fetch_add_explicit(&sites_lost, 1, memory_order_relaxed);
}

/* Where the C and C++ runtimes lie: an allocation they make is charged to
 * whoever called into them (a printf, an operator new), found by a backtrace. */
struct range {
    uintptr_t lo, hi;
};
static struct range runtimes[8];
static int runtime_count;
static __thread int in_backtrace;

static int note_runtime(struct dl_phdr_info *info, size_t size, void *data)
{
    (void)size;
    (void)data;
    const char *name = info->dlpi_name ? strrchr(info->dlpi_name, '/') : NULL;
    name = name ? name + 1 : info->dlpi_name;
    if (name == NULL || runtime_count >= 8) return 0;
    if (strncmp(name, "libc.so", 7) != 0 && strncmp(name, "libstdc++", 9) != 0 && strncmp(name, "libvextorm_probe", 16) != 0)
        return 0;
    for (int i = 0; i < info->dlpi_phnum; i++) {
        const ElfW(Phdr) *ph = &info->dlpi_phdr[i];
        if (ph->p_type != PT_LOAD || !(ph->p_flags & PF_X) || runtime_count >= 8) continue;
        runtimes[runtime_count].lo = info->dlpi_addr + ph->p_vaddr;
        runtimes[runtime_count].hi = info->dlpi_addr + ph->p_vaddr + ph->p_memsz;
        runtime_count++;
    }
    return 0;
}

static int in_runtime(uintptr_t a)
{
    for (int i = 0; i < runtime_count; i++)
        if (a >= runtimes[i].lo && a < runtimes[i].hi) return 1;
    return 0;
}

static uintptr_t charged_caller(uintptr_t caller)
{
    if (!in_runtime(caller) || in_backtrace) return caller;
    in_backtrace = 1;
    void *frames[12];
    const int n = backtrace(frames, 12);
    in_backtrace = 0;
    for (int i = 1; i < n; i++)
        if (!in_runtime((uintptr_t)frames[i])) return (uintptr_t)frames[i];
    return caller;
}

static void count_alloc(void *caller)
{
    if (!atomic_load_explicit(&window_open, memory_order_relaxed)) return;
    if (thread_kind == 0) thread_kind = (pid_t)syscall(SYS_gettid) == main_tid ? 1 : 2;
    if (thread_kind == 1) atomic_fetch_add_explicit(&allocs_main, 1, memory_order_relaxed);
    else atomic_fetch_add_explicit(&allocs_other, 1, memory_order_relaxed);
    note_site(charged_caller((uintptr_t)caller));
}

void *malloc(size_t n)
{
    count_alloc(__builtin_return_address(0));
    return __libc_malloc(n);
}
void *calloc(size_t n, size_t size)
{
    count_alloc(__builtin_return_address(0));
    return __libc_calloc(n, size);
}
void *realloc(void *p, size_t n)
{
    count_alloc(__builtin_return_address(0));
    return __libc_realloc(p, n);
}
void *memalign(size_t align, size_t n)
{
    count_alloc(__builtin_return_address(0));
    return __libc_memalign(align, n);
}
void *aligned_alloc(size_t align, size_t n)
{
    count_alloc(__builtin_return_address(0));
    return __libc_memalign(align, n);
}
int posix_memalign(void **out, size_t align, size_t n)
{
    count_alloc(__builtin_return_address(0));
    *out = __libc_memalign(align, n);
    return *out ? 0 : 12;
}
void free(void *p) { __libc_free(p); }

/* ------------------------------------------------------------ GL draw calls */

typedef void (*draw_elements_fn)(unsigned, int, unsigned, const void *);
typedef void (*draw_arrays_fn)(unsigned, int, int);
typedef void *(*get_proc_fn)(const unsigned char *);
typedef void *(*dlsym_fn)(void *, const char *);

static draw_elements_fn real_draw_elements;
static draw_arrays_fn real_draw_arrays;
static get_proc_fn real_get_proc_arb, real_get_proc;

static void counting_draw_elements(unsigned mode, int count, unsigned type, const void *indices)
{
    atomic_fetch_add_explicit(&draws, 1, memory_order_relaxed);
    real_draw_elements(mode, count, type, indices);
}
static void counting_draw_arrays(unsigned mode, int first, int count)
{
    atomic_fetch_add_explicit(&draws, 1, memory_order_relaxed);
    real_draw_arrays(mode, first, count);
}

static void *wrap_proc(const char *name, void *p)
{
    if (p == NULL) return p;
    if (strcmp(name, "glDrawElements") == 0) {
        real_draw_elements = (draw_elements_fn)p;
        return (void *)counting_draw_elements;
    }
    if (strcmp(name, "glDrawArrays") == 0) {
        real_draw_arrays = (draw_arrays_fn)p;
        return (void *)counting_draw_arrays;
    }
    return p;
}
static void *probe_get_proc_arb(const unsigned char *name) { return wrap_proc((const char *)name, real_get_proc_arb(name)); }
static void *probe_get_proc(const unsigned char *name) { return wrap_proc((const char *)name, real_get_proc(name)); }

void *dlsym(void *handle, const char *name)
{
    static dlsym_fn real;
    if (real == NULL) real = (dlsym_fn)dlvsym(RTLD_NEXT, "dlsym", "GLIBC_2.34");
    if (real == NULL) real = (dlsym_fn)dlvsym(RTLD_NEXT, "dlsym", "GLIBC_2.2.5");
    void *p = real(handle, name);
    if (p == NULL || name == NULL) return p;
    if (strcmp(name, "glXGetProcAddressARB") == 0) {
        real_get_proc_arb = (get_proc_fn)p;
        return (void *)probe_get_proc_arb;
    }
    if (strcmp(name, "glXGetProcAddress") == 0) {
        real_get_proc = (get_proc_fn)p;
        return (void *)probe_get_proc;
    }
    return wrap_proc(name, p);
}

/* For a program that opens the window itself (the frame benchmark). */
long vextorm_probe_draws(void) { return atomic_load(&draws); }
long vextorm_probe_main_allocs(void) { return atomic_load(&allocs_main); }
void vextorm_probe_count(int on) { window_open = on; }

/* ------------------------------------------------------------ report */

static const char *object_of(uintptr_t addr)
{
    Dl_info info;
    if (dladdr((void *)addr, &info) == 0 || info.dli_fname == NULL) return "?";
    const char *slash = strrchr(info.dli_fname, '/');
    return slash ? slash + 1 : info.dli_fname;
}

static int cmp_long(const void *a, const void *b)
{
    const long x = *(const long *)a, y = *(const long *)b;
    return (x > y) - (x < y);
}

static void per_frame(FILE *out, const char *what, long *v)
{
    if (frames == 0) return;
    long total = 0;
    for (int i = 0; i < frames; i++) total += v[i];
    qsort(v, (size_t)frames, sizeof *v, cmp_long);
    fprintf(out, "%s per frame: mean %.1f, median %ld, min %ld, max %ld\n", what, (double)total / frames,
            v[frames / 2], v[0], v[frames - 1]);
}

static void write_report(void)
{
    window_open = 0;  /* before the report's own fopen */
    const char *name = getenv("VEXTORM_PROBE_OUT");
    FILE *out = name ? fopen(name, "w") : stderr;
    if (out == NULL) return;
    fprintf(out, "frames measured: %d\n", frames);
    if (frames > 0)
        fprintf(out, "frames per second: %.1f over %.1f s\n", frames / ((last_frame_ns - window_ns) / 1e9),
                (last_frame_ns - window_ns) / 1e9);
    per_frame(out, "microseconds between frames", frame_us);
    per_frame(out, "draw calls", frame_draws);
    per_frame(out, "allocations on the main thread", frame_main);
    per_frame(out, "allocations on other threads", frame_other);
    fprintf(out, "allocations by the object that called malloc:\n");
    /* Sum the sites by object; few objects, so a small table does. */
    const char *objects[64];
    long counts[64];
    int n = 0;
    for (int i = 0; i < SITES; i++) {
        if (site_addr[i] == 0) continue;
        const char *o = object_of(site_addr[i]);
        int k = 0;
        while (k < n && strcmp(objects[k], o) != 0) k++;
        if (k == n && n < 64) {
            objects[n] = o;
            counts[n++] = 0;
        }
        if (k < 64) counts[k] += site_count[i];
    }
    for (int k = 0; k < n; k++)
        fprintf(out, "  %-28s %10ld  (%.2f per frame)\n", objects[k], counts[k], frames ? (double)counts[k] / frames : 0.0);
    /* The game's and raylib's own sites by function: each one is a fault to mend. */
    for (int i = 0; i < SITES; i++) {
        if (site_addr[i] == 0) continue;
        const char *o = object_of(site_addr[i]);
        if (strncmp(o, "vextorm", 7) != 0 && strncmp(o, "libraylib", 9) != 0) continue;
        Dl_info info;
        if (dladdr((void *)site_addr[i], &info) == 0) continue;
        /* Static functions have no dynamic symbol: addr2line -f -e OBJECT OFFSET names them. */
        fprintf(out, "    from %s+0x%lx in %s: %ld\n", info.dli_sname ? info.dli_sname : "", 
                (unsigned long)(site_addr[i] - (uintptr_t)info.dli_fbase), o, (long)site_count[i]);
    }
    if (sites_lost) fprintf(out, "  (%ld allocations from sites past the table)\n", (long)sites_lost);
    if (out != stderr) fclose(out);
}

static void open_window(int sig)
{
    (void)sig;
    window_open = 1;
}
static void close_window(int sig)
{
    (void)sig;
    window_closing = 1;
}

typedef void (*end_drawing_fn)(void);

void EndDrawing(void)
{
    static end_drawing_fn real;
    if (real == NULL) real = (end_drawing_fn)dlsym(RTLD_NEXT, "EndDrawing");
    real();
    frames_total++;
    if (frames_total == 1) {
        first_frame_ns = now_ns();
        if (getenv("VEXTORM_PROBE_FIRST_FRAME")) {
            const char *name = getenv("VEXTORM_PROBE_OUT");
            FILE *out = name ? fopen(name, "w") : stderr;
            if (out) {
                fprintf(out, "first frame after %.1f ms\n", t0_ns ? (first_frame_ns - t0_ns) / 1e6 : -1.0);
                if (out != stderr) fclose(out);
            }
            _exit(0);
        }
    }
    const long m = atomic_load(&allocs_main), o = atomic_load(&allocs_other), d = atomic_load(&draws);
    if (atomic_load(&window_open) && frames < MAX_FRAMES) {
        /* The frame that saw the window open is not whole; the next ones are. */
        static int started;
        const long long t = now_ns();
        if (!started) window_ns = t;
        if (started) {
            frame_us[frames] = (long)((t - last_frame_ns) / 1000);
            frame_main[frames] = m - last_main;
            frame_other[frames] = o - last_other;
            frame_draws[frames] = d - last_draws;
            frames++;
        }
        started = 1;
        last_frame_ns = t;
    }
    last_main = m;
    last_other = o;
    last_draws = d;
    if (window_closing) {
        window_closing = 0;
        write_report();
    }
}

__attribute__((constructor)) static void probe_start(void)
{
    main_tid = (pid_t)syscall(SYS_gettid);
    const char *t0 = getenv("VEXTORM_PROBE_T0");
    if (t0) t0_ns = atoll(t0);
    dl_iterate_phdr(note_runtime, NULL);
    void *prime[2];
    backtrace(prime, 2);  /* loads the unwinder now, not inside a malloc */
    signal(SIGUSR1, open_window);
    signal(SIGUSR2, close_window);
}
