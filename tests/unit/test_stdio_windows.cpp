// The standard streams on Windows: a GUI program's missing handles filled with
// NUL, binary streams, and a stdout pipe whose reader stalls or goes away that
// never stalls or ends the game. Each test puts the handles back.
#include <gtest/gtest.h>

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/stdout_queue.h"
#include "platform/sys.h"

namespace {

void write_line(const char *text) { put_stdout_line(text, static_cast<int>(std::strlen(text))); }

class StdioGuardWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 3; i++) saved_[i] = GetStdHandle(ids_[i]);
    }
    void TearDown() override
    {
        for (int i = 0; i < 3; i++) SetStdHandle(ids_[i], saved_[i]);
        guard_standard_streams();
    }
    const DWORD ids_[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    HANDLE saved_[3];
};

}  // namespace

TEST_F(StdioGuardWindows, MissingHandlesBecomeNulAndScoreLinesGoNowhere)
{
    // A GUI program started from Explorer has no standard handles at all.
    for (DWORD id : ids_) SetStdHandle(id, nullptr);
    guard_standard_streams();
    for (DWORD id : ids_) {
        const HANDLE h = GetStdHandle(id);
        EXPECT_NE(h, nullptr);
        EXPECT_NE(h, INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetFileType(h), static_cast<DWORD>(FILE_TYPE_CHAR));  // NUL is a character device
    }
    write_line("1000\n");  // to NUL: nothing to see, nothing to fail
}

TEST_F(StdioGuardWindows, ScoreLinesAreWrittenInBinary)
{
    // In text mode every line ended in \r\n.
    const std::string name =
        (std::filesystem::temp_directory_path() / ("vextorm-stdout." + std::to_string(GetCurrentProcessId()))).string();
    const HANDLE file = CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    SetStdHandle(STD_OUTPUT_HANDLE, file);
    guard_standard_streams();
    write_line("1000\n");
    write_line("-1250\n");
    CloseHandle(file);
    std::FILE *f = std::fopen(name.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char buffer[64] = {};
    const size_t n = std::fread(buffer, 1, sizeof buffer, f);
    std::fclose(f);
    EXPECT_EQ(std::string(buffer, n), "1000\n-1250\n");
    // The C library's own streams too: stderr carries raylib's log and the game's lines.
    EXPECT_EQ(_setmode(_fileno(stderr), _O_BINARY), _O_BINARY);
    EXPECT_EQ(_setmode(_fileno(stdout), _O_BINARY), _O_BINARY);
    std::remove(name.c_str());
}

TEST_F(StdioGuardWindows, AReaderThatStopsReadingNeverStallsTheGameAndTheLostAreCounted)
{
    HANDLE read_end, write_end;
    ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 4096));
    SetStdHandle(STD_OUTPUT_HANDLE, write_end);
    guard_standard_streams();
    // The reader reads nothing: what the pipe has no room for waits in the queue,
    // then past it is lost, line by line. Twelve times what the queue holds; a
    // blocking write would hang here for ever.
    const int lines = 12 * 64 * 1024 / 6;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < lines; i++) write_line("-1250\n");
    for (int frame = 0; frame < 10; frame++) drain_stdout();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    ::testing::internal::CaptureStderr();
    finish_stdout();
    const std::string said = ::testing::internal::GetCapturedStderr();
    DWORD waiting = 0;
    ASSERT_TRUE(PeekNamedPipe(read_end, nullptr, 0, nullptr, &waiting, nullptr));
    EXPECT_EQ(waiting % 6, 0u);  // whole lines only
    // Every line either reached the pipe or is counted lost. (Wine says a pipe
    // never has room, so there every line is lost.)
    const int arrived = static_cast<int>(waiting / 6);
    EXPECT_EQ(said, "vextorm: " + std::to_string(lines - arrived) +
                        " score lines were lost: standard output was not read fast enough\n");
    CloseHandle(read_end);
    CloseHandle(write_end);
}

TEST_F(StdioGuardWindows, AReaderThatWentAwayEndsTheLinesNotTheGame)
{
    HANDLE read_end, write_end;
    ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 4096));
    CloseHandle(read_end);
    SetStdHandle(STD_OUTPUT_HANDLE, write_end);
    guard_standard_streams();
    write_line("1000\n");
    write_line("2000\n");
    CloseHandle(write_end);
    SUCCEED();  // still running
}
