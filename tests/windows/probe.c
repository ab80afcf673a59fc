/* What the wine tests ask of Windows itself about the packages' files, each
 * answered on stdout as Windows' own calls see it:
 *   probe icon FILE.exe    the sizes of the icon group named GLFW_ICON, the one
 *                          the window's GLFW loads ("16 32 48 256"); status 1 when none
 *   probe link FILE.lnk    the shortcut's target and its arguments, one a line
 *   probe version FILE.exe the version block's FileVersion and ProductVersion
 *   probe dialog TITLE     the buttons of the first window whose title starts so,
 *                          waited for up to 30 s: Back, Next, Cancel, one a line
 *   probe click TITLE ID   clicks the control ID of the first window whose title
 *                          starts so and that has one, waited for up to 30 s
 * Status 2 for a file it cannot read. */
#define COBJMACROS
#include <windows.h>
#include <shlobj.h>
#include <stdio.h>
#include <wchar.h>

#pragma pack(push, 2)
typedef struct {
    BYTE width, height, colours, reserved;
    WORD planes, bits;
    DWORD bytes;
    WORD id;
} GroupEntry;
typedef struct {
    WORD reserved, type, count;
    GroupEntry entries[1];
} GroupHeader;
#pragma pack(pop)

static int icon(const wchar_t *file)
{
    HMODULE m = LoadLibraryExW(file, NULL, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (m == NULL) return 2;
    HRSRC r = FindResourceW(m, L"GLFW_ICON", (LPCWSTR)RT_GROUP_ICON);
    if (r == NULL) {
        puts("no GLFW_ICON");
        return 1;
    }
    const GroupHeader *g = (const GroupHeader *)LockResource(LoadResource(m, r));
    for (int i = 0; i < g->count; i++) printf(i ? " %d" : "%d", g->entries[i].width ? g->entries[i].width : 256);
    putchar('\n');
    return 0;
}

static int link(const wchar_t *file)
{
    IShellLinkW *shell_link = NULL;
    IPersistFile *persist = NULL;
    static wchar_t target[MAX_PATH], arguments[4096];
    CoInitialize(NULL);
    if (FAILED(CoCreateInstance(&CLSID_ShellLink, NULL, CLSCTX_INPROC_SERVER, &IID_IShellLinkW, (void **)&shell_link)))
        return 2;
    if (FAILED(IShellLinkW_QueryInterface(shell_link, &IID_IPersistFile, (void **)&persist)) ||
        FAILED(IPersistFile_Load(persist, file, STGM_READ)) ||
        FAILED(IShellLinkW_GetPath(shell_link, target, MAX_PATH, NULL, 0)) ||
        FAILED(IShellLinkW_GetArguments(shell_link, arguments, 4096)))
        return 2;
    printf("%ls\n%ls\n", target, arguments);
    return 0;
}

static int version(const wchar_t *file)
{
    static BYTE block[65536];
    DWORD size = GetFileVersionInfoSizeW(file, NULL);
    if (size == 0 || size > sizeof block || !GetFileVersionInfoW(file, 0, size, block)) return 2;
    /* The strings of the block's first language and code page. */
    WORD *translation = NULL;
    UINT length = 0;
    if (!VerQueryValueW(block, L"\\VarFileInfo\\Translation", (void **)&translation, &length) || length < 4) return 2;
    const wchar_t *names[] = {L"FileVersion", L"ProductVersion"};
    for (int i = 0; i < 2; i++) {
        wchar_t path[128], *value = NULL;
        swprintf(path, 128, L"\\StringFileInfo\\%04x%04x\\%ls", translation[0], translation[1], names[i]);
        if (!VerQueryValueW(block, path, (void **)&value, &length)) return 2;
        printf("%ls\n", value);
    }
    return 0;
}

static const wchar_t *wanted_title;
static HWND found;

static int wanted_id;

static BOOL CALLBACK each_window(HWND h, LPARAM unused)
{
    (void)unused;
    wchar_t title[256];
    HWND control = wanted_id ? GetDlgItem(h, wanted_id) : h;
    if (IsWindowVisible(h) && GetWindowTextW(h, title, 256) > 0 && wcsncmp(title, wanted_title, wcslen(wanted_title)) == 0 &&
        control != NULL && IsWindowEnabled(control) && IsWindowVisible(control)) {
        found = h;
        return FALSE;
    }
    return TRUE;
}

static HWND wait_for(const wchar_t *title, int id)
{
    wanted_title = title;
    wanted_id = id;
    found = NULL;
    for (int i = 0; i < 300 && found == NULL; i++) {
        EnumWindows(each_window, 0);
        if (found == NULL) Sleep(100);
    }
    return found;
}

static int click(const wchar_t *title, const wchar_t *id)
{
    HWND h = wait_for(title, _wtoi(id));
    if (h == NULL) return 2;
    Sleep(300);
    SendMessageW(h, WM_COMMAND, MAKEWPARAM(_wtoi(id), BN_CLICKED), (LPARAM)GetDlgItem(h, _wtoi(id)));
    return 0;
}

/* An installer's page: its buttons are the outer dialog's controls 3, 1 and 2. */
static int dialog(const wchar_t *title)
{
    if (wait_for(title, 0) == NULL) return 2;
    Sleep(500); /* the page is filled in after the window shows */
    const int ids[] = {3, 1, 2};
    for (int i = 0; i < 3; i++) {
        wchar_t text[256] = L"";
        GetDlgItemTextW(found, ids[i], text, 256);
        printf("%ls\n", text);
    }
    return 0;
}

int wmain(int argc, wchar_t **argv)
{
    if (argc == 3 && wcscmp(argv[1], L"icon") == 0) return icon(argv[2]);
    if (argc == 3 && wcscmp(argv[1], L"link") == 0) return link(argv[2]);
    if (argc == 3 && wcscmp(argv[1], L"version") == 0) return version(argv[2]);
    if (argc == 3 && wcscmp(argv[1], L"dialog") == 0) return dialog(argv[2]);
    if (argc == 4 && wcscmp(argv[1], L"click") == 0) return click(argv[2], argv[3]);
    fputs("usage: probe icon|link|version FILE, probe dialog TITLE, or probe click TITLE ID\n", stderr);
    return 2;
}
