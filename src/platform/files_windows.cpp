// Reading a file whole on Windows, in binary, for the checked asset loaders.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/paths_windows.h"
#include "platform/sys.h"

namespace {

const char *too_large(size_t limit)
{
    // Static so the pointer handed back through *fault outlives the call; a later call overwrites
    // the text. The shift rounds down to whole MiB, so a limit of 1.5 MiB would print as 1.
    static char text[48];
    std::snprintf(text, sizeof text, "larger than %zu MiB", limit >> 20);
    return text;
}

}  // namespace

// Only a file on disk is read: a directory or a device (a pipe's name, CON)
// among the assets cannot hang the start.
unsigned char *read_whole_file(const char *path, size_t limit, size_t *size, const char **fault)
{
    static wchar_t wide[win_path_max];
    if (!wide_path(path, wide, win_path_max)) {
        *fault = "cannot be opened";
        return nullptr;
    }
    const DWORD a = GetFileAttributesW(wide);
    if (a == INVALID_FILE_ATTRIBUTES) {
        // Read before any other API call can replace the error code.
        const DWORD error = GetLastError();
        *fault = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? "missing" : "cannot be opened";
        return nullptr;
    }
    if ((a & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        *fault = "not a regular file";
        return nullptr;
    }
    const HANDLE h = CreateFileW(wide, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        *fault = "cannot be opened";
        return nullptr;
    }
    unsigned char *data = nullptr;
    LARGE_INTEGER length;
    // The type is asked of the open handle, since attributes looked up by name do not tell a
    // device from a disk file. Each refusal sets *fault and leaves data null, so null data with
    // *fault still nullptr means malloc failed; the caller must therefore pass *fault in as
    // nullptr.
    if (GetFileType(h) != FILE_TYPE_DISK || !GetFileSizeEx(h, &length)) *fault = "not a regular file";
    else if (length.QuadPart == 0) *fault = "empty";
    else if (static_cast<uint64_t>(length.QuadPart) > limit) *fault = too_large(limit);
    else data = static_cast<unsigned char *>(std::malloc(static_cast<size_t>(length.QuadPart)));
    if (data != nullptr) {
        *size = static_cast<size_t>(length.QuadPart);
        size_t got = 0;
        while (got < *size) {
            DWORD n = 0;
            // A successful read of 0 bytes is the end of the file, reached early if it shrank
            // after its size was taken; without this test the loop would never end.
            if (!ReadFile(h, data + got, static_cast<DWORD>(*size - got), &n, nullptr) || n == 0) break;
            got += n;
        }
        if (got != *size) {
            *fault = "cannot be read whole";
            std::free(data);
            data = nullptr;
        }
    } else if (*fault == nullptr) {
        *fault = "does not fit in memory";
    }
    CloseHandle(h);
    // The caller frees the block with std::free. Success shows in this pointer alone, as *size
    // stays set after a short read.
    return data;
}
