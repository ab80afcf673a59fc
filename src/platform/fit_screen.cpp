// Where the logical screen lies in a window of any size.
#include "game_state.h"
#include "platform/sys.h"

ScreenFit fit_screen(int window_width, int window_height)
{
    const float sw = static_cast<float>(window_width);
    const float sh = static_cast<float>(window_height);
    float scale = sw / screenWidth;
    if (!(sh / screenHeight > scale)) scale = sh / screenHeight;
    // A window with no area (minimised, say) would make the mouse infinite.
    if (!(scale > 0)) return ScreenFit{1, 0, 0};
    return ScreenFit{scale, (sw - screenWidth * scale) * 0.5f, (sh - screenHeight * scale) * 0.5f};
}
