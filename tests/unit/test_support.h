// Shared set-up for the unit tests: every test starts from the state a fresh
// process has, with the raylib double reset and the sounds loaded into their slots.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>

#include "game_state.h"
#include "host/host.h"
#include "raylib_double.h"
#include "render/render.h"
#include "rules/rules.h"

// Puts back every global a fresh process starts with, then runs the round reset.
void reset_game(unsigned int seed = 1);

// Loads sfx/001.wav .. 013.wav into slots 1..13 through the double, so played
// sounds report their slot.
void load_test_sounds();

// A plain walking citizen in slot index: fresh record, full opacity, first
// walking frame, no prey, 500 ticks to walk, the given thought.
Actor &place_walker(int index, float x, float y, int thought = 1);

class GameTest : public ::testing::Test {
protected:
    void SetUp() override { reset_game(); }
};
