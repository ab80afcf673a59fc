// Rounds on a score board, when one is named: the ticket applied at the round
// reset, a mark every 600 frames from the recorder's checkpoints, the next ticket
// asked as soon as the round ends, the replay sent once kept, and the summary's
// one line. Without a board every call here returns at once and the line stays
// empty, so the game is as it always was.
#include <cstdio>
#include <cstring>

#include "game_state.h"
#include "host/host.h"
#include "platform/board.h"
#include "rules/rules.h"

namespace {

constexpr int first_ticket_wait_ms = 500;

bool first_reset = true;
bool on_board = false;     // this round plays the ticket below
bool next_asked = false;   // the next round's ticket, asked during this round's end
char ticket[board_ticket_size + 1];

void compose_line()
{
    const char *round = on_board ? "BOARD: SENT WHEN YOU GO ON" : "BOARD: NO TICKET, LOCAL ROUND";
    const char *answer = board_last_answer();
    std::snprintf(board_line, sizeof board_line, "%s%s%s", round, answer[0] ? "  " : "", answer);
}

}  // namespace

void board_round_reset()
{
    on_board = false;
    next_asked = false;
    if (!board_named()) return;
    if (first_reset) board_wait_ticket(first_ticket_wait_ms);
    first_reset = false;
    BoardTicket t;
    if (board_take_ticket(&t)) {
        // The protocol's carried state; the player's tutorial and record stay theirs.
        SetRandomState(t.seed);
        score_derps = 0;
        b_ticks = 0;
        t_ticks = 0;
        cam_velocity = Vector2{0, 0};
        const float angles[4] = {0, 90, 180, 270};
        for (int i = 0; i < 4; i++) t_angle[i] = angles[i];
        std::memcpy(ticket, t.id, sizeof ticket);
        on_board = true;
    } else {
        std::fputs("vextorm: board: no ticket had come by the round's reset; this round is a local one\n", stderr);
        board_ask_ticket();
    }
    compose_line();
}

void board_frame()
{
    if (!board_named()) return;
    board_poll();
    const long frames = replay_record_frames();
    ReplayCheckpoint c;
    if (on_board && frames > 0 && frames % board_mark_frames == 0 && replay_record_last_checkpoint(&c)) {
        board_send_mark(ticket, frames, replay_checkpoint_hash(c));
    }
    if (game_over != 0 && !next_asked) {
        board_ask_ticket();
        next_asked = true;
    }
    compose_line();
}

void board_round_kept(const unsigned char *bytes, long size)
{
    if (!board_named()) return;
    // The initials just entered name this round's replay and those after it.
    if (game_over == 2 && hi_score.pos >= 3) board_set_name(hi_score.initials);
    if (on_board && bytes != nullptr) board_send_replay(ticket, bytes, size);
    on_board = false;
}

void board_round_over()
{
    if (!board_named()) return;
    // A round dropped at the title never ended: its ticket is given up for the next.
    if (!next_asked) board_ask_ticket();
    next_asked = true;
    on_board = false;
    board_between_rounds();
}
