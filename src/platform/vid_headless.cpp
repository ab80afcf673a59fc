// The verifier's window: none. A frame is the game's own work, drawing included,
// since drawing draws random numbers and moves counters the round reads.
#include "platform/sys.h"

bool vid_open() { return true; }
void vid_begin_frame() {}
void vid_end_frame() {}
void vid_show_again() {}
bool vid_gles() { return false; }
// No picture: the depth-ordered pass's order reaches nothing (FR_merge_actors).
bool vid_shows_nothing() { return true; }
// Drawn as on the desktop: the cursor takes part in the frame the replay checks.
bool vid_cursor_shown() { return true; }
