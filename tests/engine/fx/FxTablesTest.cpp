/*
 * One set of 800 by 600 tables is computed for the whole suite and serves as the reference for
 * sampled values and for tables read from a cr.dat file. Build takes its values from that file if
 * it is acceptable and otherwise computes them; IsFromFile tells which happened. tools::WriteCrDat
 * produces a good file in a directory of the running test, and the tests then read it back, mark
 * it or damage it at offsets worked out from its layout. That layout is dither and ramp as bytes,
 * six 16-bit screen tables, then the Q10 sine and cosine.
 */
#include "engine/fx/CFxTables.h"

#include "engine/util/CLogFile.h"
#include "tools/fx/CrDatWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The sampled values and file offsets below hold for this size; a pixel's entry is at y * W + x.
constexpr int W = 800;
constexpr int H = 600;

std::vector<std::uint8_t> ReadAll(const fs::path& p)
{
    // A file that cannot be opened yields an empty vector, not an error.
    std::ifstream in(p, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& p, const std::vector<std::uint8_t>& bytes)
{
    // Truncating matters when a damaged file replaces a longer one: old bytes at the end would
    // change the size under test.
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Every table of a and b, entry by entry.
void ExpectSameTables(const CFxTables& a, const CFxTables& b, const std::string& what)
{
    // Sizes come first because the pixel count of a is used to index b. A failed ASSERT leaves
    // this function, while the calling test goes on.
    ASSERT_EQ(a.GetWidth(), b.GetWidth()) << what;
    ASSERT_EQ(a.GetHeight(), b.GetHeight()) << what;
    const std::size_t pixels = std::size_t(a.GetWidth()) * a.GetHeight();
    auto same = [&](const auto* x, const auto* y, std::size_t n, const char* name) {
        ASSERT_NE(x, nullptr) << what << " " << name;
        ASSERT_NE(y, nullptr) << what << " " << name;
        EXPECT_TRUE(std::equal(x, x + n, y)) << what << ": " << name << " differs";
    };
    same(a.GetAngleTable(), b.GetAngleTable(), pixels, "angle");
    same(a.GetCentreDistance(), b.GetCentreDistance(), pixels, "centre distance");
    same(a.GetTopAngleTable(), b.GetTopAngleTable(), pixels, "top angle");
    same(a.GetTopDistance(), b.GetTopDistance(), pixels, "top distance");
    same(a.GetIrisTable(), b.GetIrisTable(), pixels, "iris");
    same(a.GetIrisDistance(), b.GetIrisDistance(), pixels, "iris distance");
    // The table sizes from here on are fixed, except for the dither, which covers the screen. The
    // float sine has 4096 + 1024 entries, so a cosine can be read 1024 entries further on without
    // wrapping.
    same(a.GetSinQ10(), b.GetSinQ10(), 1024, "sine Q10");
    same(a.GetCosQ10(), b.GetCosQ10(), 1024, "cosine Q10");
    same(a.GetRampTable(), b.GetRampTable(), 1024 * 1024, "ramp");
    same(a.GetDitherTile(), b.GetDitherTile(), pixels, "dither");
    same(a.GetSineTable(), b.GetSineTable(), 5120, "float sine");
}

class FxTablesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        computed = new CFxTables;
        // The path does not exist, so the reference is computed and owes nothing to a file. Tests
        // share the object and must not change it.
        computed->Build(W, H, "/nonexistent/cr.dat");
    }
    static void TearDownTestSuite()
    {
        delete computed;
        computed = nullptr;
    }
    void SetUp() override
    {
        // The process id and test name keep parallel runs apart; a directory left by an earlier
        // process with the same id is removed first.
        dir = fs::temp_directory_path() /
              ("moriha2_fx_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        crDat = (dir / "cr.dat").string();
    }
    void TearDown() override { fs::remove_all(dir); }

    static CFxTables* computed;
    fs::path dir;
    std::string crDat;
};

CFxTables* FxTablesTest::computed = nullptr;

TEST_F(FxTablesTest, NullUntilBuiltAndAfterFree)
{
    CFxTables t;
    EXPECT_EQ(t.GetAngleTable(), nullptr);
    EXPECT_EQ(t.GetSineTable(), nullptr);
    // Alloc returns 0 for success and 1 for a refused size, and a refusal leaves the tables null.
    EXPECT_EQ(t.Alloc(16, 8), 0);
    EXPECT_NE(t.GetRampTable(), nullptr);
    EXPECT_EQ(t.Free(), 0);
    EXPECT_EQ(t.GetRampTable(), nullptr);
    EXPECT_EQ(t.GetDitherTile(), nullptr);
    EXPECT_EQ(t.Alloc(0, 600), 1);
    EXPECT_EQ(t.Alloc(800, -1), 1);
    EXPECT_EQ(t.GetIrisTable(), nullptr);
}

TEST_F(FxTablesTest, GoldenValues)
{
    const CFxTables& t = *computed;
    EXPECT_EQ(t.IsFromFile(), 0);
    auto at = [](const std::int16_t* table, int x, int y) { return table[y * W + x]; };
    auto ramp = [&](int row, int col) { return int(t.GetRampTable()[row * 1024 + col]); };
    auto dither = [&](int x, int y) { return int(t.GetDitherTile()[y * W + x]); };

    struct Sample {
        const char* what;
        int value;
        int expected;
    };
    // Rows of the ramp rise by one every two steps from 512: 514 gives 1 and 1023 gives 511 / 2 =
    // 255. Q10 values are scaled by 1024 with 1024 entries per turn, so entry 256 is a quarter
    // turn. Distances are cut to whole pixels: (403,304) is 3 and 4 from the centre, giving 5, and
    // (0,599) is 400 and 599 from the top middle, giving 720 from 720.28.
    const Sample samples[] = {
        {"ramp 511", ramp(511, 0), 0},
        {"ramp 512", ramp(512, 0), 0},
        {"ramp 513", ramp(513, 7), 0},
        {"ramp 514", ramp(514, 1023), 1},
        {"ramp 1023", ramp(1023, 0), 255},
        {"dither (0,0)", dither(0, 0), 10},
        {"dither (1,0)", dither(1, 0), 4},
        {"dither (0,1)", dither(0, 1), 12},
        {"dither (5,6)", dither(5, 6), 9},
        {"dither (799,599)", dither(799, 599), 1},
        {"sine Q10 256", t.GetSinQ10()[256], 1024},
        {"cosine Q10 256", t.GetCosQ10()[256], 0},
        {"sine Q10 768", t.GetSinQ10()[768], -1024},
        {"cosine Q10 0", t.GetCosQ10()[0], 1024},
        {"sine Q10 0", t.GetSinQ10()[0], 0},
        {"angle right of the centre", at(t.GetAngleTable(), 799, 300), 0},
        {"angle at the centre", at(t.GetAngleTable(), 400, 300), 0},
        {"angle straight below", at(t.GetAngleTable(), 400, 599), 490},
        {"angle left, from below", at(t.GetAngleTable(), 0, 300), 861},
        {"angle left, from above", at(t.GetAngleTable(), 0, 299), 162},
        {"angle straight above", at(t.GetAngleTable(), 400, 0), 533},
        {"iris at the centre", at(t.GetIrisTable(), 400, 300), 861},
        {"iris top-left corner", at(t.GetIrisTable(), 0, 0), 20},
        {"iris bottom-right corner", at(t.GetIrisTable(), 799, 599), 20},
        {"centre distance, corner", at(t.GetCentreDistance(), 0, 0), 500},
        {"centre distance, beside", at(t.GetCentreDistance(), 403, 304), 5},
        {"iris distance, corner", at(t.GetIrisDistance(), 0, 0), 500},
        {"top distance, bottom corner", at(t.GetTopDistance(), 0, 599), 720},
        {"top angle, top row right", at(t.GetTopAngleTable(), 799, 0), 0},
        {"top angle, straight down", at(t.GetTopAngleTable(), 400, 599), 253},
    };
    for (const Sample& s : samples)
        EXPECT_EQ(s.value, s.expected) << s.what;

    // The float sine table: 4096 entries per turn of 6.283184, and the
    // cosine 1024 entries on.
    const float* sine = t.GetSineTable();
    EXPECT_EQ(sine[0], 0.0f);
    EXPECT_NEAR(sine[1024], 1.0f, 1e-6f);
    EXPECT_NEAR(sine[2048], 0.0f, 1e-5f);
    EXPECT_NEAR(sine[3072], -1.0f, 1e-6f);
    // Half of 6.283184 is 3.141592, about 6.5e-7 below pi, so the sine there is tiny but positive.
    // A table built with a more exact turn could fail here.
    EXPECT_GT(sine[2048], 0.0f) << "half of the short turn lies just before pi";
}

TEST_F(FxTablesTest, AngleAndIrisEntriesIndexTheRamp)
{
    const std::size_t pixels = std::size_t(W) * H;
    for (const std::int16_t* table : {computed->GetAngleTable(), computed->GetIrisTable(),
                                      computed->GetTopAngleTable(), computed->GetCentreDistance(),
                                      computed->GetTopDistance(), computed->GetIrisDistance()}) {
        const auto [lo, hi] = std::minmax_element(table, table + pixels);
        // The ramp has 1024 rows and 1024 columns, so an entry outside 0 to 1023 would read the
        // wrong row or leave the table.
        EXPECT_GE(*lo, 0);
        EXPECT_LE(*hi, 1023);
    }
}

TEST_F(FxTablesTest, CrDatRoundTrip)
{
    ASSERT_TRUE(tools::WriteCrDat(*computed, crDat));
    EXPECT_EQ(fs::file_size(crDat), CFxTables::CrDatSize(W, H));
    // 480000 dither bytes + 1048576 ramp bytes + 6 * 960000 for the screen tables + 2 * 2048 for
    // sine and cosine. The float sine is not part of the file.
    EXPECT_EQ(CFxTables::CrDatSize(W, H), 7292672u);
    EXPECT_FALSE(fs::exists(crDat + ".tmp"));

    CFxTables read;
    EXPECT_EQ(read.Build(W, H, crDat), 0);
    EXPECT_EQ(read.IsFromFile(), 1);
    ExpectSameTables(read, *computed, "read back");
}

TEST_F(FxTablesTest, ValuesComeFromTheFileInItsOrder)
{
    // Each table of the file gets a marker in its first entry, so a reader
    // that took the tables in another order would put them elsewhere.
    ASSERT_TRUE(tools::WriteCrDat(*computed, crDat));
    std::vector<std::uint8_t> bytes = ReadAll(crDat);
    const std::size_t pixels = std::size_t(W) * H;
    bytes[0] = 200;                // dither
    bytes[pixels] = 201;           // ramp row 0
    // The first 16-bit table starts at 480000 + 1048576 = 1528576, and each one takes 960000
    // bytes.
    std::size_t pos = pixels + 1024 * 1024;
    // The markers lie within 0 to 1023, and those for sine and cosine within -1024 to 1024; a
    // value out of range would get the file refused before the order could be checked.
    const int markers[] = {11, 12, 13, 14, 15, 16};
    for (int m : markers) {
        bytes[pos] = static_cast<std::uint8_t>(m);
        // Words are stored low byte first, so the marker goes into the first byte and the high
        // byte is cleared.
        bytes[pos + 1] = 0;
        pos += pixels * 2;
    }
    bytes[pos] = 0xFF;  // sine Q10[0] = -1
    bytes[pos + 1] = 0xFF;
    pos += 2048;
    bytes[pos] = 0x00;  // cosine Q10[0] = 0x0300 = 768
    bytes[pos + 1] = 0x03;
    WriteAll(crDat, bytes);

    CFxTables t;
    t.Build(W, H, crDat);
    ASSERT_EQ(t.IsFromFile(), 1);
    EXPECT_EQ(t.GetDitherTile()[0], 200);
    EXPECT_EQ(t.GetRampTable()[0], 201);
    EXPECT_EQ(t.GetAngleTable()[0], 11);
    EXPECT_EQ(t.GetTopAngleTable()[0], 12);
    EXPECT_EQ(t.GetIrisTable()[0], 13);
    EXPECT_EQ(t.GetCentreDistance()[0], 14);
    EXPECT_EQ(t.GetTopDistance()[0], 15);
    EXPECT_EQ(t.GetIrisDistance()[0], 16);
    EXPECT_EQ(t.GetSinQ10()[0], -1);
    EXPECT_EQ(t.GetCosQ10()[0], 768);
}

TEST_F(FxTablesTest, DamagedFilesAreRefusedAndTheTablesComputed)
{
    ASSERT_TRUE(tools::WriteCrDat(*computed, crDat));
    const std::vector<std::uint8_t> good = ReadAll(crDat);
    const std::size_t pixels = std::size_t(W) * H;
    const std::size_t words = pixels + 1024 * 1024;  // the first int16 table
    // Goes through uint16_t so that negative values split into their two's complement bytes: -1
    // becomes FF FF.
    auto setWord = [](std::vector<std::uint8_t>& b, std::size_t at, std::int16_t v) {
        b[at] = static_cast<std::uint8_t>(std::uint16_t(v) & 0xFF);
        b[at + 1] = static_cast<std::uint8_t>(std::uint16_t(v) >> 8);
    };

    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> damage;
        bool logged;
    };
    // The cases cover a wrong length and values just past the limits. Offsets skip whole tables
    // first: the iris is the third, so entry 77 is at words + 2 * pixels * 2 + 2 * 77. Cutting at
    // words + 1001 also splits a word in half.
    const Case cases[] = {
        {"empty", [](auto& b) { b.clear(); }, true},
        {"shorter than the first table", [&](auto& b) { b.resize(pixels - 1); }, true},
        {"cut inside the angle table", [&](auto& b) { b.resize(words + 1001); }, true},
        {"one byte short", [](auto& b) { b.pop_back(); }, true},
        {"one byte long", [](auto& b) { b.push_back(0); }, true},
        {"angle entry 1024", [&](auto& b) { setWord(b, words + 2 * 12345, 1024); }, true},
        {"iris entry -1", [&](auto& b) { setWord(b, words + 2 * pixels * 2 + 2 * 77, -1); }, true},
        {"top angle entry -1024", [&](auto& b) { setWord(b, words + 2 * pixels, -1024); }, true},
        {"last distance entry 32767", [&](auto& b) { setWord(b, words + 2 * pixels * 6 - 2, 32767); }, true},
        {"sine Q10 entry 1025", [&](auto& b) { setWord(b, words + 2 * pixels * 6 + 2 * 3, 1025); }, true},
        {"cosine Q10 entry -1025", [&](auto& b) { setWord(b, b.size() - 2, -1025); }, true},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes = good;
        c.damage(bytes);
        WriteAll(crDat, bytes);
        // Replaces the last log line, so a message from the previous case cannot satisfy the check
        // below.
        EngineLog().Write("before");
        CFxTables t;
        EXPECT_EQ(t.Build(W, H, crDat), 0) << c.what;
        EXPECT_EQ(t.IsFromFile(), 0) << c.what;
        // Compares every table, because values already taken from the file before the damage was
        // noticed must not remain.
        ExpectSameTables(t, *computed, c.what);
        // rfind with position 0 matches just at the start of the line, which makes this a prefix
        // test.
        EXPECT_EQ(EngineLog().GetLast().rfind("CFxTables::Build cr.dat", 0) == 0, c.logged)
            << c.what << ": " << EngineLog().GetLast();
    }
}

TEST_F(FxTablesTest, MissingFileIsComputedWithoutALogLine)
{
    EngineLog().Write("before");
    CFxTables t;
    t.Build(W, H, crDat);
    EXPECT_EQ(t.IsFromFile(), 0);
    // A file that is absent is a normal case, unlike a damaged one, and must leave the log alone.
    EXPECT_EQ(EngineLog().GetLast(), "before");
    ExpectSameTables(t, *computed, "missing");
}

TEST_F(FxTablesTest, AFileForAnotherScreenSizeIsRefused)
{
    ASSERT_TRUE(tools::WriteCrDat(*computed, crDat));
    CFxTables small;
    // By the same sum a 640 by 480 file would have 5046272 bytes, not 7292672. The tables must be
    // computed for the requested size, and the new centre (320,240) then holds the same 0 and 861
    // as the centre of the larger screen.
    small.Build(640, 480, crDat);
    EXPECT_EQ(small.IsFromFile(), 0);
    EXPECT_EQ(small.GetWidth(), 640);
    EXPECT_EQ(small.GetAngleTable()[240 * 640 + 320], 0);
    EXPECT_EQ(small.GetIrisTable()[240 * 640 + 320], 861);
}

TEST_F(FxTablesTest, WriterRefusesUnbuiltTablesAndUnwritablePaths)
{
    CFxTables empty;
    EXPECT_FALSE(tools::WriteCrDat(empty, crDat));
    // The refusal has to come before the file is created, so not even an empty one is left behind.
    EXPECT_FALSE(fs::exists(crDat));
    // The writer does not create the missing directory; it reports failure.
    EXPECT_FALSE(tools::WriteCrDat(*computed, (dir / "missing" / "cr.dat").string()));
}

} // namespace
