// The end of a round driven through whole frames: the summary wait, the strict
// record comparison, the initials entry and the file it leaves.
#include "record_dir.h"

#include <cstring>
#include <string>

namespace {

using Bytes = std::vector<unsigned char>;

// Starts each test at the moment a round has ended. Tests script keys by frame number, run
// end_game() to its finish, then read back what was drawn, played and saved.
class RoundEndTest : public RecordDirTest {
protected:
    void SetUp() override
    {
        RecordDirTest::SetUp();
        game_mode = 2;
        game_over = 1;   // the clock has just run out
        // summary_frames() knows the summary by this texture's id, so it must be loaded before
        // end_game() draws.
        gameover = LoadTexture("gfx/game_over.png");
    }

    // Down for a single frame: hold_key takes the first and the last frame, both included.
    static void press(int key, int frame) { td::hold_key(key, frame, frame); }

    // Frames on which the initials screen was drawn.
    static std::vector<int> initials_frames()
    {
        // One entry for each matching draw, not each frame, so comparing with range() also shows
        // that the text was drawn just once a frame.
        std::vector<int> out;
        for (const td::DrawCall &d : td::draws)
            if (d.kind == td::D_TEXT_EX && d.text == "ENTER INITIALS TO CONTINUE") out.push_back(d.frame);
        return out;
    }

    static std::vector<int> range(int first, int last)
    {
        std::vector<int> out;
        for (int f = first; f <= last; f++) out.push_back(f);
        return out;
    }

    // Frames on which the summary was drawn (it is zooming in all these tests).
    static std::vector<int> summary_frames()
    {
        std::vector<int> out;
        for (const td::DrawCall &d : td::draws)
            if (d.kind == td::D_TEXTURE_PRO && d.texture == gameover.id) out.push_back(d.frame);
        return out;
    }
};

// The record's bytes for initials ABC and a score.
Bytes abc_record(int value)
{
    // Highest byte first after the letters: 1000 becomes 00 00 03 E8. The cast makes the shifts
    // work on an unsigned value.
    const unsigned int v = static_cast<unsigned int>(value);
    return {'A', 'B', 'C', static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
            static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
}

}  // namespace

TEST_F(RoundEndTest, EqualScoreShowsTheSummaryOnly)
{
    // Equal to the record that stands after a reset; the next test shows 667 to be the least that
    // beats it.
    score = 666;
    td::hold_key(KEY_SPACE, 3, 5);
    end_game();
    // Frames 0..2 wait for Space, 3..5 for its release.
    EXPECT_EQ(td::frame(), 6);
    EXPECT_EQ(game_over, 1);
    EXPECT_EQ(summary_frames(), range(0, 5));
    EXPECT_TRUE(initials_frames().empty());
    EXPECT_FALSE(exists("user.dat"));
    EXPECT_FALSE(exists("user.dat.tmp"));
}

TEST_F(RoundEndTest, PendingPointsCountBeforeTheComparison)
{
    struct Case {
        int score, diff, settled;
        bool record;
    };
    // Settled is the sum held within 0 to 99999999: 99999990 + 100 stops at the top, and 50 - 100
    // at 0.
    const std::vector<Case> cases = {
        {600, 66, 666, false},
        {600, 67, 667, true},
        {99999990, 100, 99999999, true},
        {50, -100, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.score) + " + " + std::to_string(c.diff));
        reset_game();
        // Without this the last case, which expects no file, would find the one saved by the case
        // before it.
        std::remove("user.dat");
        game_mode = 2;
        game_over = 1;
        score = c.score;
        score_diff = c.diff;
        score_shake = 9;
        press(KEY_SPACE, 1);
        press(KEY_A, 2);
        press(KEY_B, 3);
        press(KEY_C, 4);
        end_game();
        EXPECT_EQ(score, c.settled);
        EXPECT_EQ(score_shake, 0);
        // The pending points are added to the score but not cleared.
        EXPECT_EQ(score_diff, c.diff);
        EXPECT_EQ(file_bytes("user.dat"), c.record ? abc_record(c.settled) : Bytes{});
        // With a record, the C on frame 4 starts 120 frames of pause (4..123) and one more closes
        // the pass: 125. Without one, frame 0 waits for Space and frame 1 for its release, and the
        // letters are never read.
        EXPECT_EQ(td::frame(), c.record ? 125 : 2);
    }
}

TEST_F(RoundEndTest, SpaceHeldAtTheEndPassesTheSummaryAfterOneFrame)
{
    score = 1000;
    td::hold_key(KEY_SPACE, 0, 3);
    press(KEY_Z, 2);   // while Space is still down: not taken
    press(KEY_A, 4);
    press(KEY_B, 6);
    press(KEY_C, 8);
    end_game();
    // The summary is drawn once before a held Space is heeded. The initials screen follows on
    // frame 1, though Space is still down until frame 3.
    EXPECT_EQ(summary_frames(), std::vector<int>{0});
    const std::vector<int> shown = initials_frames();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), 1);
    EXPECT_EQ(file_bytes("user.dat"), abc_record(1000));
}

TEST_F(RoundEndTest, ThreeLettersInThreeFramesThenTwoSecondsThenTheFile)
{
    score = 1000;
    press(KEY_SPACE, 1);
    // Joins the press on frame 1, so Space is down from 1 to 3 and the first letter comes on the
    // first frame it is up.
    td::hold_key(KEY_SPACE, 2, 3);
    press(KEY_A, 4);
    press(KEY_B, 5);
    press(KEY_C, 6);
    end_game();

    ASSERT_EQ(td::sounds.size(), 3u);
    // The first two letters share a sound; the one that fills the last place has its own.
    EXPECT_EQ(td::sound_slots(), (std::vector<int>{12, 12, 13}));
    EXPECT_EQ(td::sounds[0].frame, 4);
    EXPECT_EQ(td::sounds[1].frame, 5);
    EXPECT_EQ(td::sounds[2].frame, 6);
    // 120 frames of pause after the C (6..125), and the one closing its pass.
    EXPECT_EQ(td::frame(), 127);
    EXPECT_EQ(initials_frames(), range(1, 126));
    EXPECT_EQ(game_over, 2);
    // One past the last place, which is how a finished entry stands.
    EXPECT_EQ(hi_score.pos, 3);
    EXPECT_EQ(file_bytes("user.dat"), abc_record(1000));
}

TEST_F(RoundEndTest, ArrowsMoveTheCursorWithinThePlaces)
{
    struct Case {
        const char *what;
        std::vector<int> keys;   // one a frame, every other frame
        Bytes initials;
    };
    // A place passed over stays a zero byte. The cursor stops at both ends: three rights leave it
    // on the last place, so one left reaches the middle and X and Y fill the last two. Going back
    // lets a new letter replace the 7.
    const std::vector<Case> cases = {
        {"right, right, Z", {KEY_RIGHT, KEY_RIGHT, KEY_Z}, {0x00, 0x00, 0x5A}},
        {"left at the first place", {KEY_LEFT, KEY_RIGHT, KEY_X, KEY_Y}, {0x00, 'X', 'Y'}},
        {"right at the last place", {KEY_RIGHT, KEY_RIGHT, KEY_RIGHT, KEY_LEFT, KEY_X, KEY_Y}, {0x00, 'X', 'Y'}},
        {"back over a letter", {KEY_SEVEN, KEY_LEFT, KEY_NINE, KEY_ZERO, KEY_ONE}, {'9', '0', '1'}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        reset_game();
        std::remove("user.dat");
        game_mode = 2;
        game_over = 1;
        score = 4321;
        press(KEY_SPACE, 1);
        // Frames 2, 4, 6 and so on. The empty frame between lets a key come up, so that right
        // twice counts as two presses.
        for (size_t i = 0; i < c.keys.size(); i++) press(c.keys[i], 2 + 2 * static_cast<int>(i));
        end_game();
        const Bytes file = file_bytes("user.dat");
        ASSERT_EQ(file.size(), 7u);
        EXPECT_EQ(Bytes(file.begin(), file.begin() + 3), c.initials);
        // 4321 is 0x10E1.
        EXPECT_EQ(Bytes(file.begin() + 3, file.end()), (Bytes{0x00, 0x00, 0x10, 0xE1}));
    }
}

TEST_F(RoundEndTest, OneLetterAFrameFirstInOrder)
{
    struct Case {
        std::vector<int> keys;
        int taken;
    };
    // Letters go before digits and each group runs upwards, whatever order the keys were set in.
    // Keys that are no initial give 0.
    const std::vector<Case> cases = {
        {{}, 0},
        {{KEY_B, KEY_A}, 'A'},
        {{KEY_ZERO, KEY_Z}, 'Z'},
        {{KEY_NINE, KEY_FIVE}, '5'},
        {{KEY_SPACE, KEY_RIGHT, KEY_LEFT}, 0},
    };
    for (const Case &c : cases) {
        td::reset();
        for (int key : c.keys) td::set_key(key, true);
        EXPECT_EQ(get_initial(), c.taken) << c.keys.size() << " keys";
        // Held into the next frame is no new press.
        EndDrawing();
        EXPECT_EQ(get_initial(), 0);
    }
}

TEST_F(RoundEndTest, ClosingTheWindowDuringEntrySavesNothing)
{
    score = 1000;
    put_file("user.dat", abc_record(500));
    press(KEY_SPACE, 1);
    press(KEY_X, 2);
    press(KEY_Y, 3);
    press(KEY_Z, 4);
    // The Z on frame 4 starts a pause that lasts to frame 123, and the file is written only after
    // it.
    td::close_at(50);   // inside the pause after the third letter
    // The exit happens in a child process, which shares the working directory, so the check below
    // sees whatever the child left on disk.
    EXPECT_EXIT(end_game(), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(file_bytes("user.dat"), abc_record(500));
}
