// Fixed scenes to measure, built through the game's own functions, so they can
// run on real raylib (the frame benchmark) or on the test double (the tick cost).
#pragma once

// The round reset, the title mode, then 2000 ticks of the city at its usual population.
void scene_title();

// The worst realistic play scene, all of it in view: every slot of 1..767 in use,
// 40 thugs (half of them mugging), 8 tornadoes, 150 tossed actors all flashing at
// once (each flash its own blend-mode switch), the ticker running, and the thought
// bubble over the actor under a cursor at (640, 480). Kept, and put back by
// scene_restore, so every measured frame starts from the same crowd.
void scene_worst_play();
void scene_restore();

// Many flashes overlapping each other, a packed crowd and its shadows, at every
// opacity and turn, with a tornado and a bolt among them: where the drawing's
// blending shows most. Put back by scene_restore like the play scene.
void scene_flashes();

// After scene_title: the round is over and the summary zooms in (50 frames) and
// stands; then the initials screen of a new record.
void scene_summary();
void scene_initials();

// One frame of the title wait as the game cycle runs it.
void title_frame();

// The five checks of one simulation tick, in the frame driver's order.
void simulation_tick();

// Counts of what the last scene_worst_play built.
struct SceneCounts {
    int active, thugs, mugging, tornadoes, tossed, flashing;
    bool bubble;
};
SceneCounts scene_counts();
