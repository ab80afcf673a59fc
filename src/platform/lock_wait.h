// How long a replay's keep or a record's save waits for another game's lock on the
// same directory or record before it gives up, and says so: another game holds
// either for a few milliseconds, and one stopped with it held must not hang this
// one. Both run between rounds, never inside a frame.
#pragma once

constexpr int lock_wait_ms = 2000;
constexpr int lock_poll_ms = 10;
