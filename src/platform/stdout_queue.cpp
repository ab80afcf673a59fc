// The score lines' way to standard output: straight through while it keeps up,
// otherwise through a static queue drained at the end of each frame, so a reader
// that falls behind for a while still gets every line, in order. Only a full
// queue loses a line, and at exit the count of those lost is said on stderr.
#include "platform/stdout_queue.h"

#include <cstdio>
#include <cstring>

#include "platform/sys.h"

namespace {

// About ten seconds of the busiest play's lines; a regression round prints 3 KB.
constexpr int queue_size = 64 * 1024;
char queue[queue_size];
int head = 0, tail = 0;  // the bytes [head, tail) wait, in order
int lost = 0;            // lines dropped because the queue was full
bool gone = false;       // standard output takes nothing any more

// Writes from the front of the queue what standard output takes now.
void write_front()
{
    if (gone || head == tail) return;
    const int n = stdout_write_some(queue + head, tail - head);
    if (n < 0) {
        gone = true;
        head = tail = 0;
        return;
    }
    head += n;
    if (head == tail) head = tail = 0;
}

}  // namespace

void put_stdout_line(const char *text, int length)
{
    if (gone || length <= 0) return;
    if (head == tail) {
        // Nothing waits: the line goes at once, as the hit happens.
        const int n = stdout_write_some(text, length);
        if (n < 0) {
            gone = true;
            return;
        }
        text += n;
        length -= n;
        if (length == 0) return;
    }
    if (tail + length > queue_size && head > 0) {
        std::memmove(queue, queue + head, static_cast<size_t>(tail - head));
        tail -= head;
        head = 0;
    }
    if (tail + length > queue_size) {
        lost++;
        return;
    }
    std::memcpy(queue + tail, text, static_cast<size_t>(length));
    tail += length;
}

void drain_stdout() { write_front(); }

void finish_stdout()
{
    write_front();
    if (!gone)
        for (int i = head; i < tail; i++) lost += queue[i] == '\n';
    head = tail = 0;
    if (lost > 0)
        std::fprintf(stderr, "vextorm: %d score line%s lost: standard output was not read fast enough\n", lost,
                     lost == 1 ? " was" : "s were");
    lost = 0;
}

void reset_stdout_queue()
{
    head = tail = 0;
    lost = 0;
    gone = false;
}
