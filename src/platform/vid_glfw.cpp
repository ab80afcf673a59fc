// The desktop window: resizable, fitted to the monitor at start, fullscreen on F11
// or Alt+Enter. A window of exactly the logical screen's size is drawn into
// directly; at any other size the frame goes through a render texture made at
// start-up and is shown scaled at 4:3 between black bars; so is every frame while a
// replay is watched, which a pause shows again as it was.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <cstdio>
#include <cstdlib>

#include "game_state.h"
#include "platform/asset_check.h"
#include "platform/desktop.h"
#include "platform/input.h"
#include "platform/stdout_queue.h"
#include "platform/sys.h"

namespace {

// Left on the monitor for panels and a title bar, which raylib cannot measure.
constexpr int desktop_room = 80;
constexpr int min_width = 320, min_height = 240;

RenderTexture2D logical;                   // the logical screen, for windows of another size
int fitted_width = -1, fitted_height = -1;  // the window size `fit` was worked out for
ScreenFit fit = {1, 0, 0};
bool scaled = false;                        // frames go through `logical`

bool fullscreen = false;
bool leaving = false;                       // fullscreen, waiting to be handed back
int windowed_width = screenWidth, windowed_height = screenHeight;
Vector2 windowed_position = {0, 0};

// Called whenever the window's size differs from the one last fitted: only on a
// resize, never on an ordinary frame.
void refit(int width, int height)
{
    fitted_width = width;
    fitted_height = height;
    fit = fit_screen(width, height);
    scaled = (width != screenWidth || height != screenHeight || vid_request.hold) && logical.id != 0;
    if (!scaled) return;
    const bool whole = fit.scale == static_cast<float>(static_cast<int>(fit.scale));
    SetTextureFilter(logical.texture, whole ? FILTER_POINT : FILTER_BILINEAR);
}

void enter_fullscreen()
{
    windowed_width = GetScreenWidth();
    windowed_height = GetScreenHeight();
    windowed_position = GetWindowPosition();
    // Not ToggleFullscreen: raylib 3.5 asks the monitor for a mode of the window's
    // size there, switching the display itself. This keeps the monitor's own mode.
    SetWindowMonitor(0);
    fullscreen = true;
}

// raylib 3.5 hands a window back from fullscreen only through ToggleFullscreen,
// and only one it put there itself. With the window at the monitor's size the
// first toggle takes it at the mode already in use, so nothing switches, and the
// second brings it back. At any other size (an outside resize holds it there)
// a toggle would ask the monitor for a mode of that size, so GLFW, under raylib,
// is asked directly for the window back.
void leave_fullscreen()
{
    if (GetScreenWidth() == GetMonitorWidth(0) && GetScreenHeight() == GetMonitorHeight(0)) {
        ToggleFullscreen();
        ToggleFullscreen();
        SetWindowSize(windowed_width, windowed_height);
        SetWindowPosition(static_cast<int>(windowed_position.x), static_cast<int>(windowed_position.y));
    } else {
        glfwSetWindowMonitor(glfwGetCurrentContext(), nullptr, static_cast<int>(windowed_position.x),
                             static_cast<int>(windowed_position.y), windowed_width, windowed_height, GLFW_DONT_CARE);
    }
    fullscreen = false;
    leaving = false;
}

void check_window_keys()
{
    const bool alt = IsKeyDown(KEY_LEFT_ALT) || IsKeyDown(KEY_RIGHT_ALT);
    const bool enter = IsKeyPressed(KEY_ENTER) || IsKeyPressed(KEY_KP_ENTER);
    if (IsKeyPressed(KEY_F11) || (alt && enter)) {
        if (!fullscreen) enter_fullscreen();
        else leaving = !leaving;
    }
    if (leaving) leave_fullscreen();
}

// The window's icon at the sizes window managers and task bars pick from: the
// game's own pictures, checked as every picture is, and handed to GLFW only as
// RGBA squares of the size named. A size missing or damaged is left out.
void set_window_icon()
{
    static const int sides[] = {16, 32, 48, 64, 128};
    constexpr int count = sizeof sides / sizeof sides[0];
    if (!assets_found()) return;
    Image images[count] = {};
    GLFWimage icons[count];
    int kept = 0;
    for (int i = 0; i < count; i++) {
        char name[24];
        std::snprintf(name, sizeof name, "gfx/icon_%d.png", sides[i]);
        const char *path = asset_path(name);
        Image image = load_checked_image(path);
        if (image.data == nullptr) continue;
        if (image.format != UNCOMPRESSED_R8G8B8A8) ImageFormat(&image, UNCOMPRESSED_R8G8B8A8);
        if (image.width != sides[i] || image.height != sides[i] || image.format != UNCOMPRESSED_R8G8B8A8) {
            std::fprintf(stderr, "vextorm: %s: not a %d x %d picture; the window's icon goes without it\n", path,
                         sides[i], sides[i]);
            UnloadImage(image);
            continue;
        }
        images[kept] = image;
        icons[kept] = GLFWimage{image.width, image.height, static_cast<unsigned char *>(image.data)};
        kept++;
    }
    // GLFW keeps a copy of its own.
    if (kept > 0) glfwSetWindowIcon(glfwGetCurrentContext(), kept, icons);
    for (int i = 0; i < kept; i++) UnloadImage(images[i]);
}

}  // namespace

WindowSize start_window_size(int monitor_width, int monitor_height)
{
    const int room_height = monitor_height - desktop_room;
    if (monitor_width <= 0 || monitor_height <= 0) return WindowSize{screenWidth, screenHeight};
    if (monitor_width >= screenWidth && room_height >= screenHeight) return WindowSize{screenWidth, screenHeight};
    int unit = monitor_width / 4;
    if (room_height / 3 < unit) unit = room_height / 3;
    if (unit < min_width / 4) unit = min_width / 4;
    return WindowSize{4 * unit, 3 * unit};
}

WindowSize asked_window_size(int width, int height, int monitor_width, int monitor_height)
{
    // Without a monitor to measure, the logical screen's own size is the one known to be sane.
    const int room_width = monitor_width > 0 ? monitor_width : screenWidth;
    const int room_height = monitor_height > 0 ? monitor_height - desktop_room : screenHeight;
    WindowSize size{width < room_width ? width : room_width, height < room_height ? height : room_height};
    if (size.width < min_width) size.width = min_width;
    if (size.height < min_height) size.height = min_height;
    return size;
}

const char *software_gl_threads(const char *set, int cores)
{
    if (set != nullptr || cores <= 0 || cores > 4) return nullptr;
    return "4";
}

bool vid_open()
{
    // Read by Mesa when the window's GL comes up.
    if (const char *threads = software_gl_threads(std::getenv("LP_NUM_THREADS"), usable_cores()))
        set_environment("LP_NUM_THREADS", threads);
    const bool asked = vid_request.width > 0 && vid_request.height > 0;
    // Opened at the logical screen's size, hidden, whatever was asked: raylib
    // knows the monitor only once a window is open, and a window of the asked
    // size could be far larger than the screen (16384 x 16384 took 2.28 GB).
    SetConfigFlags(FLAG_WINDOW_RESIZABLE | FLAG_WINDOW_HIDDEN);
    InitWindow(screenWidth, screenHeight, "Vextorm");
    if (!IsWindowReady()) return false;

    const int monitor_width = GetMonitorWidth(0);
    const int monitor_height = GetMonitorHeight(0);
    const WindowSize size = asked ? asked_window_size(vid_request.width, vid_request.height, monitor_width, monitor_height)
                                  : start_window_size(monitor_width, monitor_height);
    if (size.width != screenWidth || size.height != screenHeight) {
        SetWindowSize(size.width, size.height);
        // Centred, as raylib centres the window it opens.
        const int x = (monitor_width - size.width) / 2, y = (monitor_height - size.height) / 2;
        SetWindowPosition(x > 0 ? x : 0, y > 0 ? y : 0);
    }
    // Before the window is shown, so the window manager has it from the start.
    set_window_icon();
    ClearWindowState(FLAG_WINDOW_HIDDEN);

    logical = LoadRenderTexture(screenWidth, screenHeight);
    fitted_width = fitted_height = -1;
    fullscreen = leaving = false;
    if (vid_request.fullscreen) enter_fullscreen();
    HideCursor();
    return true;
}

void vid_begin_frame()
{
    const int width = GetScreenWidth(), height = GetScreenHeight();
    if (width != fitted_width || height != fitted_height) refit(width, height);
    BeginDrawing();
    if (scaled) BeginTextureMode(logical);
}

namespace {

void show_logical()
{
    ClearBackground(BLACK);
    // Adding onto black copies the colours as drawn: the alpha the frame's own
    // blending left behind must not darken the picture.
    BeginBlendMode(BLEND_ADD_COLORS);
    // Render textures are upside down.
    const Rectangle source = {0, 0, static_cast<float>(screenWidth), -static_cast<float>(screenHeight)};
    const Rectangle shown = {fit.x, fit.y, screenWidth * fit.scale, screenHeight * fit.scale};
    DrawTexturePro(logical.texture, source, shown, Vector2{0, 0}, 0, WHITE);
    EndBlendMode();
}

}  // namespace

void vid_end_frame()
{
    if (scaled) {
        EndTextureMode();
        show_logical();
    }
    // Score lines a slow reader left waiting go now, once a frame.
    drain_stdout();
    EndDrawing();
    input_filter_bars();
    check_window_keys();
}

void vid_show_again()
{
    const int width = GetScreenWidth(), height = GetScreenHeight();
    if (width != fitted_width || height != fitted_height) refit(width, height);
    BeginDrawing();
    if (scaled) show_logical();
    else ClearBackground(BLACK);
    EndDrawing();
    check_window_keys();
}

bool vid_gles() { return false; }

bool vid_shows_nothing() { return false; }

// A desktop is played with a mouse.
bool vid_cursor_shown() { return true; }
