// Player powers and controls: camera, slow time, cursor target, lightning, tornado.
#pragma once

// controls.cpp
void check_input();
void zoom_camera(float old_zoom, float new_zoom);
void check_bubbles();

// lightning.cpp
void zap(int x, int y);
void zap_area(int x, int y);
void zap_actor(int index);
// Both powers throw alike; weapon 0 is the strike, 1 the tornado, for the score.
void throw_actor(int index, int weapon);
void check_recharge();

// tornado.cpp
void whoosh(int x, int y);
void check_tornadoes();
void toss_actor(int index);
