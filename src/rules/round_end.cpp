// The end of a round: settle the score, hold the summary until Space, and take
// three initials when the stored record has been beaten.
#include "game_state.h"
#include "host/host.h"  // the round end drives its own frames
#include "platform/input.h"
#include "rules/rules.h"

namespace {

constexpr int max_score = 99999999;   // eight digits on every screen
constexpr int pause_frames = 120;     // the finished initials stay up two seconds

void settle_score()
{
    // Summed wide so a damaged pending amount cannot overflow before the clamp.
    long long total = static_cast<long long>(score) + score_diff;
    if (total < 0) total = 0;
    if (total > max_score) total = max_score;
    score = static_cast<int>(total);
    score_shake = 0;
}

// Every loop here also ends once the cycle is stopped (a replay stopped or played out).
void wait_for_space_down()
{
    do {
        update_and_render();
    } while (!input_key_down(KEY_SPACE) && !cycle_stopped());
}

void wait_for_space_up()
{
    do {
        update_and_render();
    } while (input_key_down(KEY_SPACE) && !cycle_stopped());
}

// One frame of the entry; true once the third initial is in and has been shown.
bool entry_pass()
{
    bool complete = false;
    const int c = get_initial();
    if (c != 0) {
        hi_score.initials[hi_score.pos] = static_cast<char>(c);
        if (hi_score.pos <= 1) {
            PlaySound(sfx[12]);
            hi_score.pos += 1;
        } else {
            PlaySound(sfx[13]);
            hi_score.pos += 1;
            frame_ticks = 0;
            while (frame_ticks < pause_frames && !cycle_stopped()) {
                update_and_render();
                frame_ticks += 1;
            }
            complete = true;
        }
    }
    if (input_key_pressed(KEY_RIGHT) && hi_score.pos <= 1) hi_score.pos += 1;
    if (input_key_pressed(KEY_LEFT) && hi_score.pos != 0) hi_score.pos -= 1;
    update_and_render();
    return complete;
}

}  // namespace

void end_game()
{
    if (cycle_stopped()) return;
    settle_score();
    wait_for_space_down();

    if (score <= high_score) {
        wait_for_space_up();
        return;
    }

    game_over = 2;
    hi_score = HiScore{};
    // Letters count only once the press that left the summary is over.
    wait_for_space_up();

    while (!entry_pass() && !cycle_stopped()) {
    }
    // A stopped cycle's initials were never finished; a round played back from a
    // replay claims its record and never stores one.
    if (cycle_stopped()) return;
    unsigned char bytes[7];
    encode_high_score(bytes);
    if (replay_saw_record(bytes)) write_high_score();
}

int get_initial()
{
    // raylib's codes for these keys are their upper-case ASCII codes.
    for (int key = KEY_A; key <= KEY_Z; key++)
        if (input_key_pressed(key)) return key;
    for (int key = KEY_ZERO; key <= KEY_NINE; key++)
        if (input_key_pressed(key)) return key;
    return 0;
}
