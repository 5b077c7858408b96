/*
 * Checks reading files and pictures through the archives, the reports made on failure, and the
 * paths built from the install folder. Each test gets a temporary folder, and helpers write small
 * archives there, some with deliberately damaged entries, before opening them through m_files.
 * Reports, message boxes and the archive handed to the reload sink are collected in fixture
 * members that the tests compare. The picture tests at the end reuse the fixture with archives of
 * their own.
 */
#include "game/runtime/files/CFileAccess.h"
#include "game/runtime/log/CErrorLog.h"
#include "platform/msgbox/MessageBox.h"
#include "tools/archive/ArcWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes FromString(const std::string& s) { return Bytes(s.begin(), s.end()); }

class FileAccessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/moriha2-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        // The path ends in a backslash, since the tests expect file names to be joined straight
        // onto it.
        m_files.SetInstallPath(m_dir + "\\");
        // The views are copied into strings because the texts they point to need not outlive the
        // call.
        m_files.SetReportSink([this](std::string_view text, std::string_view detail) {
            m_reports.emplace_back(std::string(text), std::string(detail));
        });
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Writes an archive into the test's folder and gives back its path. It uses EXPECT because
    // GoogleTest's ASSERT macros return without a value and so cannot be used in a function that
    // returns a string.
    std::string Pack(const std::string& file, const std::vector<tools::ArcEntry>& entries, const char* key,
                     bool packed = true)
    {
        const auto bytes = tools::BuildArchive(entries, {packed, key});
        EXPECT_TRUE(bytes);
        const std::string path = m_dir + "/" + file;
        EXPECT_TRUE(tools::WriteFileBytes(path, *bytes));
        return path;
    }

    // Scripts, data and system archives present; pictures and sounds not.
    void OpenGameArchives()
    {
        // Paths are filled in for the whole table, but just three of the files are written below,
        // so the others are found missing when opened.
        std::array<std::string, kArchiveCount> paths;
        for (int i = 0; i < kArchiveCount; ++i)
            paths[static_cast<std::size_t>(i)] = m_dir + "/" + kArchives[i].file;
        // The entry holds 50 bytes, claims 40 stored and a size of 4. A reader that copied the
        // stored count would run past a buffer made for 4; the read test expects "0123".
        tools::ArcEntry wide("wide.bin", FromString("0123456789" + std::string(40, '-')));
        wide.stored = 40; // an unpacked entry that claims more than its size
        wide.size = 4;
        Pack("msg.arc", {{"main.txt", FromString("script")}, wide}, kDataArchiveKey, false);
        // Half of the packed stream is thrown away while data stays the full text, so unpacking
        // runs out of input before the file is complete.
        tools::ArcEntry cut("cut.txt", FromString("a packed file whose stream ends early"));
        Bytes stream = tools::LzssPack(cut.data);
        stream.resize(stream.size() / 2);
        cut.storedBytes = stream;
        Pack("dat.arc", {{"variable.csv", FromString("v,1")}, cut}, kDataArchiveKey);
        Pack("system.arc", {{"system2.lib", FromString("lib")}}, kSystemArchiveKey);
        // Set before OpenArchives, so that an archive handed over during opening is caught.
        m_files.SetReloadArchiveSink([this](CArchive* a) { m_reload = a; });
        platform::ScopedMessageBoxSink sink([this](const std::string&, const std::string& t) { m_boxes.push_back(t); });
        // Missing archives do not make the call fail: the answer is 1 with three of them absent.
        EXPECT_EQ(m_files.OpenArchives(paths), 1);
    }

    std::string m_dir;
    CFileAccess m_files;
    std::vector<std::pair<std::string, std::string>> m_reports;
    std::vector<std::string> m_boxes;
    CArchive* m_reload = nullptr;
};

TEST_F(FileAccessTest, MissingArchivesAreShownLoggedAndPassedOver)
{
    OpenGameArchives();
    const std::string gra = m_dir + "/gra.arc";
    ASSERT_EQ(m_boxes.size(), 3u); // gra, snd, snd2
    EXPECT_EQ(m_boxes[0], gra + "ファイルが見当たりません\n");
    ASSERT_EQ(m_reports.size(), 3u);
    // The box shows path and message as one text, while the report carries the message and the
    // path separately.
    EXPECT_EQ(m_reports[0], std::make_pair(std::string("[×]アーカイブデータがありませんでした"), gra));
    EXPECT_EQ(m_reload, m_files.GetArchive(kArchivePicture));
    EXPECT_EQ(m_files.GetArchive(kArchiveSystem)->GetCache().GetLimit(), 0u) << "the cache is switched off";
}

TEST_F(FileAccessTest, ReadFile)
{
    OpenGameArchives();
    m_reports.clear();
    struct Row {
        const char* what;
        std::string name;
        int index;
        int result;
        std::string contents;    // when read
        std::string report;      // "" when none
    };
    // Two failures are told apart: the size cannot be found, which also covers a bad archive
    // number and an overlong name, or the size is known but the contents cannot be unpacked.
    const std::string sizeText = "[×]ファイルのサイズが取得できませんでした";
    const std::string readText = "[×]ファイルがアーカイブファイル内に見つかりませんでした";
    const Row rows[] = {
        {"present", "MAIN.TXT", kArchiveScript, 1, "script", ""},
        {"in the system archive", "system2.lib", kArchiveSystem, 1, "lib", ""},
        {"absent from archive 5", "none.lib", kArchiveSystem, 0, "", sizeText},
        {"from a missing archive", "bg.bmp", kArchivePicture, 0, "", sizeText},
        {"no such archive", "main.txt", 9, 0, "", sizeText},
        {"a name far too long", std::string(259, 'm'), kArchiveScript, 0, "", sizeText},
        {"stored bytes beyond the size", "wide.bin", kArchiveScript, 1, "0123", ""},
        {"a stream ending early", "cut.txt", kArchiveData, 0, "", readText},
    };
    for (const Row& r : rows) {
        m_reports.clear();
        // The holder starts with an old buffer marked 'Z', so the checks below can tell whether it
        // was released, replaced or left in place.
        BufferHolder holder;
        AllocBuffer(holder, 8);
        holder[0] = 'Z';
        std::uint32_t size = 1234;
        const int result = m_files.ReadFile(r.name, r.index, holder, size);
        EXPECT_EQ(result, r.result) << r.what;
        if (result) {
            EXPECT_EQ(size, r.contents.size()) << r.what;
            EXPECT_EQ(std::string(reinterpret_cast<char*>(holder.get()), size), r.contents) << r.what;
            // The NUL lies after the reported size, so the buffer has room for at least size + 1
            // bytes and text files can be used as C strings.
            EXPECT_EQ(holder[size], 0) << "a NUL follows the bytes";
        }
        if (r.report.empty()) {
            EXPECT_TRUE(m_reports.empty()) << r.what;
        } else {
            ASSERT_EQ(m_reports.size(), 1u) << r.what;
            EXPECT_EQ(m_reports[0].first, r.report) << r.what;
            EXPECT_EQ(m_reports[0].second, r.name) << r.what;
            // The old buffer is freed first; a failed size leaves none, a
            // failed read leaves the new one for the caller to free.
            if (r.report == sizeText)
                EXPECT_FALSE(holder) << r.what;
            else
                EXPECT_TRUE(holder && holder[0] != 'Z') << r.what;
        }
    }
    EXPECT_EQ(m_files.GetFileSize("main.txt", kArchiveScript), 6u);
    EXPECT_EQ(m_files.GetFileSize("main.txt", kArchiveData), 0u);
}

// Wired to the game's error log as the application does it: the exact
// line that lands in GameErrorLog.txt.
TEST_F(FileAccessTest, ReportsBecomeErrorLogLines)
{
    // Opened while the fixture's own sink is still set. The three reports about missing archives
    // go there, and the log file ends up with the single line from ReadFile.
    OpenGameArchives();
    CErrorLog log;
    log.Init(1, nullptr, m_dir + "/GameErrorLog.txt");
    // A fixed clock makes the line predictable. tm_year counts from 1900 and tm_mon from 0, so
    // month 2 is March.
    log.SetLocalTimeSource([] {
        std::tm t{};
        t.tm_year = 2008 - 1900;
        t.tm_mon = 2;
        t.tm_mday = 14;
        t.tm_hour = 13;
        t.tm_min = 5;
        return t;
    });
    // The sink holds a reference to the local log and stays in m_files, so nothing may be reported
    // through m_files after this test's body ends.
    m_files.SetReportSink([&](std::string_view text, std::string_view detail) { log.ReportError(text, detail); });

    BufferHolder holder;
    std::uint32_t size = 0;
    EXPECT_EQ(m_files.ReadFile("none.lib", kArchiveSystem, holder, size), 0);
    const std::string line = "2008/03/14 13:05 : [×]ファイルのサイズが取得できませんでした [none.lib]";
    std::ifstream in(m_dir + "/GameErrorLog.txt", std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(file, line + "\r\n");
}

TEST_F(FileAccessTest, SystemArchiveNeedsItsOwnKey)
{
    std::array<std::string, kArchiveCount> paths;
    // Packed with the data key although it is opened in the system slot, so its entry must not be
    // found.
    paths[kArchiveSystem] = Pack("system.arc", {{"system2.lib", FromString("lib")}}, kDataArchiveKey);
    platform::ScopedMessageBoxSink quiet([](const std::string&, const std::string&) {});
    m_files.OpenArchives(paths);
    EXPECT_EQ(m_files.GetFileSize("system2.lib", kArchiveSystem), 0u);
}

TEST_F(FileAccessTest, InstallFolderPaths)
{
    std::string path;
    ASSERT_EQ(m_files.MakeInstallFilePath("movie\\op.bmp", path), 1);
    EXPECT_EQ(path, m_dir + "\\movie\\op.bmp");
    m_reports.clear();
    // These leave the folder by parent steps, by a root in either slash style, by a drive letter,
    // or by going into a subfolder and then up twice. Each is refused with one report, which gives
    // the five counted below.
    for (const char* bad : {"..\\..\\etc\\passwd", "\\etc\\passwd", "/etc/passwd", "C:\\x", "movie\\..\\..\\x"}) {
        path = "unchanged";
        EXPECT_EQ(m_files.MakeInstallFilePath(bad, path), 0) << bad;
        EXPECT_EQ(path, "unchanged") << bad;
    }
    EXPECT_EQ(m_reports.size(), 5u);
    // A shortened path would name a different file, so a name that does not fit is refused
    // outright.
    EXPECT_EQ(m_files.MakeInstallFilePath(std::string(300, 'x'), path), 0) << "never cut to fit";

    EXPECT_EQ(m_files.CreateInstallFolder("save\\"), 1);
    // The second call finds the folder already there, and that counts as success too.
    EXPECT_EQ(m_files.CreateInstallFolder("save\\"), 1);
    EXPECT_TRUE(fs::is_directory(m_dir + "/save"));

    // The answer is 1 while movie.ini is missing and 0 once it exists, the reverse of what the
    // name might suggest.
    EXPECT_EQ(m_files.CheckMovieIni(), 1);
    std::ofstream(m_dir + "/movie.ini").close(); // empty: its contents do not matter
    EXPECT_EQ(m_files.CheckMovieIni(), 0);
}

TEST_F(FileAccessTest, InstallPathLongerThanTheLimitIsNeverCut)
{
    // The name stays under the 255 bytes that common file systems allow for one folder, while the
    // whole path exceeds kMaxPath; the next line makes sure of that.
    const fs::path deep = fs::path(m_dir) / std::string(240, 'd');
    ASSERT_GT(deep.string().size() + 1, CFileAccess::kMaxPath);
    fs::create_directories(deep);
    std::ofstream(deep / "movie.ini").close();
    m_files.SetInstallPath(deep.string() + "\\");
    EXPECT_EQ(m_files.GetInstallPath(), deep.string() + "\\");
    EXPECT_EQ(m_files.CheckMovieIni(), 0) << "movie.ini is looked for in the folder itself";
    std::string path = "unchanged";
    // The long install path itself is kept whole, but a file path built on it no longer fits, so
    // the call fails and leaves path alone.
    EXPECT_EQ(m_files.MakeInstallFilePath("save\\", path), 0);
    EXPECT_EQ(path, "unchanged");
}

TEST_F(FileAccessTest, ArchiveDate)
{
    OpenGameArchives();
    // Fix the archive's time, reopen it, and read the date in UTC.
    const char* oldTz = std::getenv("TZ");
    // The value is copied because setenv may invalidate the pointer from getenv. After that, oldTz
    // serves just to tell whether TZ was set.
    const std::string savedTz = oldTz ? oldTz : "";
    setenv("TZ", "UTC", 1);
    // Makes the C library take up the new TZ value for its local time functions.
    tzset();
    const std::string path = m_dir + "/msg.arc";
    const std::time_t when = 1205499900; // 2008-03-14 13:05 UTC, a Friday
    struct timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    // Reopened after the time is changed, so the result does not depend on whether the date is
    // taken on opening or on asking.
    m_files.OpenArchive(kArchiveScript, path, kDataArchiveKey);

    std::string date;
    EXPECT_EQ(m_files.GetArchiveDate(kArchiveScript, date), 1);
    // Month and day are padded to two places with a space, not a zero, so March appears as " 3".
    EXPECT_EQ(date, "2008/ 3/14(金) 13:05");
    EXPECT_EQ(m_files.GetArchiveDate(kArchivePicture, date), 0);
    // For an archive that is not open, the earlier date is overwritten with this fixed text.
    EXPECT_EQ(date, "ファイル実行");

    // The zone is put back for later tests in this process. A variable that was unset is removed
    // again, because an empty TZ is not the same as none.
    if (oldTz)
        setenv("TZ", savedTz.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

} // namespace

// Pictures through the file access: from the picture archive unless another is given.
#include "engine/graphics/CDirectDrawSurface.h"
#include "engine/util/CLogFile.h"
#include "tools/picture/BmpWriter.h"

namespace {

class PictureLoadTest : public FileAccessTest {
protected:
    void OpenPictures()
    {
        tools::Picture bg(6, 4);
        // The first channel depends on x and the second on y, so no two pixels are alike, and a
        // swapped axis, flipped rows or a wrong pitch shows up.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x)
                bg.SetPixel(x, y, static_cast<std::uint8_t>(10 * x), static_cast<std::uint8_t>(20 * y), 7);
        tools::Picture chara = bg;
        // One alpha byte for each of the 6 x 4 = 24 pixels, with just the first one set.
        chara.alpha.assign(24, 0);
        chara.alpha[0] = 99;
        Bytes bad = tools::EncodeBmp(bg, tools::BmpKind::Rgb24);
        // In a BMP file, offset 28 holds the bits per pixel. The header now claims 8 for a picture
        // written with 24.
        bad[28] = 8;
        std::array<std::string, kArchiveCount> paths;
        for (int i = 0; i < kArchiveCount; ++i)
            paths[static_cast<std::size_t>(i)] = m_dir + "/" + kArchives[i].file;
        Pack("gra.arc",
             {{"bg.bmp", tools::EncodeBmp(bg, tools::BmpKind::Rgb24)},
              {"chara.bmp", tools::EncodeBmp(chara, tools::BmpKind::Rgb24Alpha)},
              {"bad.bmp", bad}},
             kDataArchiveKey);
        // The same name as in gra.arc but 2 x 2 in size, so the width alone tells which archive a
        // picture came from.
        Pack("other.arc", {{"bg.bmp", tools::EncodeBmp(tools::Picture(2, 2), tools::BmpKind::Rgb24)}}, kDataArchiveKey);
        platform::ScopedMessageBoxSink sink([](const std::string&, const std::string&) {});
        m_files.OpenArchives(paths);
        // This archive is opened outside m_files, so the test has to give it its key before
        // opening it.
        m_other.SetKey(kDataArchiveKey);
        ASSERT_EQ(m_other.Open(m_dir + "/other.arc"), 1);
    }
    CArchive m_other;
};

TEST_F(PictureLoadTest, LoadSurfaceFromThePictureArchiveOrAnother)
{
    OpenPictures();
    CDirectDrawSurface surface;
    EXPECT_EQ(m_files.LoadSurface("bg.bmp", &surface), 1);
    ASSERT_NE(surface.GetSurface(), nullptr);
    EXPECT_EQ(surface.GetPixelFormat(), platform::kPixelFormat8888);
    EXPECT_EQ(surface.GetWidth(), 6);
    EXPECT_EQ(surface.HasAlpha(), 0);
    EXPECT_EQ(surface.GetFileName(), "bg.bmp");
    std::uint32_t px;
    // The pixel in row 3, column 5 was set to 50, 60 and 7, which are 32, 3C and 07 in hex. memcpy
    // reads the four bytes without depending on alignment.
    std::memcpy(&px, surface.Lock() + 3 * surface.GetPitch() + 4 * 5, 4);
    EXPECT_EQ(px, 0x00323C07u);

    // The old picture is released first, also when the next one is missing.
    m_files.SetSurfaceFormat(platform::kPixelFormat565);
    EXPECT_EQ(m_files.LoadSurface("chara.bmp", &surface), 1);
    EXPECT_EQ(surface.GetPixelFormat(), platform::kPixelFormat565);
    EXPECT_EQ(surface.HasAlpha(), 1);
    EXPECT_EQ(surface.GetAlphaPlane().GetLine(0)[0], 99);
    // The call answers 1 even for a missing picture, so success has to be judged by whether the
    // surface holds anything afterwards.
    EXPECT_EQ(m_files.LoadSurface("missing.bmp", &surface), 1);
    EXPECT_EQ(surface.GetSurface(), nullptr);

    EXPECT_EQ(m_files.LoadSurface("bg.bmp", &surface, &m_other), 1);
    EXPECT_EQ(surface.GetWidth(), 2);
}

TEST_F(PictureLoadTest, DamagedPicturesAreLoggedAndLeaveTheTargetEmpty)
{
    OpenPictures();
    CDIB dib;
    EXPECT_EQ(m_files.LoadDib("bad.bmp", &dib), 1);
    EXPECT_EQ(dib.GetBits(), nullptr);
    EXPECT_EQ(EngineLog().GetLast(), "CDIB::Readで無効なフォーマットのファイル bad.bmp");
    EXPECT_EQ(m_files.LoadDib("bg.bmp", &dib), 1);
    EXPECT_EQ(dib.GetWidth(), 6);
    EXPECT_STREQ(dib.GetName(), "bg.bmp");
    // The view is 8 bytes long with a NUL after "bg.bmp". Cutting the name at the NUL would load
    // the picture; the whole name matches nothing, and the earlier picture is gone.
    EXPECT_EQ(m_files.LoadDib(std::string_view("bg.bmp\0x", 8), &dib), 1);
    EXPECT_EQ(dib.GetBits(), nullptr);
}

TEST_F(PictureLoadTest, LoadAlphaPlaneTakesTheFirstChannel)
{
    OpenPictures();
    CAlphaPlane plane;
    EXPECT_EQ(m_files.LoadAlphaPlane("bg.bmp", &plane), 1);
    ASSERT_EQ(plane.GetWidth(), 6);
    // The pixel at column 3, row 2 was set to 30, 40 and 7. BMP stores blue first, so the first
    // channel is 7, not 30.
    EXPECT_EQ(plane.GetLine(2)[3], 7);
    // As with the other loaders the answer is 1 for a missing file, and the plane from the
    // previous load is emptied.
    EXPECT_EQ(m_files.LoadAlphaPlane("missing.bmp", &plane), 1);
    EXPECT_TRUE(plane.IsEmpty());
}

}  // namespace
