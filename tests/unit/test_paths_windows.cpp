// Where the Windows game finds its pictures and sounds and keeps its record, and
// the paths Windows' ...W calls are given: drive letters, UNC shares, any alphabet,
// any length.
#include <gtest/gtest.h>

#include <cwchar>
#include <filesystem>
#include <string>

#include "fake_assets.h"
#include "platform/paths_windows.h"

namespace {

// The made-up file system: which directory holds gfx\ and sfx\, which holds the marker.
std::string data_here, marker_here;

// Matches whole strings, so the code under test has to join names with exactly one backslash; a
// forward slash or a doubled separator counts as not found.
bool fake_is_dir(const char *path)
{
    const std::string p = path;
    return p == data_here + "\\gfx" || p == data_here + "\\sfx";
}
// With marker_here empty this matches only \portable.txt, a path that no case's executable
// directory leads to, so empty means no marker.
bool fake_is_file(const char *path) { return std::string(path) == marker_here + "\\portable.txt"; }

struct PathCase {
    const char *name;
    // A null exe means its path is unknown; app_data may be null or empty, and both count as
    // missing.
    const char *exe, *app_data;
    const char *data_at, *marker_at;  // where the fake file system has the data and the marker
    bool found, portable;
    const char *data_dir, *prefix, *record_dir, *record;
};

void PrintTo(const PathCase &c, std::ostream *os) { *os << c.name; }

class WindowsPathsDecided : public ::testing::TestWithParam<PathCase> {};

TEST_P(WindowsPathsDecided, FromTheSurroundings)
{
    const PathCase &c = GetParam();
    // Both globals have to be set before the call, because the probes read them while the paths
    // are being decided.
    data_here = c.data_at;
    marker_here = c.marker_at;
    const WindowsPaths p = decide_windows_paths(WindowsSurroundings{c.exe, c.app_data, fake_is_dir, fake_is_file});
    EXPECT_EQ(p.data_found, c.found);
    EXPECT_EQ(p.portable, c.portable);
    EXPECT_STREQ(p.data_dir, c.data_dir);
    EXPECT_STREQ(p.asset_prefix, c.prefix);
    EXPECT_STREQ(p.record_dir, c.record_dir);
    EXPECT_STREQ(p.record, c.record);
}

const char *const zip = "D:\\Games\\vextorm-1.0.0-win64";
const char *const zip_exe = "D:\\Games\\vextorm-1.0.0-win64\\vextorm.exe";
const char *const installed = "C:\\Program Files\\Vextorm";
const char *const installed_exe = "C:\\Program Files\\Vextorm\\vextorm.exe";
// The two escaped bytes are the UTF-8 form of an accented e. They must reach the record path
// unchanged.
const char *const roaming = "C:\\Users\\Jos\xC3\xA9\\AppData\\Roaming";

// data_dir has no separator at its end except at a drive root, while the prefix always ends in one
// so that a file name can be appended. An empty record_dir beside a filled record means portable,
// with no directory to make; both empty means no record is kept. Missing data does not stop the
// record path from being worked out, but an unknown executable leaves everything empty, even with
// a roaming folder at hand.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowsPathsDecided,
    ::testing::Values(
        // The ZIP's tree carries the marker: the record stays beside the executable.
        PathCase{"portable", zip_exe, roaming, zip, zip, true, true, zip, "D:\\Games\\vextorm-1.0.0-win64\\", "",
                 "D:\\Games\\vextorm-1.0.0-win64\\user.dat"},
        PathCase{"portable_without_app_data", zip_exe, nullptr, zip, zip, true, true, zip,
                 "D:\\Games\\vextorm-1.0.0-win64\\", "", "D:\\Games\\vextorm-1.0.0-win64\\user.dat"},
        // The installer's tree has none: the record goes under the roaming folder.
        PathCase{"installed", installed_exe, roaming, installed, "", true, false, installed,
                 "C:\\Program Files\\Vextorm\\", "C:\\Users\\Jos\xC3\xA9\\AppData\\Roaming\\Vextorm",
                 "C:\\Users\\Jos\xC3\xA9\\AppData\\Roaming\\Vextorm\\user.dat"},
        PathCase{"installed_without_app_data", installed_exe, nullptr, installed, "", true, false, installed,
                 "C:\\Program Files\\Vextorm\\", "", ""},
        PathCase{"installed_empty_app_data", installed_exe, "", installed, "", true, false, installed,
                 "C:\\Program Files\\Vextorm\\", "", ""},
        PathCase{"unc_share", "\\\\server\\games\\Vextorm\\vextorm.exe", "\\\\server\\profiles\\p\\Roaming",
                 "\\\\server\\games\\Vextorm", "", true, false, "\\\\server\\games\\Vextorm",
                 "\\\\server\\games\\Vextorm\\", "\\\\server\\profiles\\p\\Roaming\\Vextorm",
                 "\\\\server\\profiles\\p\\Roaming\\Vextorm\\user.dat"},
        PathCase{"drive_root", "E:\\vextorm.exe", roaming, "", "", false, false, "E:\\", "E:\\",
                 "C:\\Users\\Jos\xC3\xA9\\AppData\\Roaming\\Vextorm",
                 "C:\\Users\\Jos\xC3\xA9\\AppData\\Roaming\\Vextorm\\user.dat"},
        PathCase{"no_data_beside_it", installed_exe, roaming, "C:\\elsewhere", "", false, false, installed,
                 "C:\\Program Files\\Vextorm\\", "C:\\Users\\Jos\xC3\xA9\\AppData\\Roaming\\Vextorm",
                 "C:\\Users\\Jos\xC3\xA9\\AppData\\Roaming\\Vextorm\\user.dat"},
        PathCase{"exe_unknown", nullptr, roaming, installed, installed, false, false, "", "", "", ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(WindowsPathsDecided, ARootDirectoryKeepsItsOneSeparator)
{
    // "E:\" + "gfx" must be E:\gfx, never E:\\gfx nor the current directory's E:gfx.
    data_here = "E:\\";
    marker_here = "";
    // This probe spells out the two full paths because fake_is_dir adds its own backslash and
    // would ask for a doubled one after E:\. A result of E:gfx or a doubled separator finds no
    // data here.
    const WindowsPaths p = decide_windows_paths(WindowsSurroundings{"E:\\vextorm.exe", nullptr, [](const char *d) {
        return std::string(d) == "E:\\gfx" || std::string(d) == "E:\\sfx"; }, fake_is_file});
    EXPECT_TRUE(p.data_found);
    EXPECT_STREQ(p.asset_prefix, "E:\\");
}

TEST(WidePath, IsUtf16WithBackslashesAndTheLongPrefixWhenNeeded)
{
    struct Case {
        const char *what;
        std::string utf8;
        std::wstring wide;  // empty: refused
    };
    // The tail is 301 characters, past the classic Windows limit of 260, while each part stays
    // below the 255 allowed for a single name. Only the length of the whole path calls for the
    // prefix.
    const std::string long_tail = std::string(150, 'a') + "\\" + std::string(150, 'b');
    const std::wstring wide_tail = std::wstring(150, L'a') + L"\\" + std::wstring(150, L'b');
    const std::vector<Case> cases = {
        {"relative, as the game names its assets", "gfx/ground.png", L"gfx\\ground.png"},
        {"a drive", "C:/Games/Vextorm/user.dat", L"C:\\Games\\Vextorm\\user.dat"},
        {"a UNC share", "\\\\server\\share\\user.dat", L"\\\\server\\share\\user.dat"},
        {"accents and CJK", "C:\\Jos\xC3\xA9\\\xE8\xA8\x98", L"C:\\Jos\u00E9\\\u8A18"},
        {"a long drive path", "C:\\" + long_tail, L"\\\\?\\C:\\" + wide_tail},
        {"a long UNC path", "\\\\server\\share\\" + long_tail, L"\\\\?\\UNC\\server\\share\\" + wide_tail},
        {"a long path with . and ..", "C:\\x\\..\\" + long_tail + "\\.", L"\\\\?\\C:\\" + wide_tail},
        {"bytes that are not UTF-8", "C:\\\xC3(", L""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        static wchar_t out[win_path_max];
        const bool ok = wide_path(c.utf8.c_str(), out, win_path_max);
        EXPECT_EQ(ok, !c.wide.empty());
        // The buffer is read only after success; after a refusal its content means nothing.
        if (ok) EXPECT_EQ(std::wstring(out), c.wide);
    }
    wchar_t small[8];
    // The path is 16 characters and needs 17 with its terminator. A buffer that is too small must
    // bring a refusal, not a shortened path.
    EXPECT_FALSE(wide_path("C:\\Games\\Vextorm", small, 8));
}

TEST(WidePath, RoundTripsThroughUtf8)
{
    char back[64];
    // The size is counted in bytes, not characters: these 9 wide characters become 12 bytes plus
    // the terminator, since the accented letter takes two and the last character three.
    ASSERT_TRUE(utf8_from_wide(L"C:\\Jos\u00E9\\\u8A18", back, sizeof back));
    EXPECT_STREQ(back, "C:\\Jos\xC3\xA9\\\xE8\xA8\x98");
    char tiny[4];
    // Eight characters and a terminator do not fit in 4 bytes, and the call has to say so.
    EXPECT_FALSE(utf8_from_wide(L"C:\\Games", tiny, sizeof tiny));
}

TEST(WindowsRecordDir, IsMadeWithItsParentsInAnyAlphabet)
{
    const std::string base = td::make_scratch_dir("vextorm_paths");
    // None of the three levels exists yet, and the last has a space and a character outside the
    // Latin alphabet.
    const std::string dir = base + "/AppData/Roaming/Vextorm \xE8\xA8\x98";
    ASSERT_TRUE(make_directories(dir.c_str()));
    // u8path reads the bytes as UTF-8. A plain path built from the same string would be read in
    // the system's code page on Windows and could look for another name.
    EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::u8path(dir)));
    EXPECT_TRUE(make_directories(dir.c_str()));  // already there is as good
    // A file in the way fails.
    const std::string file = base + "/file";
    { std::FILE *f = std::fopen(file.c_str(), "wb"); ASSERT_NE(f, nullptr); std::fclose(f); }
    // The file blocks the way as a parent, so no directory can be made below it.
    EXPECT_FALSE(make_directories((file + "/Vextorm").c_str()));
    EXPECT_FALSE(make_directories(""));
    td::remove_tree(base);
}

}  // namespace
