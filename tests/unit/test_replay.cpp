// Replays against the game's state: what a checkpoint's hash covers, the round's
// carried state, a stretch recorded and played back in the same process, and the
// desktop's replays/ directory, where the best and the 20 most recent stay.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/replay_names.h"
#include "platform/sys.h"
#include "record_dir.h"
#include "sim/sim.h"

namespace {

unsigned long long world() { return replay_checkpoint_now().world; }

}  // namespace

TEST_F(GameTest, TheCityHashCoversEveryFieldOfAnActiveActorAndNothingOfAFreeOne)
{
    place_walker(5, 300, 400, 7);
    kill_actor(9);
    const unsigned long long before = world();

    // A free slot keeps an earlier round's position, frame and type; no replay has them.
    actors[9].x = 1234.5f;
    actors[9].frame = 6;
    actors[9].type = 4;
    actors[9].z = 3;
    EXPECT_EQ(world(), before);

    const struct {
        const char *field;
        void (*change)(Actor &);
    } fields[] = {
        {"x", [](Actor &a) { a.x += 0.5f; }},          {"y", [](Actor &a) { a.y -= 1; }},
        {"z", [](Actor &a) { a.z = 1; }},              {"vx", [](Actor &a) { a.vx = -0.0f; }},
        {"vy", [](Actor &a) { a.vy = 2; }},            {"alpha", [](Actor &a) { a.alpha = 0.99f; }},
        {"rotation", [](Actor &a) { a.rotation = 4; }}, {"spin", [](Actor &a) { a.spin = -3; }},
        {"state", [](Actor &a) { a.state = STATE_LEAVING; }}, {"look", [](Actor &a) { a.look = 1; }},
        {"home", [](Actor &a) { a.home = 3; }},        {"anim_ticks", [](Actor &a) { a.anim_ticks = 4; }},
        {"timer", [](Actor &a) { a.timer--; }},        {"frame", [](Actor &a) { a.frame = 2; }},
        {"type", [](Actor &a) { a.type = 5; }},        {"thought", [](Actor &a) { a.thought = 8; }},
        {"prey", [](Actor &a) { a.prey = 12; }},
    };
    for (const auto &f : fields) {
        const Actor kept = actors[5];
        f.change(actors[5]);
        EXPECT_NE(world(), before) << f.field;
        actors[5] = kept;
    }
    // The same actor in another slot is another city.
    actors[6] = actors[5];
    actors[5] = Actor{};
    kill_actor(5);
    EXPECT_NE(world(), before);
}

TEST_F(GameTest, TheCarriedStateComesBackWholeGeneratorIncluded)
{
    score_derps = 4;
    b_ticks = 17;
    t_ticks = 250;
    cam_velocity = {-6, 3};
    tutorial_seen = 1;
    high_score = 123456;
    std::memcpy(high_init, "AB", 3);
    t_angle[2] = 33.75f;
    SetRandomState(0xDEADBEEF);
    const ReplayCarry carried = replay_carry_now();
    const int a = GetRandomValue(0, 1000), b = GetRandomValue(-5, 5), c = GetRandomValue(0, 2000);

    reset_game(99);
    replay_carry_apply(carried);
    EXPECT_EQ(score_derps, 4);
    EXPECT_EQ(b_ticks, 17);
    EXPECT_EQ(t_ticks, 250);
    EXPECT_EQ(cam_velocity.x, -6);
    EXPECT_EQ(cam_velocity.y, 3);
    EXPECT_EQ(tutorial_seen, 1);
    EXPECT_EQ(high_score, 123456);
    EXPECT_STREQ(high_init, "AB");
    EXPECT_EQ(t_angle[2], 33.75f);
    EXPECT_EQ(GetRandomValue(0, 1000), a);
    EXPECT_EQ(GetRandomValue(-5, 5), b);
    EXPECT_EQ(GetRandomValue(0, 2000), c);
}

// ---------------------------------------------------------------- a stretch, in one process

class ReplayStretch : public RecordDirTest {
protected:
    // Through the title and the tutorial with clicks, then strikes and a tornado
    // where the first citizens walk, a zoom step and slow time: 701 frames, kept as
    // a stretch. Its path; *verdict the line that verifying it must give.
    static std::string record(std::string *verdict)
    {
        td::mouse_at(0, 640, 480);
        td::hold_button(MOUSE_LEFT_BUTTON, 10, 13);
        td::hold_button(MOUSE_LEFT_BUTTON, 80, 83);
        for (int i = 0; i < 12; i++) {
            const int f = 200 + 40 * i;
            td::mouse_at(f - 3, static_cast<float>(300 + 60 * (i % 8)), static_cast<float>(330 + 25 * (i % 5)));
            td::hold_button(MOUSE_LEFT_BUTTON, f, f + 2);
        }
        td::mouse_at(420, 400, 400);
        td::hold_button(MOUSE_RIGHT_BUTTON, 424, 426);
        td::wheel_at(500, 1);
        td::hold_key(KEY_LEFT_SHIFT, 520, 600);
        td::recording = false;

        round_begins();
        ::testing::internal::CaptureStdout();
        title_wait();
        title_fade();
        tutorial_phase();
        game_mode = 2;
        while (td::frame() < 700) update_and_render();
        ask_recording_cut();
        update_and_render();
        const std::string lines = ::testing::internal::GetCapturedStdout();
        EXPECT_NE(lines, "") << "the stretch should score";
        *verdict = "stretch held: score " + std::to_string(score) + ", kills " + std::to_string(kills_good) + " " +
                   std::to_string(kills_bad) + " " + std::to_string(kills_thug) + " " + std::to_string(kills_hvt) +
                   ", 701 frames, cut short before the round's end";

        std::string replay;
        if (DIR *d = opendir("replays")) {
            while (const dirent *e = readdir(d))
                if (e->d_name[0] != '.') replay = std::string("replays/") + e->d_name;
            closedir(d);
        }
        return replay;
    }
};

TEST_F(ReplayStretch, PlaysBackAndHoldsWithNoScoreLineAndTheLiveRunPutBack)
{
    std::string recorded;
    const std::string replay = record(&recorded);
    ASSERT_NE(replay, "");

    // The live run goes on elsewhere; playing the stretch must give it back.
    score_derps = 3;
    b_ticks = 41;
    SetRandomState(777);
    char why[160];
    ASSERT_TRUE(load_replay_file(replay.c_str(), why, sizeof why)) << why;
    ::testing::internal::CaptureStdout();
    const int status = verify_loaded_replay();
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, verify_stretch) << out;  // held, but no round: not the status of one
    // One line, the verdict: no score line while it plays back.
    EXPECT_EQ(out, recorded + "\n");
    EXPECT_EQ(score_derps, 3);
    EXPECT_EQ(b_ticks, 41);
    EXPECT_EQ(GetRandomState(), 777u);
    EXPECT_EQ(input_playback, nullptr);
    EXPECT_FALSE(exists("user.dat"));
}

TEST_F(ReplayStretch, WatchedSpacePausesAndTheRightArrowRunsFastFromTheRealKeyboard)
{
    std::string recorded;
    const std::string replay = record(&recorded);
    char why[160];
    ASSERT_TRUE(load_replay_file(replay.c_str(), why, sizeof why)) << why;
    // The double's keys are the real keyboard; the replay answers the game's.
    const int start = td::frame();
    td::hold_key(KEY_SPACE, start + 50, start + 52);
    td::hold_key(KEY_SPACE, start + 90, start + 92);
    td::hold_key(KEY_RIGHT, start + 200, start + 300);
    td::calls.clear();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(watch_loaded_replay(), 0);
    const std::string err = ::testing::internal::GetCapturedStderr();

    // Held on its frame while paused, then on to the end, which still holds.
    EXPECT_EQ(err, "vextorm: replay " + recorded + "\n");
    const int paused = td::frame() - start - 701;
    EXPECT_GE(paused, 38);
    EXPECT_LE(paused, 42);
    std::vector<std::string> rates;
    for (const std::string &c : td::calls)
        if (c.rfind("SetTargetFPS", 0) == 0) rates.push_back(c);
    EXPECT_EQ(rates, (std::vector<std::string>{"SetTargetFPS 240", "SetTargetFPS 60"}));
    EXPECT_FALSE(watching_replay);
}

// ---------------------------------------------------------------- the desktop's replays/

TEST(ReplayNames, NameTheRoundsNumberTheUtcTimeItEndedAndItsScore)
{
    const struct {
        long long sequence, unix_time;
        int score;
        const char *name;
    } cases[] = {
        {1, 0, 0, "000001-19700101-000000-0.vxr"},
        {2, 951782399, 1, "000002-20000228-235959-1.vxr"},      // the day before a leap day of a century
        {30, 951868800, 12345, "000030-20000301-000000-12345.vxr"},
        {999999, 1798151053, 99999999, "999999-20261224-222413-99999999.vxr"},
        {123456789, 4107542400, 7, "123456789-21000301-000000-7.vxr"},  // 2100 is no leap year
        {0, -1, -5, "000000-19691231-235959-0.vxr"},            // a clock before 1970, a score below 0
    };
    for (const auto &c : cases) {
        char name[replay_name_size];
        replay_name(name, c.sequence, c.unix_time, c.score);
        EXPECT_STREQ(name, c.name);
        ReplayName parsed{};
        ASSERT_TRUE(replay_name_parse(name, &parsed)) << name;
        EXPECT_EQ(parsed.sequence, c.sequence) << name;
        EXPECT_EQ(parsed.score, c.score < 0 ? 0 : c.score) << name;
    }
    // The names the game gave before it numbered its replays still read, unnumbered.
    ReplayName old{};
    ASSERT_TRUE(replay_name_parse("20261224-222413-48250.vxr", &old));
    EXPECT_EQ(old.sequence, -1);
    EXPECT_EQ(old.score, 48250);
    for (const char *other :
         {"notes.txt", "20200101-000000-1.vxr.tmp", "20200101-000000-.vxr", "2020010-000000-1.vxr",
          "20200101_000000-1.vxr", "20200101-000000-1.VXR", "00001-20200101-000000-1.vxr",
          "1234567890-20200101-000000-1.vxr", "000001_20200101-000000-1.vxr", "000001-20200101-000000-1.vxr.tmp",
          // No score of the game's is above eight digits.
          "20200101-000000-100000000.vxr", "20000101-000000-9999999999.vxr", "000001-20200101-000000-123456789.vxr"})
        EXPECT_EQ(replay_name_score(other), -1) << other;
    for (const char *temp : {"000001-20200101-000000-1.vxr.tmp", "20200101-000000-1.vxr.tmp9"})
        EXPECT_TRUE(replay_temp_name(temp)) << temp;
    for (const char *other : {"notes.vxr.tmp", "20200101-000000-1.vxr", "20200101-000000-1.vxr.tmp10",
                              "20200101-000000-1.vxr.tmpx", "user.dat.tmp"})
        EXPECT_FALSE(replay_temp_name(other)) << other;
}

TEST(ReplayNames, TheBestAndTheTwentyMostRecentStayByTheirNumbersNotTheirTimes)
{
    // Thirty rounds numbered 1 to 30 with their clock all over the place, shown in no
    // order, and ten unnumbered ones from before, dated far ahead: every numbered
    // one is newer. The best the fifth, another as good later, which is newer and
    // stays instead.
    const auto name_of = [](int i, char (&name)[replay_name_size]) {
        if (i >= 30) {
            std::snprintf(name, sizeof name, "20990101-0000%02d-%d.vxr", i - 30, 50 + i);
            return;
        }
        const long long clock = i % 3 == 0 ? 4102444800 : i % 3 == 1 ? 1600000000 - 60 * i : 1600000000;
        replay_name(name, i + 1, clock, i == 4 || i == 6 ? 9000000 : 1000 + i);
    };
    ReplaysKept kept;
    for (int i : {17, 33, 3, 29, 4, 0, 22, 11, 8, 25, 1, 14, 27, 5, 19, 2, 30, 9, 28, 13, 6, 21, 10, 24, 7, 16, 26,
                  39, 12, 20, 15, 23, 18, 31, 32, 34, 35, 36, 37, 38}) {
        char name[replay_name_size];
        name_of(i, name);
        kept.consider(name, replay_name_score(name));
    }
    int stays = 0;
    for (int i = 0; i < 40; i++) {
        char name[replay_name_size];
        name_of(i, name);
        EXPECT_EQ(kept.keeps(name), i == 6 || (i >= 10 && i < 30)) << name;
        stays += kept.keeps(name);
    }
    EXPECT_EQ(stays, 21);
    EXPECT_EQ(kept.last_sequence, 30);
}

TEST_F(ReplayStretch, ARoundLongerThanAReplayHoldsGetsNoneAndOneLine)
{
    // A title left waiting: one frame more than a replay holds.
    InputFrame idle{};
    idle.pointer = ReplayVec2{640, 480};
    replay_record_begin(idle);
    for (long f = 0; f <= replay_max_frames; f++) replay_record_frame_done(idle);
    ::testing::internal::CaptureStderr();
    round_ends();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "vextorm: this round ran longer than a replay holds; it has none\n");
    EXPECT_FALSE(exists("replays"));
}
