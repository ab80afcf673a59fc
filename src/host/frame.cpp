// The one per-frame step, and the reset of everything that belongs to one round.
#include <cstdlib>

#include "game_state.h"
#include "host/host.h"
#include "powers/powers.h"
#include "render/render.h"
#include "rules/rules.h"
#include "sim/sim.h"

void update_and_render()
{
    // Escape stays raylib's exit key; exit() runs cleanup as an exit handler.
    if (WindowShouldClose()) std::exit(0);

    // With the round over the city stands still and only the drawing goes on.
    if (game_over == 0) {
        check_bulletin();   // ticker scroll
        check_input();      // keys, buttons, wheel: camera, slow time, powers
        check_bubbles();    // the actor under the cursor
        check_score();      // shown score walks toward the total

        // The simulation tick; slow time lets one frame in five through.
        if (slow_time == 0 || slow_frame > 3) {
            check_actors();     // every actor's state
            check_tornadoes();  // drift and throw
            check_spawners();   // feed the streets
            check_recharge();   // lightning and tornado charges
            check_time();       // round clock, last-seconds beeps, game over
            slow_frame = 0;
        } else {
            slow_frame++;
        }
    }

    render_frame(game_mode);
    // The frame's input poll is over: the replay takes the next frame's input, or gives it.
    after_frame();
}

void init_game_variables()
{
    score = 0;
    score_diff = 0;
    score_shake = 0;
    slow_time = 0;
    slow_frame = 0;

    for (int i = 0; i < 16; i++) {
        warning[i] = 0;
        anims[i] = 1.0f;
    }

    camera.target = {190, 800};
    camera.offset = {0, 0};
    camera.rotation = 0;
    camera.zoom = 1.0f;

    for (int i = 0; i < MAX_ACTORS; i++) kill_actor(i);
    generate_spawns();

    game_over = 0;
    kills_good = kills_bad = kills_hvt = kills_thug = 0;
    happy_tex_x = happy_tex_y = happy_update = 0;
    game_ticks = 14400;
    frame_ticks = 0;
    game_mode = 0;
    b_charge = 4;
    t_charge = 2;

    // Entry 5 is the one message the ticker takes on the title screen.
    set_bulletin(5, ORANGE, 600000);
}
