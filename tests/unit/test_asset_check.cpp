// Pictures, the font and sounds are checked before raylib sees them; what fails
// leaves an empty picture, the default font or a silent slot, and one line on stderr.
#include <filesystem>

#include <cstring>
#include <string>

#include "fake_assets.h"
#include "platform/asset_check.h"
#include "record_dir.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Gives the checks and the loaders good files and files with a fault, and compares the reason they
// report with the expected wording. The grid and WAV checks take bytes in memory and return
// nullptr when they find nothing wrong. The loader tests go through real files in a fresh working
// directory, and also tell the raylib double what a good file decodes to, since it cannot decode
// bytes that were not registered with it. A failed load must leave one line on stderr and a
// fallback value, and must not stop the loads after it.
std::vector<Color> solid(int w, int h, Color c) { return std::vector<Color>(static_cast<size_t>(w) * h, c); }

}  // namespace

// ---------------------------------------------------------------- the font grid

struct GridCase {
    const char *what;
    // Both the number drawn into the grid and the number the check must report when it passes.
    int glyphs;
    void (*change)(std::vector<Color> &, int w, int h);
    const char *fault;  // nullptr: passes
};

TEST(FontGrid, RaylibsScanStaysInsideThePictureAndItsArrays)
{
    const std::vector<GridCase> cases = {
        {"the game's 95 glyphs", 95, nullptr, nullptr},
        {"256 glyphs, all raylib keeps", 256, nullptr, nullptr},
        // More than 256 boxes overran raylib's fixed arrays and smashed the stack.
        {"257 glyphs", 257, nullptr, "it holds more than 256 glyphs"},
        {"94 glyphs", 94, nullptr, "it holds fewer than the 95 glyphs of printable ASCII"},
        {"all key colour", 0, nullptr, "it holds no glyph"},
        {"no border on the left", 95,
         [](std::vector<Color> &p, int w, int h) {
             for (int y = 0; y < h; y++) p[static_cast<size_t>(y) * w] = WHITE;
         },
         "it has no border of key colour"},
        {"no border on top", 95, [](std::vector<Color> &p, int w, int) { for (int x = 0; x < w; x++) p[x] = WHITE; },
         "it has no border of key colour"},
        {"the first glyph's column runs to the bottom", 95,
         [](std::vector<Color> &p, int w, int h) {
             // Starts at row 1 and column 1, so the border stays whole and the first glyph has no
             // key colour under it to end its height.
             for (int y = 1; y < h; y++) p[static_cast<size_t>(y) * w + 1] = WHITE;
         },
         "its first glyph runs off the bottom"},
        // Its width scan then goes on into the next row, which starts with ink too.
        {"a glyph row runs into the right edge", 95,
         [](std::vector<Color> &p, int w, int) {
             for (int x = 1; x < w; x++) p[static_cast<size_t>(w) + x] = WHITE;
             // The first pixel of row 2, which directly follows row 1 in memory; left as key
             // colour it would end the scan there.
             p[static_cast<size_t>(2 * w)] = WHITE;
         },
         "a glyph runs past the right edge"},
        {"a key colour off by one in alpha", 95,
         [](std::vector<Color> &p, int, int) {
             // The key colour includes its alpha, so at 254 no pixel counts as key colour any
             // more.
             for (Color &c : p)
                 if (c.r == 255 && c.g == 0 && c.b == 255) c.a = 254;
         },
         "it has no border of key colour"},
    };
    for (const GridCase &c : cases) {
        SCOPED_TRACE(c.what);
        int w = 0, h = 0;
        std::vector<Color> grid = td::font_grid(c.glyphs, 16, 2, 3, &w, &h);
        if (c.change) c.change(grid, w, h);
        // A value no count can have, so a passing check that does not report its count is noticed.
        int glyphs = -1;
        const char *fault = check_font_grid(grid.data(), w, h, &glyphs);
        if (c.fault == nullptr) {
            EXPECT_EQ(fault, nullptr);
            EXPECT_EQ(glyphs, c.glyphs);
        } else {
            ASSERT_NE(fault, nullptr);
            EXPECT_STREQ(fault, c.fault);
        }
    }
}

TEST(FontGrid, PicturesTooSmallForAnyGridFail)
{
    // A 1 x 1 picture made raylib read past the image.
    for (Color c : {MAGENTA, WHITE}) {
        int glyphs = -1;
        EXPECT_NE(check_font_grid(&c, 1, 1, &glyphs), nullptr);
    }
    // A glyph in the last row of a picture that is key colour above it: the scan
    // reads the pixel after the picture's end.
    std::vector<Color> p = solid(3, 3, MAGENTA);
    // Index 8 is row 2, column 2: the last of the nine pixels.
    p[8] = WHITE;
    int glyphs = -1;
    EXPECT_NE(check_font_grid(p.data(), 3, 3, &glyphs), nullptr);
    // A row of key colour whose next row starts with a glyph pixel: raylib would take
    // the picture's whole width as the spacing.
    p = solid(4, 3, MAGENTA);
    p[4] = WHITE;
    EXPECT_STREQ(check_font_grid(p.data(), 4, 3, &glyphs), "it has no border of key colour");
    // A picture of no size comes with no pixel pointer, so the size has to be looked at before any
    // pixel.
    EXPECT_STREQ(check_font_grid(nullptr, 0, 0, &glyphs), "it has no pixels");
}

// ---------------------------------------------------------------- WAV

namespace {

// Overwrites four bytes in place, lowest first, and adds none, so at + 4 must not pass the end of
// b. 36 becomes 24 00 00 00 in hex, and 0xFFFFFFF0 becomes F0 FF FF FF.
void set_le32(Bytes &b, size_t at, unsigned int v)
{
    for (int i = 0; i < 4; i++) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}
void set_le16(Bytes &b, size_t at, unsigned int v)
{
    b[at] = static_cast<unsigned char>(v);
    b[at + 1] = static_cast<unsigned char>(v >> 8);
}

// A chunk appended, and the RIFF size made to cover it.
Bytes with_chunk(Bytes wav, const char *id, const Bytes &body)
{
    wav.insert(wav.end(), id, id + 4);
    // The size field counts the body alone, neither the eight-byte chunk header nor the padding
    // below.
    for (int i = 0; i < 4; i++) wav.push_back(static_cast<unsigned char>(body.size() >> (8 * i)));
    wav.insert(wav.end(), body.begin(), body.end());
    // RIFF chunks start on even offsets, so a body of 5 bytes keeps the size 5 and gets one zero
    // after it.
    if (body.size() % 2) wav.push_back(0);
    // The RIFF size leaves out the file's first 8 bytes. Ten 16-bit mono frames make a file of 64
    // bytes; the LIST chunk with its 5-byte body adds 14, and 78 - 8 = 70 is stored.
    set_le32(wav, 4, static_cast<unsigned int>(wav.size() - 8));
    return wav;
}

}  // namespace

TEST(WavCheck, PlainPcmPassesWithItsShape)
{
    for (int channels : {1, 2}) {
        const Bytes wav = td::wav_file(channels, 22050, 100);
        WavShape shape = {0, 0, 0, 0};
        EXPECT_EQ(check_wav(wav.data(), wav.size(), &shape), nullptr);
        EXPECT_EQ(shape.channels, channels);
        EXPECT_EQ(shape.sample_rate, 22050);
        EXPECT_EQ(shape.bits, 16);
        EXPECT_EQ(shape.frames, 100);
    }
    // Chunks the game does not read, before and after the samples, are stepped over.
    const Bytes listed = with_chunk(td::wav_file(1, 8000, 10), "LIST", {'I', 'N', 'F', 'O', 'x'});
    EXPECT_EQ(check_wav(listed.data(), listed.size(), nullptr), nullptr);
}

TEST(WavCheck, EveryFaultIsRefusedWithItsReason)
{
    const Bytes good = td::wav_file(1, 22050, 100);  // fmt at 12, data header at 36, samples at 44
    // Works on a copy of the good file, so each fault starts from the same bytes and the changes
    // do not add up.
    auto changed = [&](void (*change)(Bytes &)) {
        Bytes b = good;
        change(b);
        return b;
    };
    // 31 s of 8-bit mono at 8 kHz, all there.
    Bytes long_sound = changed([](Bytes &b) {
        // Channels, rate, byte rate, block size and bits have to agree, here 8000 x 1 x 1 = 8000
        // bytes a second, or the file would have a second fault besides its length.
        set_le16(b, 22, 1);
        set_le32(b, 24, 8000);
        set_le32(b, 28, 8000);
        set_le16(b, 32, 1);
        set_le16(b, 34, 8);
    });
    // Cut to the header first: resize fills only the bytes it adds, so the old 16-bit samples
    // would otherwise stay at the front. 0x80 is the middle value, silence, of unsigned 8-bit
    // samples.
    long_sound.resize(44);
    long_sound.resize(44 + 31 * 8000, 0x80);
    // 248000 bytes at 8000 a second are 31 s, one over the limit; the RIFF size then becomes
    // 248036.
    set_le32(long_sound, 40, 31 * 8000);
    set_le32(long_sound, 4, static_cast<unsigned int>(long_sound.size() - 8));
    struct Case {
        const char *what;
        Bytes file;
        const char *fault;
    };
    // Offsets into the header: 20 is the format tag, 22 the channels, 24 the rate, 28 the byte
    // rate, 32 the block size, 34 the bits and 40 the data size. Some rows break two rules, so the
    // order of the checks counts: a rate of 4000 also contradicts the byte rate, yet is reported
    // as a format the game does not play.
    const std::vector<Case> cases = {
        // Made LoadSound take 4.5 GB and 18 s, then crash in the channel converter.
        {"a data size of 0x7fffffff", changed([](Bytes &b) { set_le32(b, 40, 0x7FFFFFFF); }),
         "a chunk runs past the end of the file"},
        // Still reported 141 120 samples, so uninitialised memory could be played.
        {"cut to its 44-byte header", changed([](Bytes &b) { b.resize(44); }), "its RIFF size does not fit the file"},
        {"cut to its 44-byte header, RIFF size mended",
         changed([](Bytes &b) {
             b.resize(44);
             // 44 - 8 = 36 makes the RIFF size fit again, so the fault found is the data chunk's,
             // which still promises 200 bytes.
             set_le32(b, 4, 36);
         }),
         "a chunk runs past the end of the file"},
        {"not RIFF", changed([](Bytes &b) { b[0] = 'X'; }), "not a RIFF/WAVE sound"},
        {"RIFF but not WAVE", changed([](Bytes &b) { b[8] = 'X'; }), "not a RIFF/WAVE sound"},
        {"empty", {}, "not a RIFF/WAVE sound"},
        {"a RIFF size past the end", changed([](Bytes &b) { set_le32(b, 4, 0xFFFFFFF0u); }),
         "its RIFF size does not fit the file"},
        {"float samples", changed([](Bytes &b) { set_le16(b, 20, 3); }), "not plain PCM"},
        {"extensible format", changed([](Bytes &b) { set_le16(b, 20, 0xFFFE); }), "not plain PCM"},
        {"three channels", changed([](Bytes &b) { set_le16(b, 22, 3); }), "its format is not one the game plays"},
        {"no channel", changed([](Bytes &b) { set_le16(b, 22, 0); }), "its format is not one the game plays"},
        {"24 bits", changed([](Bytes &b) { set_le16(b, 34, 24); }), "its format is not one the game plays"},
        {"4 kHz", changed([](Bytes &b) { set_le32(b, 24, 4000); }), "its format is not one the game plays"},
        {"a rate of 2^31", changed([](Bytes &b) { set_le32(b, 24, 0x80000000u); }), "its format is not one the game plays"},
        {"a block size that contradicts the format", changed([](Bytes &b) { set_le16(b, 32, 4); }),
         "its format chunk contradicts itself"},
        {"a byte rate that contradicts the format", changed([](Bytes &b) { set_le32(b, 28, 1); }),
         "its format chunk contradicts itself"},
        {"a format chunk of 14 bytes", changed([](Bytes &b) { set_le32(b, 16, 14); }), "its format chunk is damaged"},
        {"half a frame of samples", changed([](Bytes &b) { set_le32(b, 40, 199); }), "its samples are not whole frames"},
        {"no samples at all",
         changed([](Bytes &b) {
             // Data size, file length and RIFF size all agree here, so what is refused is the
             // empty run itself.
             set_le32(b, 40, 0);
             b.resize(44);
             set_le32(b, 4, 36);
         }),
         "its samples are not whole frames"},
        {"no format chunk", changed([](Bytes &b) { std::memcpy(&b[12], "junk", 4); }), "its samples come before their format"},
        {"no data chunk", changed([](Bytes &b) { std::memcpy(&b[36], "junk", 4); }), "it has no samples"},
        {"two runs of samples", with_chunk(good, "data", {0, 0}), "it holds two runs of samples"},
        {"a second format", with_chunk(good, "fmt ", Bytes(good.begin() + 20, good.begin() + 36)),
         "its format is out of place"},
        {"a fact chunk of 2 bytes", with_chunk(good, "fact", {0, 0}), "its fact chunk is damaged"},
        {"a sampler chunk promising loops it lacks",
         with_chunk(good, "smpl", [] {
             Bytes b(36, 0);
             // Byte 28 of a sampler chunk begins its loop count: five loops are promised, and the
             // 36-byte body ends before the first.
             b[28] = 5;
             return b;
         }()),
         "its sampler chunk is damaged"},
        {"longer than thirty seconds", long_sound, "longer than thirty seconds"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const char *fault = check_wav(c.file.data(), c.file.size(), nullptr);
        ASSERT_NE(fault, nullptr);
        EXPECT_STREQ(fault, c.fault);
    }
}

// ---------------------------------------------------------------- the loaders

namespace {

// Puts the loaders' files in the test's own working directory, so the names in the messages are
// short relative paths, and gathers what a load prints.
class AssetLoading : public RecordDirTest {
protected:
    static void write(const char *name, const Bytes &bytes) { put_file(name, bytes); }

    // The lines the loader wrote on stderr.
    template <typename F>
    static std::vector<std::string> stderr_lines(F load)
    {
        ::testing::internal::CaptureStderr();
        load();
        const std::string out = ::testing::internal::GetCapturedStderr();
        std::vector<std::string> lines;
        size_t at = 0;
        for (size_t nl; (nl = out.find('\n', at)) != std::string::npos; at = nl + 1) lines.push_back(out.substr(at, nl - at));
        return lines;
    }
};

}  // namespace

TEST_F(AssetLoading, APictureThatFailsGivesAnEmptyTextureAndOneLine)
{
    const Bytes good = td::png_file(1, 1, {WHITE});
    // Registers the bytes with the double, along with the picture they hold; the loader then meets
    // the same bytes in the file written next.
    td::image_bytes("good.png", good, 1, 1, {WHITE});
    write("good.png", good);
    write("gif.png", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, ';'});
    write("empty.png", {});
    ASSERT_TRUE(std::filesystem::create_directory("dir.png"));
    // A valid picture raylib (here, the double) cannot decode.
    write("undecoded.png", td::png_file(2, 1, {WHITE, WHITE}));
    write("huge.png", {});
    // One byte over 16 MiB, made by stretching an empty file. It holds no picture at all, so the
    // size has to be judged before the contents.
    std::filesystem::resize_file("huge.png", (16 << 20) + 1);
    struct Case {
        const char *file;
        const char *line;  // nullptr: loads
    };
    const std::vector<Case> cases = {
        {"good.png", nullptr},
        {"missing.png", "vextorm: missing.png: missing"},
        {"gif.png", "vextorm: gif.png: not a PNG picture"},
        {"empty.png", "vextorm: empty.png: empty"},
        {"dir.png", "vextorm: dir.png: not a regular file"},
        {"huge.png", "vextorm: huge.png: larger than 16 MiB"},
        {"undecoded.png", "vextorm: undecoded.png: raylib could not decode it"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        Texture2D t{};
        const std::vector<std::string> lines = stderr_lines([&] { t = load_checked_texture(c.file); });
        if (c.line == nullptr) {
            EXPECT_NE(t.id, 0u);
            EXPECT_TRUE(lines.empty());
        } else {
            EXPECT_EQ(t.id, 0u);
            EXPECT_EQ(lines, std::vector<std::string>{c.line});
        }
    }
}

TEST_F(AssetLoading, AFontThatFailsFallsBackToTheDefaultFontWithOneLine)
{
    // Glyphs of 3 x 4, so these bytes are not the fake directory's font.
    int w = 0, h = 0;
    const std::vector<Color> grid = td::font_grid(95, 16, 3, 4, &w, &h);
    // Encoded before the next grid is made, because that call overwrites w and h.
    const Bytes good = td::png_file(w, h, grid);
    td::image_bytes("font.png", good, w, h, grid);
    write("font.png", good);
    const std::vector<Color> too_many = td::font_grid(300, 16, 2, 3, &w, &h);
    const Bytes crowded = td::png_file(w, h, too_many);
    td::image_bytes("crowded.png", crowded, w, h, too_many);
    write("crowded.png", crowded);
    const Bytes dot = td::png_file(1, 1, {MAGENTA});
    td::image_bytes("dot.png", dot, 1, 1, {MAGENTA});
    write("dot.png", dot);

    Font f{};
    EXPECT_TRUE(stderr_lines([&] { f = load_checked_font("font.png"); }).empty());
    EXPECT_NE(f.texture.id, 0u);
    EXPECT_EQ(f.charsCount, 95);
    struct Case {
        const char *file;
        const char *line;
    };
    for (const Case &c : std::vector<Case>{
             {"crowded.png", "vextorm: crowded.png: it holds more than 256 glyphs; the default font is used"},
             {"dot.png", "vextorm: dot.png: it holds no glyph; the default font is used"},
             {"gone.png", "vextorm: gone.png: missing; the default font is used"}}) {
        SCOPED_TRACE(c.file);
        // In the first case f still holds the good font, so the default font must really replace
        // it.
        EXPECT_EQ(stderr_lines([&] { f = load_checked_font(c.file); }), std::vector<std::string>{c.line});
        EXPECT_EQ(f.texture.id, GetFontDefault().texture.id);
        EXPECT_EQ(f.baseSize, GetFontDefault().baseSize);
    }
}

TEST_F(AssetLoading, ASoundThatFailsStaysSilentWithOneLineAndTheRestLoad)
{
    // At a rate of its own, so these bytes are none of the fake directory's.
    const Bytes good = td::wav_file(1, 11025, 7);
    td::wave_bytes("sfx/001.wav", good, 1, 11025, 7);
    // Opening a file creates no directories, so this comes before the first write into sfx.
    ASSERT_TRUE(std::filesystem::create_directory("sfx"));
    write("sfx/001.wav", good);
    Bytes header_only = good;
    header_only.resize(44);
    write("sfx/002.wav", header_only);
    // The double reads it as another length than its header says.
    const Bytes other = td::wav_file(1, 11025, 9);
    // The file says 9 frames and the double is told to decode 8, so it passes the WAV check and
    // fails the comparison after decoding.
    td::wave_bytes("sfx/003.wav", other, 1, 11025, 8);
    write("sfx/003.wav", other);

    Sound s{};
    EXPECT_TRUE(stderr_lines([&] { s = load_checked_sound("sfx/001.wav"); }).empty());
    EXPECT_NE(s.stream.buffer, nullptr);
    EXPECT_EQ(stderr_lines([&] { s = load_checked_sound("sfx/002.wav"); }),
              std::vector<std::string>{
                  "vextorm: sfx/002.wav: its RIFF size does not fit the file; its sound stays silent"});
    EXPECT_EQ(s.stream.buffer, nullptr);
    EXPECT_EQ(stderr_lines([&] { s = load_checked_sound("sfx/003.wav"); }),
              std::vector<std::string>{
                  "vextorm: sfx/003.wav: raylib read another length or format from it; its sound stays silent"});
    EXPECT_EQ(s.stream.buffer, nullptr);
}

TEST_F(AssetLoading, ThePicturesTogetherDecodeToNoMoreThan64MiB)
{
    // Seventeen valid pictures of 1 M pixels each: sixteen take the 64 MiB, the
    // seventeenth is refused with one line. Before, nothing bounded the sum.
    const std::vector<Color> pixels = solid(1024, 1024, WHITE);
    const Bytes big = td::png_file(1024, 1024, pixels);
    td::image_bytes("big.png", big, 1024, 1024, pixels);
    write("big.png", big);
    // Starts the running sum afresh, so pictures loaded earlier do not count.
    start_picture_budget();
    for (int i = 0; i < 16; i++) {
        SCOPED_TRACE(i);
        Texture2D t{};
        EXPECT_TRUE(stderr_lines([&] { t = load_checked_texture("big.png"); }).empty());
        EXPECT_NE(t.id, 0u);
    }
    Texture2D t{};
    EXPECT_EQ(stderr_lines([&] { t = load_checked_texture("big.png"); }),
              std::vector<std::string>{"vextorm: big.png: the pictures together would take more than 64 MiB"});
    EXPECT_EQ(t.id, 0u);
    // The same picture loads after a new start, which shows that the sum was refused and not the
    // picture.
    start_picture_budget();
    EXPECT_TRUE(stderr_lines([&] { t = load_checked_texture("big.png"); }).empty());
    EXPECT_NE(t.id, 0u);
}

TEST_F(AssetLoading, TheGameStartsWithEveryAssetDamagedAndLoadsTheRest)
{
    // The fake directory's files, all but the font and slot 5, copied here; those two damaged.
    for (const char *sub : {"gfx", "sfx"})
        std::filesystem::copy(std::string(td::fake_asset_dir()) + "/" + sub, sub);
    // Replaces the copied font with one pixel of key colour, a readable picture with no glyph in
    // it.
    write("gfx/16x_bubble.png", td::png_file(1, 1, {MAGENTA}));
    Bytes wav = td::wav_file(1, 22050, 5);
    set_le32(wav, 40, 0x7FFFFFFF);
    write("sfx/005.wav", wav);
    // raylib needs its window before textures and its audio device before sounds.
    ASSERT_TRUE(open_devices());
    // Empties the records so that td::loaded counts only what load_assets loads.
    td::clear_records();
    const std::vector<std::string> lines = stderr_lines(load_assets);
    EXPECT_EQ(lines.size(), 2u);
    EXPECT_EQ(font1.texture.id, GetFontDefault().texture.id);
    EXPECT_EQ(sfx[5].stream.buffer, nullptr);
    // The slots on both sides still load, so one damaged sound neither stops the others nor shifts
    // them.
    EXPECT_NE(sfx[4].stream.buffer, nullptr);
    EXPECT_NE(sfx[6].stream.buffer, nullptr);
    EXPECT_EQ(td::loaded.size(), 15u + 12u);  // every other picture and sound
}
