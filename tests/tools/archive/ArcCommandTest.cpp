/*
 * Runs the archive command inside the test process, on files in a fresh temporary folder, and
 * checks its exit status, its captured text and the files it leaves. Most tests pack host files,
 * then list or extract the archive and compare bytes. Where an entry is needed that is awkward to
 * get from a host file, such as a name with a parent folder in it, BuildArchive makes the archive
 * directly. The statuses told apart are 0 for success, 1 for a failed job and 2 for an unknown
 * command.
 */
#include "tools/archive/ArcCommand.h"
#include "tools/archive/ArcWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr char kKey[] = "Kq7#z";

class ArcCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X's in place, so the pattern must be a writable array and m_dir can
        // be taken only after the call.
        char pattern[] = "/tmp/moriha2-arc-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Each call replaces m_out and m_err, so a test must look at them before its next Run.
    int Run(std::vector<std::string> args)
    {
        std::ostringstream out, err;
        const int status = tools::RunArcCommand(args, out, err);
        m_out = out.str();
        m_err = err.str();
        return status;
    }

    // Missing parent folders are made first. The stream is a temporary, closed at the end of its
    // statement, so the bytes are written out before the command reads the file.
    static void WriteHost(const fs::path& p, const Bytes& b)
    {
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
    }
    // A missing file reads as empty Bytes, just like an empty one; a test that expects an empty
    // file has to check that it exists separately.
    static Bytes ReadHost(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::string m_dir;
    std::string m_out, m_err;
};

TEST_F(ArcCommandTest, PackListExtractRoundTrip)
{
    // A picture-sized file, a Japanese name (UTF-8 on disk, CP932 in the
    // index) and a small text.
    Bytes picture(800 * 600 * 3);
    // The fixed seed gives the same picture on each run.
    std::mt19937 rng(3);
    for (std::size_t i = 0; i < picture.size(); ++i)
        picture[i] = static_cast<std::uint8_t>(((i / 3) % 800) / 4 + (rng() % 8 == 0 ? 1 : 0));
    // The cast is needed where u8 literals are made of char8_t, as in C++20.
    const std::string japanese = reinterpret_cast<const char*>(u8"イベントＣＧリスト.csv");
    const fs::path src = fs::path(m_dir) / "src";
    WriteHost(src / "bg01.bmp", picture);
    WriteHost(src / japanese, Bytes{'c', 's', 'v', '\r', '\n'});
    WriteHost(src / "main.txt", Bytes{'h', 'i'});

    for (bool stored : {false, true}) {
        const std::string arc = m_dir + (stored ? "/stored.arc" : "/packed.arc");
        std::vector<std::string> pack = {"pack", "--key", kKey, arc, src.string()};
        if (stored)
            pack.insert(pack.begin() + 1, "--stored");
        ASSERT_EQ(Run(pack), 0) << m_err;

        ASSERT_EQ(Run({"list", "--key", kKey, arc}), 0) << m_err;
        EXPECT_NE(m_out.find(stored ? "stored, 3 entries" : "packed, 3 entries"), std::string::npos) << m_out;
        // The listing must give the name in UTF-8 again, followed by its size between tabs: three
        // letters, CR and LF make 5.
        EXPECT_NE(m_out.find(japanese + "\t5\t"), std::string::npos) << m_out;

        const fs::path out = fs::path(m_dir) / (stored ? "out-stored" : "out-packed");
        ASSERT_EQ(Run({"extract", "--key", kKey, arc, out.string()}), 0) << m_err;
        EXPECT_EQ(ReadHost(out / "bg01.bmp"), picture);
        EXPECT_EQ(ReadHost(out / japanese), (Bytes{'c', 's', 'v', '\r', '\n'}));
        EXPECT_EQ(ReadHost(out / "main.txt"), (Bytes{'h', 'i'}));
        if (!stored) {
            // The picture is 1,440,000 bytes, so the whole packed archive, index and other files
            // included, must stay under 720,000.
            EXPECT_LT(fs::file_size(arc), picture.size() / 2) << "packing finds the picture's repeats";
        }
    }

    // One named file, found without regard to case.
    const fs::path one = fs::path(m_dir) / "one";
    ASSERT_EQ(Run({"extract", "--key", kKey, m_dir + "/packed.arc", one.string(), "MAIN.TXT"}), 0) << m_err;
    // The file comes out under the archive's spelling, not the one asked for.
    EXPECT_TRUE(fs::exists(one / "main.txt"));
    EXPECT_FALSE(fs::exists(one / "bg01.bmp"));

    // A name that is not there fails the command; the others still come out.
    const fs::path two = fs::path(m_dir) / "two";
    EXPECT_EQ(Run({"extract", "--key", kKey, m_dir + "/packed.arc", two.string(), "main.txt", "nosuch.txt"}), 1);
    EXPECT_NE(m_err.find("nosuch.txt: not in the archive"), std::string::npos) << m_err;
    EXPECT_TRUE(fs::exists(two / "main.txt"));
}

TEST_F(ArcCommandTest, PackFromAListAndRefuseEmptyFiles)
{
    WriteHost(fs::path(m_dir) / "a.txt", Bytes{'a'});
    WriteHost(fs::path(m_dir) / "empty.txt", Bytes{});
    // The temporary stream is closed at the semicolon, so the list is complete before the command
    // opens it through the @ argument.
    std::ofstream(m_dir + "/list") << m_dir << "/a.txt\n";
    ASSERT_EQ(Run({"pack", "--key", kKey, m_dir + "/l.arc", "@" + m_dir + "/list"}), 0) << m_err;
    EXPECT_NE(m_out.find("1 files"), std::string::npos);

    EXPECT_EQ(Run({"pack", m_dir + "/e.arc", m_dir + "/empty.txt"}), 1);
    EXPECT_NE(m_err.find("empty"), std::string::npos);
    EXPECT_EQ(Run({"pack", m_dir + "/x.arc", m_dir + "/none"}), 1);
    // An unknown command word has a status of its own, apart from the 1 of a job that failed.
    EXPECT_EQ(Run({"frobnicate"}), 2);
}

TEST_F(ArcCommandTest, ExtractRefusesNamesThatLeaveTheFolder)
{
    const auto bytes = tools::BuildArchive({{"..\\evil.txt", Bytes{'x'}}, {"ok.txt", Bytes{'y'}}}, {true, kKey});
    ASSERT_TRUE(bytes);
    ASSERT_TRUE(tools::WriteFileBytes(m_dir + "/evil.arc", *bytes));
    // The output folder lies two levels down, so a name that climbed one level would land in deep,
    // still inside the temporary folder, where the last check looks for it.
    const fs::path out = fs::path(m_dir) / "deep" / "out";
    // One refused name makes the status 1, yet the other entry is still extracted.
    EXPECT_EQ(Run({"extract", "--key", kKey, m_dir + "/evil.arc", out.string()}), 1);
    EXPECT_NE(m_err.find("unsafe"), std::string::npos);
    EXPECT_TRUE(fs::exists(out / "ok.txt"));
    EXPECT_FALSE(fs::exists(fs::path(m_dir) / "deep" / "evil.txt"));
}

TEST_F(ArcCommandTest, MissingArchiveIsAnError)
{
    EXPECT_EQ(Run({"list", m_dir + "/none.arc"}), 1);
    EXPECT_NE(m_err.find("none.arc"), std::string::npos);
}

TEST_F(ArcCommandTest, PresentEmptyEntriesExtractAsEmptyFiles)
{
    // Size 0 with stored bytes: present to the engine, unlike stored size 0.
    for (bool packed : {true, false}) {
        SCOPED_TRACE(packed ? "packed" : "stored");
        tools::ArcEntry empty("empty.txt", Bytes{});
        // Braces make one byte of value 0 here; Bytes(0) would be an empty vector and so a stored
        // size of 0.
        empty.storedBytes = Bytes{0};
        const auto bytes = tools::BuildArchive({empty, {"full.txt", Bytes{'f'}}}, {packed, kKey});
        ASSERT_TRUE(bytes);
        const std::string arc = m_dir + (packed ? "/packed.arc" : "/stored.arc");
        ASSERT_TRUE(tools::WriteFileBytes(arc, *bytes));
        const fs::path out = fs::path(m_dir) / (packed ? "out-packed" : "out-stored");
        ASSERT_EQ(Run({"extract", "--key", kKey, arc, out.string()}), 0) << m_err;
        // The empty entry must be counted as extracted, not passed over.
        EXPECT_NE(m_out.find("2 files extracted"), std::string::npos) << m_out;
        ASSERT_TRUE(fs::is_regular_file(out / "empty.txt"));
        EXPECT_EQ(fs::file_size(out / "empty.txt"), 0u);
        EXPECT_EQ(ReadHost(out / "full.txt"), Bytes{'f'});
        // Asked for by name too.
        const fs::path one = fs::path(m_dir) / (packed ? "one-packed" : "one-stored");
        ASSERT_EQ(Run({"extract", "--key", kKey, arc, one.string(), "EMPTY.TXT"}), 0) << m_err;
        EXPECT_TRUE(fs::is_regular_file(one / "empty.txt"));
    }
}

TEST_F(ArcCommandTest, NamesMustLeaveRoomForTheirTerminator)
{
    // The index field is 32 bytes ending in a NUL: 31 bytes is the longest name.
    const std::string longest(27, 'n');
    WriteHost(fs::path(m_dir) / "ok" / (longest + ".txt"), Bytes{'o'});
    ASSERT_EQ(Run({"pack", "--key", kKey, m_dir + "/ok.arc", m_dir + "/ok"}), 0) << m_err;
    ASSERT_EQ(Run({"extract", "--key", kKey, m_dir + "/ok.arc", m_dir + "/ok-out"}), 0) << m_err;
    EXPECT_EQ(ReadHost(fs::path(m_dir) / "ok-out" / (longest + ".txt")), Bytes{'o'});

    // One byte too many (27 + 1 + 4 = 32) and far too many (40). Only the last part of the path
    // counts, as the folder above was packed from a path longer than 31 bytes.
    for (const std::string& name : {longest + "n.txt", std::string(40, 'x')}) {
        SCOPED_TRACE(name.size());
        WriteHost(fs::path(m_dir) / name, Bytes{'x'});
        EXPECT_EQ(Run({"pack", m_dir + "/long.arc", (fs::path(m_dir) / name).string()}), 1);
        EXPECT_NE(m_err.find("name must be 1-31 bytes"), std::string::npos) << m_err;
        EXPECT_FALSE(fs::exists(m_dir + "/long.arc"));
    }
    // A double-byte name is counted in CP932 bytes, not UTF-8 ones: 15
    // characters of two bytes and a dot fit.
    const std::string japanese = reinterpret_cast<const char*>(u8"あいうえおかきくけこさしすせそ.");
    WriteHost(fs::path(m_dir) / "jp" / japanese, Bytes{'j'});
    EXPECT_EQ(Run({"pack", m_dir + "/jp.arc", m_dir + "/jp"}), 0) << m_err;
}

TEST_F(ArcCommandTest, BadInputsAreOneMessageAndAFailure)
{
    WriteHost(fs::path(m_dir) / "a.txt", Bytes{'a'});
    fs::create_directories(fs::path(m_dir) / "folder" / "inner");
    fs::create_directories(fs::path(m_dir) / "empty");
    // The first name is a good file, so the folder behind it must fail the whole pack and not just
    // its own line.
    std::ofstream(m_dir + "/folder-list") << m_dir << "/a.txt\n" << m_dir << "/folder\n";
    std::ofstream(m_dir + "/missing-list") << m_dir << "/gone.txt\n";
    // A blank line names no file, which leaves the list empty.
    std::ofstream(m_dir + "/empty-list") << "\n";
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"pack", m_dir + "/out.arc", "@" + m_dir + "/folder"}, "it is a folder"},
        {{"pack", m_dir + "/out.arc", "@" + m_dir + "/folder-list"}, "not a file"},
        {{"pack", m_dir + "/out.arc", "@" + m_dir + "/missing-list"}, "not a file"},
        {{"pack", m_dir + "/out.arc", "@" + m_dir + "/none"}, "cannot read"},
        {{"pack", m_dir + "/out.arc", "@" + m_dir + "/empty-list"}, "nothing to pack"},
        {{"pack", m_dir + "/out.arc", m_dir + "/empty"}, "nothing to pack"},
        {{"pack", m_dir + "/folder", m_dir + "/a.txt"}, "cannot write"},
        {{"list", m_dir + "/folder"}, "cannot open"},
        {{"extract", m_dir + "/folder", m_dir + "/x"}, "cannot open"},
        {{"extract", m_dir + "/good.arc", m_dir + "/a.txt"}, "cannot make the folder"},
    };
    // The last case needs an archive that opens, so that its failure comes from the target, where
    // a plain file stands in the way. Without the @, folder-list is packed as an ordinary file.
    ASSERT_EQ(Run({"pack", m_dir + "/good.arc", m_dir + "/a.txt", m_dir + "/folder-list"}), 0) << m_err;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        EXPECT_EQ(Run(c.args), 1);
        EXPECT_NE(m_err.find(c.message), std::string::npos) << m_err;
        // One newline means one message: a failure must not be reported again on its way out.
        EXPECT_EQ(std::count(m_err.begin(), m_err.end(), '\n'), 1) << m_err;
        // No failed pack may leave an archive behind, not even a partial one.
        EXPECT_FALSE(fs::exists(m_dir + "/out.arc"));
    }
}

} // namespace
