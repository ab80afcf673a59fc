/* Faults as the game once did under wine on its way out: an exit handler that
   executes code no longer mapped. The wine tests' environment must report it at
   once, with a backtrace, and end the process with a failure. */
#include <stdlib.h>
#include <windows.h>

static void (*gone)(void);

static void call_gone(void) { gone(); }

int main(void)
{
    void *page = VirtualAlloc(NULL, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE);
    if (page == NULL) return 3;
    *(unsigned char *)page = 0xc3; /* ret */
    gone = (void (*)(void))page;
    VirtualFree(page, 0, MEM_RELEASE);
    atexit(call_gone);
    return 0;
}
