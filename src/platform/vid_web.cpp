// The browser's canvas: the logical screen is the canvas's own 1280 x 960 pixels,
// and the page scales the canvas to the window (web/page.js). Emscripten gives the
// pointer in canvas pixels, so the game sees its screen at scale 1. Where the page
// asks for it (a machine too slow for every pixel), the canvas's drawing buffer is
// 960 x 720 instead: the logical screen is drawn shrunk into it, and the mouse
// scaled back onto it.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstring>

#include "game_state.h"
#include "platform/input.h"
#include "platform/stdout_queue.h"
#include "platform/sys.h"
#include "rlgl.h"

namespace {

// The canvas's drawing buffer; raylib's projection stays the logical screen's.
int buffer_width = screenWidth, buffer_height = screenHeight;

// Game frames drawn so far; the page and the tests count frames by it, not by time.
int frames_drawn = 0;

// The page turns it off while the player uses touch (web/touch.js).
bool cursor_shown = true;

// What the page may read of the game, once a frame: Module.vextorm.
void publish_frame()
{
    frames_drawn++;
    EM_ASM(
        {
            const v = Module.vextorm || (Module.vextorm = {});
            v.frame = $0;
            v.game_mode = $1;
            v.game_over = $2;
            v.zoom = $3;
            v.target_x = $4;
            v.target_y = $5;
            v.b_charge = $6;
            v.t_charge = $7;
            v.replaying = $8;
            v.slow_time = $9;
            v.mouse_x = $10;
            v.mouse_y = $11;
        },
        frames_drawn, game_mode, game_over, camera.zoom, camera.target.x, camera.target.y, b_charge, t_charge,
        watching_replay ? 1 : 0, slow_time, mouse.x, mouse.y);
    // The summary's board line, which the page shows beside the canvas too: only
    // when it changes.
    static char shown_line[BOARD_LINE_SIZE] = "";
    if (std::strcmp(shown_line, board_line) != 0) {
        std::memcpy(shown_line, board_line, sizeof shown_line);
        EM_ASM({ (Module.vextorm || (Module.vextorm = {})).board_line = UTF8ToString($0); }, board_line);
    }
}

// The page's touch layer hands in what the next frame reads: here, after the
// frame's input poll and the browser's turn, nothing it sets is lost to the poll.
void between_frames()
{
    input_clear_pan();
    EM_ASM({
        if (Module.vextorm_between_frames) Module.vextorm_between_frames();
    });
}

}  // namespace

bool vid_open()
{
    InitWindow(screenWidth, screenHeight, "Vextorm");
    if (!IsWindowReady()) return false;
    // Only raylib's own flag changes in a browser; the page's style hides the pointer.
    HideCursor();
    return true;
}

void vid_begin_frame()
{
    BeginDrawing();
    // The whole buffer, whatever its size: the logical screen's projection fills it.
    rlViewport(0, 0, buffer_width, buffer_height);
}

// Published before EndDrawing, which yields to the browser until the next frame
// is due (web/raylib-web.patch): while the game waits, the page sees this frame's
// number and state.
void vid_end_frame()
{
    drain_stdout();
    publish_frame();
    EndDrawing();
    between_frames();
    // The next frame's input is whole once the page has had its turn.
    input_filter_bars();
}

// The page has no pause: only a frame of nothing, which still gives the browser its turn.
void vid_show_again()
{
    BeginDrawing();
    EndDrawing();
}

bool vid_gles() { return true; }

bool vid_shows_nothing() { return false; }

bool vid_cursor_shown() { return cursor_shown; }

extern "C" EMSCRIPTEN_KEEPALIVE void vextorm_cursor(int shown) { cursor_shown = shown != 0; }

// The page's choice of drawing buffer, between two frames: the logical screen's
// 1280 x 960 or 960 x 720. 1 when the canvas has it, 0 for any other size.
extern "C" EMSCRIPTEN_KEEPALIVE int vextorm_canvas_size(int width, int height)
{
    const bool full = width == screenWidth && height == screenHeight;
    if (!full && !(width == 960 && height == 720)) return 0;
    if (emscripten_set_canvas_element_size("#canvas", width, height) != EMSCRIPTEN_RESULT_SUCCESS) return 0;
    buffer_width = width;
    buffer_height = height;
    input_mouse_scale(static_cast<double>(screenWidth) / width, static_cast<double>(screenHeight) / height);
    return 1;
}
