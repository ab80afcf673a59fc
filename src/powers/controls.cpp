// Keyboard, mouse and a touch drag in play: pan, zoom, slow time, the two
// powers, and the actor under the cursor.
#include "game_state.h"
#include "platform/input.h"
#include "powers/powers.h"

namespace {

constexpr float pan_speed = 8.0f;
constexpr float friction = 1.0f;
constexpr double dead_band = 0.01;
constexpr float city_w = 3465.0f;
constexpr float city_h = 3840.0f;
constexpr double zoom_step = 0.1;
constexpr float zoom_min = 0.5f;
constexpr float zoom_max = 2.0f;
constexpr int target_radius = 19;

// Each step tests the value the previous one left, so a fractional speed can
// flip sign instead of stopping; only whole speeds ever occur in play.
void apply_friction(float &v)
{
    if (v > 0) v -= friction;
    if (v < 0) v += friction;
    if (static_cast<double>(v) > -dead_band && static_cast<double>(v) < dead_band) v = 0.0f;
}

void limit_glide(float &v)
{
    const float most = pan_speed - friction;
    if (v > most) v = most;
    if (v < -most) v = -most;
}

void clamp_camera()
{
    if (camera.target.x < 0) camera.target.x = 0;
    if (camera.target.y < 0) camera.target.y = 0;
    // Truncated so the view never shows a whole pixel past the far edges.
    const int max_x = static_cast<int>(city_w - static_cast<float>(screenWidth) / camera.zoom);
    const int max_y = static_cast<int>(city_h - static_cast<float>(screenHeight) / camera.zoom);
    if (camera.target.x > static_cast<float>(max_x)) camera.target.x = static_cast<float>(max_x);
    if (camera.target.y > static_cast<float>(max_y)) camera.target.y = static_cast<float>(max_y);
}

void check_slow_time()
{
    if (input_key_down(KEY_RIGHT_SHIFT) || input_key_down(KEY_LEFT_SHIFT)) {
        if (slow_time == 0) PlaySound(sfx[10]);
        slow_time = 1;
    } else {
        if (slow_time != 0) PlaySound(sfx[11]);
        slow_time = 0;
        slow_frame = 0;
    }
}

void check_wheel()
{
    const int w = input_wheel();
    // Bounds are tested before the step, so the extremes land just past 2.0 and 0.5.
    if (w >= 1 && camera.zoom < zoom_max) {
        const float zoom = static_cast<float>(static_cast<double>(camera.zoom) + zoom_step);
        zoom_camera(camera.zoom, zoom);
        camera.zoom = zoom;
    } else if (w < 0 && camera.zoom > zoom_min) {
        const float zoom = static_cast<float>(static_cast<double>(camera.zoom) - zoom_step);
        zoom_camera(camera.zoom, zoom);
        camera.zoom = zoom;
    }
}

}  // namespace

void check_input()
{
    bool dragged = false;
    if (game_mode >= 1) {
        // A drag first, so a held key still wins.
        Vector2 hand_off;
        if (input_pan(&hand_off)) {
            cam_velocity = hand_off;
            dragged = true;
        }
        // Later tests win on an axis: left beats right, down beats up.
        if (input_key_down(KEY_RIGHT) || input_key_down(KEY_D)) cam_velocity.x = pan_speed;
        if (input_key_down(KEY_LEFT) || input_key_down(KEY_A)) cam_velocity.x = -pan_speed;
        if (input_key_down(KEY_UP) || input_key_down(KEY_W)) cam_velocity.y = -pan_speed;
        if (input_key_down(KEY_DOWN) || input_key_down(KEY_S)) cam_velocity.y = pan_speed;
    }

    // Friction and bounds also hold the title drift inside the city.
    apply_friction(cam_velocity.x);
    apply_friction(cam_velocity.y);
    camera.target.x += cam_velocity.x;
    camera.target.y += cam_velocity.y;
    // A drag cut short (the round's end, a cancelled touch) leaves no more speed
    // than a released key, since the velocity carries across rounds.
    if (dragged) {
        limit_glide(cam_velocity.x);
        limit_glide(cam_velocity.y);
    }
    clamp_camera();

    if (game_mode < 1) return;

    check_slow_time();

    const int x = static_cast<int>(mouse_cam.x);
    const int y = static_cast<int>(mouse_cam.y);
    if (input_button_pressed(MOUSE_LEFT_BUTTON) && game_mode == 2 && b_charge >= 1) {
        zap(x, y);
        zap_area(x, y);
        b_charge -= 1;
    }
    // Not limited to play: a tornado sent under the tutorial scores into the round.
    if (input_button_pressed(MOUSE_RIGHT_BUTTON) && t_charge >= 1) {
        whoosh(x, y);
        t_charge -= 1;
    }

    check_wheel();
}

void zoom_camera(float old_zoom, float new_zoom)
{
    const int w_old = static_cast<int>(static_cast<float>(screenWidth) / old_zoom);
    const int h_old = static_cast<int>(static_cast<float>(screenHeight) / old_zoom);
    const int w_new = static_cast<int>(static_cast<float>(screenWidth) / new_zoom);
    const int h_new = static_cast<int>(static_cast<float>(screenHeight) / new_zoom);
    // No clamp here: check_input's bounds catch up on the next frame.
    camera.target.x += (w_old - w_new) / 2;
    camera.target.y += (h_old - h_new) / 2;
}

void check_bubbles()
{
    // The probe sits up and left of the cursor tip, over the body of the sprite.
    const int px = static_cast<int>(mouse_cam.x - 10.0f);
    const int py = static_cast<int>(mouse_cam.y - 4.0f);
    int best = 99999;
    int target = -1;
    for (int i = 1; i < MAX_ACTORS; i++) {
        const Actor &a = actors[i];
        if (!a.active || a.state == STATE_TOSSED) continue;
        const int d = FR_2d_dist(static_cast<int>(a.x), static_cast<int>(a.y), px, py);
        if (d <= target_radius && d < best) {
            best = d;
            target = i;
        }
    }
    e_target = target;
}
