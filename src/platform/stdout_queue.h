// The one bounded standard output: score lines wait here, in a static queue,
// whenever standard output cannot take them at once, and are written at the end
// of each frame (stdout_queue.cpp). Each platform supplies the write below it.
#pragma once

// Writes what it can of count bytes of whole lines to standard output without
// ever blocking on a reader that is behind, and without splitting a line where
// the transport allows (stdio_*.cpp). Returns how many bytes went, 0 when none
// can go now, or -1 when standard output takes nothing ever again (its reader
// has gone, or it failed for good).
int stdout_write_some(const char *bytes, int count);

// Called by the platform's end of frame: what waits goes out as far as it can.
void drain_stdout();
// At exit: one last drain that never blocks, then, when any score line was lost,
// one line on stderr saying how many.
void finish_stdout();
// Empties the queue and forgets what was lost, for a standard output set up afresh.
void reset_stdout_queue();
