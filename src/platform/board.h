// Rounds on a score board (docs/board-protocol.md), beside the record: ask a
// ticket, send a mark, send a replay, and poll the answers once a frame. None of
// it waits, but board_wait_ticket before the first frame; none of it runs unless
// a board was named (board_start). Every buffer is fixed (board.cpp, over the
// transport of net.h and the files of board_files_*.cpp).
#pragma once

constexpr int board_ticket_size = 32;                 // hex digits
constexpr long board_replay_max = 1L << 20;           // the largest replay a board takes
constexpr long board_ticket_open_seconds = 2 * 3600;  // a ticket expires this long after issue
constexpr int board_mark_frames = 600;                // a mark every 600 frames of a round

// With url nullptr or empty, nothing: the game plays no board. Otherwise starts
// the network, reads the token's file (or makes the token), sets the name when
// name is given (three of A-Z, 0-9 or space), asks the first round's ticket and
// sends one replay of the outbox. False, after a line on stderr, when no board
// can be played; the game then plays local rounds as without one.
bool board_start(const char *url, const char *name);
bool board_named();

// A round's ticket: the generator's state for the round reset. The carried state
// a board round starts from is the protocol's, always the same.
struct BoardTicket {
    char id[board_ticket_size + 1];
    unsigned int seed;
};
// Asks the next round's ticket, unless one is asked or waiting.
void board_ask_ticket();
// Before the first frame only: waits up to ms for the ticket asked.
void board_wait_ticket(int ms);
// The ticket waiting, taken for the round being reset; false when none has come.
bool board_take_ticket(BoardTicket *ticket);

// The checkpoint hash of a round's frame (a multiple of board_mark_frames); sent
// in order, a few waiting while the one before is on its way.
void board_send_mark(const char *ticket, long frame, unsigned long long checkpoint_hash);
// A board round's replay, once kept: into the outbox, then to the board. Between
// frames only (it writes a file).
void board_send_replay(const char *ticket, const unsigned char *bytes, long size);
// Between frames, after each round: the outbox files the board has answered go,
// and one more of the outbox is sent.
void board_between_rounds();

// The player's last completed initials entry, for the replays sent from now on
// (a place never filled is 0); stored in the token's file. Between frames only.
void board_set_name(const char (&initials)[3]);

// Once a frame: every request moved on, answers read, the round's answer on stderr.
void board_poll();
// A ticket asked and not yet answered; a replay on its way to the board (one a
// run that ends now leaves in the outbox).
bool board_asking();
bool board_sending();
// The last answer for a round sent to the board: "LAST: #12 OF 340",
// "LAST: REFUSED", "LAST: KEPT, WILL SEND"...; "" before any.
const char *board_last_answer();

// ---------------------------------------------------------------- board_files_*.cpp
enum class TokenFile { read, none, unusable };  // unusable: a link, not a regular file, unreadable
// The token's file beside the record, up to cap bytes (a larger file reads as cap + 1).
TokenFile board_token_read(char *bytes, int cap, int *size);
bool board_token_write(const char *bytes, int size);
bool board_random(unsigned char *bytes, int count);
// The outbox beside the record, one file a ticket. Take reads the oldest replay
// whose ticket may still be open, but skip's, and removes those whose ticket has
// closed: its size, or -1 when there is none.
bool board_outbox_put(const char *ticket, const unsigned char *bytes, long size);
long board_outbox_take(char (&ticket)[board_ticket_size + 1], unsigned char *bytes, long cap, const char *skip);
void board_outbox_remove(const char *ticket);
// True where board_outbox_remove does no I/O in the frame (the browser's: its
// storage is written behind the frames): a replay the board answered for then
// leaves the outbox at once, not at the next round's end, so a page closed after
// its round does not send it again at the next load.
bool board_outbox_removes_at_once();

// ---------------------------------------------------------------- board.cpp, for its tests
// The value of member key of the JSON object in text: its first byte and size
// (a string's without its quotes); false when text is no object or has no such
// member.
bool board_json_member(const char *text, long size, const char *key, const char **value, long *value_size);
