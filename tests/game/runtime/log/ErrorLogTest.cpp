/*
 * Runs an error log object against real files in a temporary folder, with the clock and the window
 * title replaced by test hooks. A report takes the time from the hook and puts a 19-byte stamp
 * before the text. It then appends the line with CR LF to the file and hands the same line,
 * without the line end, to the title hook. The fixture sets the hooks before Init, and a test can
 * call Init again to change the path or the window.
 */
#include "game/runtime/log/CErrorLog.h"

#include "platform/text/ShiftJis.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Converts calendar numbers to tm fields, which count years from 1900 and months from 0: 2008 and
// 3 become 108 and 2. The seconds are 59 so that a stamp that rounded up or printed them would
// fail the comparisons.
std::tm At(int year, int month, int day, int hour, int minute)
{
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = 59;
    return tm;
}

// The address of a static gives a handle that is not null and stays the same on every call, so
// tests can compare against it.
HWND FakeWindow()
{
    static int window;
    return reinterpret_cast<HWND>(&window);
}

class ErrorLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name keep test runs that share the temp folder apart.
        dir = fs::temp_directory_path() / ("moriha2_errorlog_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = (dir / "GameErrorLog.txt").string();
        // The hook reads the member at call time, so a test moves the clock by assigning to now.
        log.SetLocalTimeSource([this] { return now; });
        log.SetTitleSink([this](HWND hwnd, const std::string& title) { titles.emplace_back(hwnd, title); });
        log.Init(1, FakeWindow(), path);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Binary mode keeps CR LF as two bytes. A file that cannot be opened reads as an empty string.
    std::string File() const
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path dir;
    std::string path;
    std::tm now = At(2008, 3, 14, 13, 5);
    std::vector<std::pair<HWND, std::string>> titles;
    CErrorLog log;
};

TEST_F(ErrorLogTest, LineAndTitleOfAReport)
{
    EXPECT_EQ(log.ReportError(CErrorLog::kNoFileSize, "foo.bmp"), 1);
    const std::string line = "2008/03/14 13:05 : [×]ファイルのサイズが取得できませんでした [foo.bmp]";
    EXPECT_EQ(File(), line + "\r\n");
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0].first, FakeWindow());
    EXPECT_EQ(titles[0].second, line);
    // The window layer shows the title as UTF-8.
    const char8_t* utf8 = u8"2008/03/14 13:05 : [×]ファイルのサイズが取得できませんでした [foo.bmp]";
    EXPECT_EQ(sjis::ToUtf8(titles[0].second), std::string(reinterpret_cast<const char*>(utf8)));
}

TEST_F(ErrorLogTest, ReportTextsAreTheGamesShiftJisBytes)
{
    struct Case {
        const char* text;
        std::size_t bytes;
    };
    // Sizes count CP932 bytes, not characters. The file-size text has "[×]" in 4 bytes and 19
    // two-byte characters, so 4 + 38 = 42.
    const Case cases[] = {
        {CErrorLog::kNoArchiveData, 38},
        {CErrorLog::kNoFileSize, 42},
        {CErrorLog::kNotInArchive, 56},
        {CErrorLog::kReadStateMismatch, 50},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(c.text).size(), c.bytes) << c.text;
    // "[×]" is 5B 81 7E 5D.
    EXPECT_EQ(std::string(CErrorLog::kNoArchiveData).substr(0, 4), "\x5B\x81\x7E\x5D");
}

TEST_F(ErrorLogTest, LinesAreAppendedWithTheirOwnStamps)
{
    log.Report("first");
    log.Report("second");
    now = At(2026, 12, 1, 0, 0);
    log.Report(CErrorLog::kReadStateMismatch);
    EXPECT_EQ(File(), std::string("2008/03/14 13:05 : first\r\n"
                                  "2008/03/14 13:05 : second\r\n"
                                  "2026/12/01 00:00 : ") +
                          CErrorLog::kReadStateMismatch + "\r\n");
    EXPECT_EQ(titles.size(), 3u);

    // Another log object on the same file appends too.
    CErrorLog again;
    again.SetLocalTimeSource([this] { return now; });
    again.Init(1, nullptr, path);
    again.Report("third");
    const std::string file = File();
    // 26 bytes are the 19 of the stamp, 5 of "third" and 2 of CR LF.
    EXPECT_EQ(file.substr(file.size() - 26), "2026/12/01 00:00 : third\r\n");
}

TEST_F(ErrorLogTest, TextIsWrittenByteForByte)
{
    // The percent signs must come out as plain text; used as a format string, they would read
    // arguments that were not passed.
    log.Report("%s%n %d 100%");
    EXPECT_EQ(File(), "2008/03/14 13:05 : %s%n %d 100%\r\n");
    EXPECT_EQ(titles.back().second, "2008/03/14 13:05 : %s%n %d 100%");
}

TEST_F(ErrorLogTest, LongLinesAreCutAtACharacterBoundary)
{
    // The stamp takes 19 bytes, so the text has 240 before the limit.
    const std::string so = "\x83\x5C";  // ソ: trail byte '\'
    const std::string a = "\x88\x9F";   // 亜: trail byte in the lead range
    auto times = [](const std::string& s, int n) {
        std::string r;
        for (int i = 0; i < n; ++i)
            r += s;
        return r;
    };
    struct Case {
        const char* what;
        std::string text;
        std::size_t kept;
    };
    // The limit is 259 bytes, stamp included. With 239 x's a pair would fill bytes 259 and 260, so
    // it is dropped whole and 258 remain. 120 pairs of 亜 end exactly at 19 + 240; one x in front
    // leaves room for 119 pairs, 258 in all. Finding the boundary needs a scan from the start,
    // since the trail byte of 亜 also looks like a lead byte.
    const Case cases[] = {
        {"exactly 259", std::string(240, 'x'), 259},
        {"limit after an ASCII byte", std::string(300, 'x'), 259},
        {"pair ends at the limit", std::string(238, 'x') + so, 259},
        {"pair straddles the limit", std::string(239, 'x') + so + "tail", 258},
        {"pair starts right at the limit", std::string(240, 'x') + so, 259},
        {"pairs whose trail bytes look like lead bytes", times(a, 121), 259},
        {"the same, shifted by one", "x" + times(a, 121), 258},
        {"lone lead byte at the end", std::string(239, 'x') + "\x88", 259},
    };
    for (const Case& c : cases) {
        titles.clear();
        log.Report(c.text);
        ASSERT_EQ(titles.size(), 1u);
        const std::string& line = titles[0].second;
        EXPECT_EQ(line.size(), c.kept) << c.what;
        EXPECT_EQ(line, ("2008/03/14 13:05 : " + c.text).substr(0, c.kept)) << c.what;
    }
    // Every line in the file ends whole and with CR LF.
    const std::string file = File();
    std::size_t lines = 0;
    for (std::size_t pos = 0; pos < file.size(); ++lines) {
        const std::size_t end = file.find("\r\n", pos);
        ASSERT_NE(end, std::string::npos);
        EXPECT_LE(end - pos, CErrorLog::kMaxLine);
        pos = end + 2;
    }
    EXPECT_EQ(lines, std::size(cases));
}

TEST_F(ErrorLogTest, UnwritableFileStillSetsTheTitle)
{
    // This second Init replaces the path set up by the fixture. The folder does not exist, and the
    // report must neither create it nor skip the title.
    log.Init(1, FakeWindow(), (dir / "missing" / "GameErrorLog.txt").string());
    EXPECT_EQ(log.Report("lost"), 1);
    EXPECT_FALSE(fs::exists(dir / "missing"));
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0].second, "2008/03/14 13:05 : lost");
}

TEST_F(ErrorLogTest, TheFileIsFoundLikeEveryGameFile)
{
    // The application hands over the installation folder as the registry
    // holds it: CP932, '\' separators, and a case that need not match.
    const fs::path folder = dir / reinterpret_cast<const char*>(u8"ゲーム");
    fs::create_directories(folder);
    { std::ofstream(folder / "gameerrorlog.txt", std::ios::binary) << "old\r\n"; }
    const std::string gamePath = dir.string() + "\\ゲーム\\GameErrorLog.txt";
    // Stops the test if the compiler stored the literal in another encoding: 83 51 is ゲ in CP932.
    ASSERT_NE(gamePath.find("\x83\x51"), std::string::npos) << "a CP932 literal";
    log.Init(1, FakeWindow(), gamePath);
    EXPECT_EQ(log.Report("found"), 1);
    std::ifstream in(folder / "gameerrorlog.txt", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old\r\n2008/03/14 13:05 : found\r\n");
    // If the path were used unconverted, its backslashes would become part of a file name, and
    // that file would show up here.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "no stray file";
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << "no second log";
}

TEST_F(ErrorLogTest, WithoutAWindowOnlyTheFile)
{
    // The title hook from the fixture is still set, so the null window alone must keep it from
    // being called.
    log.Init(1, nullptr, path);
    log.Report("quiet");
    EXPECT_TRUE(titles.empty());
    EXPECT_EQ(File(), "2008/03/14 13:05 : quiet\r\n");
}

TEST_F(ErrorLogTest, BeforeInitNothingIsWritten)
{
    CErrorLog fresh;
    fresh.SetTitleSink([this](HWND hwnd, const std::string& title) { titles.emplace_back(hwnd, title); });
    EXPECT_EQ(fresh.IsInitialized(), 0);
    // The answer is 1 even though no path and no window have been given yet.
    EXPECT_EQ(fresh.Report("early"), 1);
    EXPECT_TRUE(titles.empty());
    EXPECT_EQ(fresh.Init(1, nullptr, path), 1);
    EXPECT_EQ(fresh.IsInitialized(), 1);
    EXPECT_EQ(fresh.IsFileOnly(), 1);
}

TEST_F(ErrorLogTest, TimeStampIntoABuffer)
{
    char buf[32];
    EXPECT_EQ(log.GetTimeStamp(buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "2008/03/14 13:05 : ");
    // Five bytes hold four characters and the terminator, so the stamp is cut to the year.
    char small[5];
    log.GetTimeStamp(small, sizeof small);
    EXPECT_STREQ(small, "2008");
    now = At(1999, 12, 31, 23, 59);
    EXPECT_EQ(log.GetTimeStamp(), "1999/12/31 23:59 : ");
}

} // namespace
