// The process's standard streams on Windows: always there, binary, and a stdout
// that can neither end the game (a reader that went away) nor stall it (one that
// stopped reading). The game is single-threaded and the inherited handles' modes
// are never changed: a pipe is written only when Windows says the line fits.
#include <windows.h>
#include <winternl.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>

#include "platform/stdout_queue.h"
#include "platform/sys.h"

namespace {

bool usable(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }

bool stdout_missing = false;  // there was no standard output handle at start: NUL stands in

// A program of the GUI subsystem started without redirection has no standard
// handles at all; each missing one is NUL, and the C library's stream is bound
// to it, so writes to it just go nowhere. True when it was missing.
bool fill_handle(DWORD which, FILE *stream, const char *mode)
{
    HANDLE h = GetStdHandle(which);
    const bool missing = !usable(h);
    if (missing) {
        h = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, 0, nullptr);
        if (usable(h)) SetStdHandle(which, h);
    }
    const int fd = _fileno(stream);
    if (fd < 0 || _get_osfhandle(fd) == -1 || _get_osfhandle(fd) == -2) std::freopen("NUL", mode, stream);
    if (_fileno(stream) >= 0) _setmode(_fileno(stream), _O_BINARY);
    return missing;
}

// FilePipeLocalInformation's answer, declared here as the driver kit does.
struct PipeLocalInformation {
    ULONG NamedPipeType, NamedPipeConfiguration, MaximumInstances, CurrentInstances, InboundQuota,
        ReadDataAvailable, OutboundQuota, WriteQuotaAvailable, NamedPipeState, NamedPipeEnd;
};
constexpr int file_pipe_local_information = 24;
using QueryInformationFile = LONG(WINAPI *)(HANDLE, IO_STATUS_BLOCK *, void *, ULONG, int);

// How many bytes a pipe takes now without blocking; 0 when Windows cannot say.
// (Wine answers 0 for every pipe.)
unsigned long pipe_room(HANDLE h)
{
    static QueryInformationFile query = reinterpret_cast<QueryInformationFile>(
        reinterpret_cast<void *>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationFile")));
    if (query == nullptr) return 0;
    IO_STATUS_BLOCK status;
    PipeLocalInformation info;
    if (query(h, &status, &info, sizeof info, file_pipe_local_information) < 0) return 0;
    return info.WriteQuotaAvailable;
}

// The longest run of whole lines at the front of bytes within room; 0 when not
// even the first fits.
int whole_lines(const char *bytes, int count, unsigned long room)
{
    if (static_cast<unsigned long>(count) <= room) return count;
    for (int n = static_cast<int>(room); n > 0; n--)
        if (bytes[n - 1] == '\n') return n;
    return 0;
}

}  // namespace

void guard_standard_streams()
{
    fill_handle(STD_INPUT_HANDLE, stdin, "rb");
    stdout_missing = fill_handle(STD_OUTPUT_HANDLE, stdout, "wb");
    fill_handle(STD_ERROR_HANDLE, stderr, "wb");
    reset_stdout_queue();
    static bool finish_registered = false;
    if (!finish_registered) std::atexit(finish_stdout);
    finish_registered = true;
}

// A pipe's reader may have stopped reading: only the whole lines it has room for
// go. A file or a console keeps its blocking writes, as on the desktop.
int stdout_write_some(const char *bytes, int count)
{
    const HANDLE h = GetStdHandle(STD_OUTPUT_HANDLE);
    int chunk = count;
    if (GetFileType(h) == FILE_TYPE_PIPE) chunk = whole_lines(bytes, count, pipe_room(h));
    if (chunk == 0) return 0;
    DWORD done = 0;
    if (WriteFile(h, bytes, static_cast<DWORD>(chunk), &done, nullptr) && done > 0) return static_cast<int>(done);
    return -1;  // the reader has gone (ERROR_NO_DATA, ERROR_BROKEN_PIPE), or a full disk
}

bool stdout_was_closed() { return stdout_missing; }
