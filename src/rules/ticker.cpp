#include "game_state.h"
#include "rules/rules.h"

const char *bulletins[NUM_BULLETINS] = {
    "UNUSED", "...", "...", "...", "...",
    "TOP SCORE: 00000666 BY VYX          ",
    "...",
    "                         PLAYER ONE HAS SUPER SHITTY AIM",
    "                         PLAYER ONE NEEDS SOME FUCKING GLASSES",
    "...",
    "                         HIGH VALUE TARGET SPOTTED NORTH-EAST",
    "                         HIGH VALUE TARGET SPOTTED NORTH-WEST",
    "                         HIGH VALUE TARGET SPOTTED SOUTH-EAST",
    "                         HIGH VALUE TARGET SPOTTED SOUTH-WEST",
    "...",
    "                         A RIOT HAS STARTED TO THE NORTH-EAST",
    "                         A RIOT HAS STARTED TO THE NORTH-WEST",
    "                         A RIOT HAS STARTED TO THE SOUTH-EAST",
    "                         A RIOT HAS STARTED TO THE SOUTH-WEST",
};

void set_bulletin(int, Color, int) {}
void check_bulletin() {}
void draw_bulletin() {}
