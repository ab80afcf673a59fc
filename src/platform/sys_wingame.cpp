// The Windows platform: the pictures and sounds beside the executable, the record
// beside it in the portable ZIP's tree or under the roaming application data
// folder when installed (the decision itself is in paths_windows.cpp).
#include <windows.h>
#include <shlobj.h>

#include <cstdio>
#include <cwchar>
#include <initializer_list>

#include "platform/paths_windows.h"
#include "platform/sys.h"

namespace {

WindowsPaths paths;
bool decided = false;
bool record_kept = false;
char asset_buffer[2 * win_path_max];

DWORD attributes_of(const char *path)
{
    static wchar_t wide[win_path_max];
    return wide_path(path, wide, win_path_max) ? GetFileAttributesW(wide) : INVALID_FILE_ATTRIBUTES;
}

bool is_dir(const char *path)
{
    const DWORD a = attributes_of(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool is_file(const char *path)
{
    const DWORD a = attributes_of(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The executable's own path; false when Windows cannot say or it does not fit.
bool exe_path(char (&out)[win_path_max])
{
    static wchar_t wide[32768];
    const DWORD n = GetModuleFileNameW(nullptr, wide, 32768);
    return n > 0 && n < 32768 && utf8_from_wide(wide, out, win_path_max);
}

bool roaming_app_data(char (&out)[win_path_max])
{
    PWSTR wide = nullptr;
    const bool got = SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &wide) == S_OK &&
                     utf8_from_wide(wide, out, win_path_max);
    CoTaskMemFree(wide);
    return got;
}

// Once, at the first asset or record asked for; both come before the first frame.
void decide()
{
    if (decided) return;
    decided = true;
    static char exe[win_path_max], app_data[win_path_max];
    const bool exe_known = exe_path(exe);
    const bool app_data_known = roaming_app_data(app_data);
    paths = decide_windows_paths(
        WindowsSurroundings{exe_known ? exe : nullptr, app_data_known ? app_data : nullptr, is_dir, is_file});

    if (!paths.data_found)
        std::fprintf(stderr, "vextorm: no gfx\\ and sfx\\ beside the executable in %s; playing without pictures or sounds\n",
                     paths.data_dir[0] ? paths.data_dir : "(its directory is unknown)");
    if (paths.record[0] == '\0')
        std::fprintf(stderr, "vextorm: no application data folder; the record will not be kept\n");
    else if (paths.record_dir[0] != '\0' && !make_directories(paths.record_dir))
        std::fprintf(stderr, "vextorm: cannot create %s; the record will not be kept\n", paths.record_dir);
    else
        record_kept = true;
}

// An inheritable copy of a standard handle, for a child; nullptr when there is none.
HANDLE inheritable(DWORD which)
{
    HANDLE copy = nullptr;
    const HANDLE h = GetStdHandle(which);
    if (h == nullptr || h == INVALID_HANDLE_VALUE ||
        !DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS))
        return nullptr;
    return copy;
}

}  // namespace

const char *asset_path(const char *name)
{
    decide();
    const int n = std::snprintf(asset_buffer, sizeof asset_buffer, "%s%s", paths.asset_prefix, name);
    // Windows' own separator, so messages show the path as Explorer would.
    for (int i = 0; i < n && i < static_cast<int>(sizeof asset_buffer); i++)
        if (asset_buffer[i] == '/') asset_buffer[i] = '\\';
    return asset_buffer;
}

bool assets_found()
{
    decide();
    return paths.data_found;
}

const char *record_path()
{
    decide();
    return record_kept ? paths.record : nullptr;
}

void record_saved() {}

// vextorm --verify: the verifier beside the game, vextorm-verify.exe, which the
// ZIP and the installer both ship; its status is the game's.
int run_verifier(const char *file)
{
    static wchar_t exe[32768], command[40000];
    const DWORD n = GetModuleFileNameW(nullptr, exe, 32768);
    wchar_t *slash = n > 0 && n < 32768 ? std::wcsrchr(exe, L'\\') : nullptr;
    static wchar_t wide_file[win_path_max];
    if (slash != nullptr && wide_path(file, wide_file, win_path_max)) {
        std::wcscpy(slash + 1, L"vextorm-verify.exe");
        if (GetFileAttributesW(exe) != INVALID_FILE_ATTRIBUTES) {
            std::swprintf(command, 40000, L"\"%ls\" --verify \"%ls\"", exe, wide_file);
            // The game's own standard handles, passed on: a console program started
            // by one of the GUI subsystem would otherwise get a console of its own,
            // and its verdict would go there instead of to whoever asked.
            STARTUPINFOW si{};
            si.cb = sizeof si;
            si.dwFlags = STARTF_USESTDHANDLES;
            si.hStdInput = inheritable(STD_INPUT_HANDLE);
            si.hStdOutput = inheritable(STD_OUTPUT_HANDLE);
            si.hStdError = inheritable(STD_ERROR_HANDLE);
            PROCESS_INFORMATION pi{};
            const bool started =
                CreateProcessW(exe, command, nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi);
            for (HANDLE h : {si.hStdInput, si.hStdOutput, si.hStdError})
                if (h != nullptr) CloseHandle(h);
            if (started) {
                WaitForSingleObject(pi.hProcess, INFINITE);
                DWORD status = 2;
                GetExitCodeProcess(pi.hProcess, &status);
                CloseHandle(pi.hThread);
                CloseHandle(pi.hProcess);
                return static_cast<int>(status);
            }
        }
    }
    std::fputs("vextorm: no verifier beside the game (vextorm-verify.exe)\n", stderr);
    return 2;
}
