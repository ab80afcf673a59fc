// Judging each hit by the victim's thought, and the score counter that follows.
#include <climits>
#include <cstdio>

#include "game_state.h"
#include "platform/sys.h"
#include "rules/rules.h"

namespace {

constexpr int score_cap = 99999999;
constexpr int shake_per_innocent = 60;
constexpr int taunt_run = 5;

void print_points(int points)
{
    // Written at once, so a reader on a pipe sees each hit as it happens.
    char line[16];
    const int length = std::snprintf(line, sizeof line, "%d\n", points);
    if (replay_saw_score_line(line, length)) put_stdout_line(line, length);
}

// Bigger gaps close faster; no step exceeds the smallest gap of its band, so the
// pending amount lands on 0 exactly.
int score_step(long long a)
{
    if (a >= 7000) return 64;
    if (a >= 4000) return 48;
    if (a >= 2000) return 32;
    if (a >= 1000) return 24;
    if (a > 500) return 16;
    if (a > 250) return 12;
    if (a > 100) return 6;
    if (a > 50) return 4;
    if (a > 20) return 2;
    return 1;
}

// A run of innocent victims is carried across rounds, so in principle it could grow
// past any bound: the sums and the penalty stop at the int limits instead of
// wrapping. Nothing reached in play comes near them.
int add_saturated(int a, int b)
{
    const long long sum = static_cast<long long>(a) + b;
    return sum > INT_MAX ? INT_MAX : sum < INT_MIN ? INT_MIN : static_cast<int>(sum);
}

int int_saturated(float v)
{
    if (v >= 2147483648.0f) return INT_MAX;
    if (v <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(v);
}

}  // namespace

void score_hit(int weapon, int index)
{
    if (index < 0 || index >= MAX_ACTORS) return;

    int reward = 0;
    int penalty = 0;
    if (weapon == 0) {
        reward = 1000;
        penalty = -250;
    } else if (weapon == 1) {
        reward = 2000;
        penalty = -500;
    }
    float multiplier = 1.0f;

    const Actor &a = actors[index];
    const int t = a.thought;
    if (t == 0) {
        // No thought: a thug, or a bolt or tornado that a tornado threw.
        const int points = static_cast<int>(static_cast<float>(reward) * 2.0f);
        score_diff = add_saturated(score_diff, points);
        score_derps = 0;
        kills_thug += 1;
        print_points(points);
    } else if (t >= 1 && t <= 122) {
        const bool hvt = a.type == TYPE_HVT;
        if (hvt) multiplier = 4.0f;
        if (emoji_value[t] != 0) {
            const int points = static_cast<int>(static_cast<float>(reward) * multiplier);
            score_diff = add_saturated(score_diff, points);
            print_points(points);
            if (hvt)
                kills_hvt += 1;
            else
                kills_good += 1;
            score_derps = 0;
        } else {
            score_derps = add_saturated(score_derps, 1);
            int points = penalty;
            // The first two of a run cost the plain penalty, even for a high-value target.
            if (score_derps > 2) {
                const float factor = static_cast<float>(score_derps * 0.25 * 1.5 + multiplier);
                points = int_saturated(static_cast<float>(penalty) * factor);
            }
            score_diff = add_saturated(score_diff, points);
            print_points(points);
            kills_bad += 1;
            score_shake += shake_per_innocent;
        }
    }

    if (score_derps == taunt_run) set_bulletin(GetRandomValue(7, 8), ORANGE, 700);
}

void check_score()
{
    if (score_shake > 0) score_shake -= 1;

    if (score_diff != 0) {
        const long long a = score_diff < 0 ? -static_cast<long long>(score_diff) : score_diff;
        const int step = score_step(a);
        if (score_diff > 0) {
            score += step;
            score_diff -= step;
        }
        if (score_diff < 0) {
            score -= step;
            score_diff += step;
        }
    }

    // Points past either end are lost for good: score_diff runs on regardless.
    if (score < 0) score = 0;
    if (score > score_cap) score = score_cap;
}
