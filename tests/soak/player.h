// A seeded monkey player for the raylib double, and the invariants every frame
// must keep. The soak, the allocation count and the replay recorder all play
// through it: install it with player_start, and it sets the input of each next
// frame from td::on_frame. It allocates nothing once started.
#pragma once

#include <cstdint>

// How eager the monkey is. The random keys, buttons, wheel and mouse moves come
// on top of these in every phase.
struct PlayerStyle {
    int wait_patience;     // mean frames before it presses on a title, tutorial or summary
    int typing_patience;   // mean frames between keys on the initials screen
    int shift_chance;      // per mille of play frames that start holding Shift
    int shift_longest;     // frames at most that Shift stays held
    int click_patience;    // mean frames between left clicks in play
    int aim_share;         // per cent of left clicks aimed at a thug or a wicked thought
    int tornado_patience;  // mean frames between right clicks in play
};

// Frantic input everywhere, but it still gets through waits and the initials.
extern const PlayerStyle monkey_style;
// Quick through the waits, little slow time: a whole round in about 16 000 frames.
extern const PlayerStyle brisk_style;

// Also hooks td::on_frame; a hook of the caller's own runs after the player's.
void player_start(uint64_t seed, const PlayerStyle &style, void (*after)() = nullptr);

// The next number of the player's own generator (not the game's).
uint32_t player_random(uint32_t below);

// What the player has seen so far.
struct PlayerCounts {
    int cycles;          // titles entered after the first
    int rounds;          // rounds played to their end
    int records;         // initials screens reached
    int strikes, tornadoes;
};
const PlayerCounts &player_counts();

// nullptr when the game state holds every invariant, otherwise what broke.
const char *check_invariants();

// Start-up as main does it, through the double: a scratch working directory for
// user.dat (removed at exit), the devices, the assets, nothing recorded.
void start_like_main(unsigned int seed);
// That working directory; its replays/ holds a replay of each round played.
const char *scratch_dir();
