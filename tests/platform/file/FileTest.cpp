/*
 * Checks how game paths, written in CP932 with backslashes, reach files on a host that uses UTF-8
 * names and forward slashes. The path tests work on strings alone. The FileTest cases run in a
 * temporary folder of their own and cover lookup regardless of case, folder creation, file status
 * and whole-file replacement. Touch prepares files by their exact UTF-8 names, and the platform
 * functions are then given differently spelled paths.
 */
#include "platform/file/File.h"
#include "platform/file/FilePath.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

class FileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/moriha2-file-XXXXXX";
        // mkdtemp writes the chosen name over the X characters, so pattern has to be a writable
        // array.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Creates missing parent folders too. The stream is a temporary, so the contents are flushed
    // and the file closed before Touch returns.
    void Touch(const std::string& utf8Rel, const std::string& contents = "x")
    {
        const fs::path p = fs::path(m_dir) / fs::u8path(utf8Rel);
        fs::create_directories(p.parent_path());
        std::ofstream(p) << contents;
    }

    std::string m_dir;
};

TEST(FilePath, ToHostPathSplitsOnlyOnRealBackslashes)
{
    // ソ is 83 5C: its trail byte is not a separator.
    EXPECT_EQ(platform::ToHostPath("save\\\x83\x5C\\a.txt"), std::optional<std::string>("save/\xE3\x82\xBD/a.txt"));
    EXPECT_EQ(platform::ToHostPath("a\\b\\c"), std::optional<std::string>("a/b/c"));
    // 85 is a lead byte and 3F cannot follow it, so the whole path is refused.
    EXPECT_EQ(platform::ToHostPath("bad\x85\x3F"), std::nullopt) << "bytes that are not CP932";
}

TEST(FilePath, PlainDataNames)
{
    struct Row {
        const char* name;
        bool plain;
    };
    // Two dots matter only as a complete path part: "a..b.txt" passes, "a/../b" does not, with
    // either kind of slash. The pair 95 5C ends in a backslash byte without being a separator.
    // Absolute paths, drive prefixes and the empty name are refused.
    const Row rows[] = {
        {"movie\\op.bmp", true}, {"a..b.txt", true}, {"\x95\x5C\\x.txt", true},
        {"..\\x", false},        {"movie\\..\\..\\x", false}, {"a/../b", false},
        {"\\etc\\passwd", false}, {"/etc/passwd", false},     {"C:\\x", false},
        {"c:x", false},          {"", false},                {"..", false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(platform::IsPlainDataName(r.name), r.plain) << r.name;
}

TEST_F(FileTest, FindsFilesWhoseCaseDiffers)
{
    Touch("Data/Movie/OP.bmp", "movie");
    Touch("Save/\xE3\x82\xBB\xE3\x83\xBC\xE3\x83\x96.DAT", "save");
    platform::ReadOnlyFile f;
    // Folder names are matched without regard to case as well, not only the last part.
    ASSERT_TRUE(f.Open(m_dir + "\\data\\movie\\op.BMP"));
    EXPECT_EQ(f.Size(), 5u);
    char buf[5];
    ASSERT_TRUE(f.ReadAt(0, buf, 5));
    EXPECT_EQ(std::string(buf, 5), "movie");
    // Five bytes from offset 1 would end at 6 in a file of 5.
    EXPECT_FALSE(f.ReadAt(1, buf, 5)) << "short reads fail";

    // A CP932 name (セーブ) found through its UTF-8 name on disk.
    EXPECT_TRUE(platform::CanOpenForRead(m_dir + "\\save\\\x83\x5A\x81\x5B\x83\x75.dat"));
    EXPECT_FALSE(platform::CanOpenForRead(m_dir + "\\save\\none.dat"));
    EXPECT_FALSE(platform::CanOpenForRead(m_dir + "\\save")) << "a folder is not a file";
}

TEST_F(FileTest, CreateFolderTwiceSucceedsBothTimes)
{
    EXPECT_TRUE(platform::CreateFolder(m_dir + "\\save\\"));
    // A folder that already exists counts as success, but a plain file of that name does not.
    EXPECT_TRUE(platform::CreateFolder(m_dir + "\\save\\"));
    EXPECT_TRUE(fs::is_directory(m_dir + "/save"));
    Touch("file");
    EXPECT_FALSE(platform::CreateFolder(m_dir + "\\file"));
}

TEST_F(FileTest, FileStatus)
{
    Touch("a.arc", "12345");
    platform::FileStatus st;
    ASSERT_TRUE(platform::GetFileStatus(m_dir + "\\A.ARC", st));
    EXPECT_EQ(st.size, 5u);
    EXPECT_NE(st.modifyTime, 0);
    EXPECT_FALSE(platform::GetFileStatus(m_dir + "\\b.arc", st));
    // The failed call clears the time left in st by the successful one.
    EXPECT_EQ(st.modifyTime, 0);
}

} // namespace

namespace {

// A file that cannot be opened also gives an empty string, so compare with non-empty contents or
// check existence separately.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(FileTest, ReplaceFileContentsSwapsTheWholeFile)
{
    const std::string path = m_dir + "/option.dat";
    // The old text is longer, so a tail left over from writing in place would show up.
    Touch("option.dat", "old contents, longer than the new");
    ASSERT_TRUE(platform::ReplaceFileContents(path, "new", 3));
    EXPECT_EQ(ReadAll(path), "new");
    EXPECT_FALSE(fs::exists(path + ".tmp"));
    ASSERT_TRUE(platform::WriteWholeFile(m_dir + "\\fresh.dat", "", 0)) << "an empty file through a game path";
    EXPECT_TRUE(fs::exists(m_dir + "/fresh.dat"));
}

TEST_F(FileTest, AFailedReplaceLeavesTheOldFile)
{
    const std::string path = m_dir + "/save.dat";
    Touch("save.dat", "precious");
    // The temporary file cannot be made where a folder of its name stands.
    fs::create_directory(path + ".tmp");
    EXPECT_FALSE(platform::ReplaceFileContents(path, "lost", 4));
    EXPECT_EQ(ReadAll(path), "precious");
    // Missing parent folders are not created on the way.
    EXPECT_FALSE(platform::ReplaceFileContents(m_dir + "/no/such/folder/x.dat", "x", 1));
    EXPECT_FALSE(platform::ReplaceFileContents("", "x", 1));
}

} // namespace
