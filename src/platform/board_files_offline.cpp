// A build with no network keeps no board files.
#include "platform/board.h"

// Answers unusable, not none, which would mean that the file is merely absent; *size is left
// unset.
TokenFile board_token_read(char *, int, int *) { return TokenFile::unusable; }
bool board_token_write(const char *, int) { return false; }
bool board_random(unsigned char *, int) { return false; }
bool board_outbox_put(const char *, const unsigned char *, long) { return false; }
// -1 means no replay was taken, as 0 would be a size; the ticket stays unwritten.
long board_outbox_take(char (&)[board_ticket_size + 1], unsigned char *, long, const char *) { return -1; }
void board_outbox_remove(const char *) {}
bool board_outbox_removes_at_once() { return false; }
