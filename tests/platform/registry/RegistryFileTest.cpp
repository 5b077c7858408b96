/*
 * Checks RegistryFile, which keeps the values of one registry key and reads and writes them as
 * .reg text. Parse and Load turn text into values and collect broken lines in Problems; SetString
 * and SetDword fill the same store, and Serialize and Save turn it back into text. The text is
 * UTF-8 while strings in memory are CP932, so both directions convert and either can meet a
 * character it has to refuse. Most tests stay in memory, but the saving test uses a temporary
 * directory and the last one changes environment variables of the process.
 */
#include "platform/registry/RegistryFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using platform::RegistryFile;

// Serves both as input and as expected output. Backslashes stand single in a key line of the file,
// whereas in a quoted value they are doubled.
const std::string kKeyLine = "[HKEY_CURRENT_USER\\Software\\QUILL\\MORIHA2]";

TEST(RegistryFile, ReadsStringsAndDwordsOfItsKey)
{
    // The other key comes first with the same value name, so a reader that ignored key lines would
    // be caught.
    const std::string text = "Windows Registry Editor Version 5.00\r\n"
                             "\r\n"
                             "[HKEY_CURRENT_USER\\Software\\Other]\r\n"
                             "\"INSTALL_PATH\"=\"/elsewhere/\"\r\n"
                             "\r\n" +
                             kKeyLine +
                             "\r\n"
                             "\"INSTALL_PATH\"=\"/home/\xE9\x9C\xA7/game/\"\r\n" // 霧 in UTF-8
                             "\"Quoted\"=\"a\\\\b\\\"c\"\r\n"
                             "\"INSTALL_TYPE\"=dword:0000002A\r\n"
                             "; a comment\r\n"
                             "@=\"default\"\r\n";
    RegistryFile reg;
    ASSERT_TRUE(reg.Parse(text));
    EXPECT_TRUE(reg.Problems().empty());
    // The three UTF-8 bytes E9 9C A7 come back as the two CP932 bytes 96 B6.
    EXPECT_EQ(reg.GetString("install_path"), std::optional<std::string>("/home/\x96\xB6/game/")) << "names fold case; text is CP932";
    EXPECT_EQ(reg.GetString("Quoted"), std::optional<std::string>("a\\b\"c"));
    EXPECT_EQ(reg.GetDword("INSTALL_TYPE"), std::optional<std::uint32_t>(42));
    EXPECT_EQ(reg.GetString("INSTALL_TYPE"), std::nullopt) << "a dword is not a string";
    // INSTALL_PATH, Quoted and INSTALL_TYPE. The comment and the key's default value are neither
    // stored nor reported as problems.
    EXPECT_EQ(reg.Values().size(), 3u);
}

TEST(RegistryFile, HeaderLineIsOptionalAndLfWorks)
{
    RegistryFile reg;
    ASSERT_TRUE(reg.Parse(kKeyLine + "\n\"A\"=\"x\"\n"));
    EXPECT_EQ(reg.GetString("A"), std::optional<std::string>("x"));
}

TEST(RegistryFile, TextWithoutTheKeyIsAnAbsentKey)
{
    RegistryFile reg;
    EXPECT_FALSE(reg.Parse(""));
    // The parent key doesn't count: the whole path has to match. The false result means that the
    // key was not found.
    EXPECT_FALSE(reg.Parse("[HKEY_CURRENT_USER\\Software\\QUILL]\n\"A\"=\"x\"\n"));
    EXPECT_EQ(reg.GetString("A"), std::nullopt) << "values of another key are not ours";
}

// Broken lines are skipped with a reason; the rest of the key still reads.
TEST(RegistryFile, BrokenLinesAreReportedAndSkipped)
{
    struct Row {
        const char* line;
        // Only a part of the reason is compared, so its wording may change around it.
        const char* reasonPart;
    };
    const Row rows[] = {
        {"\"A\"=\"no end", "closing quote"},
        {"\"A\"=\"C:\\dir\"", "backslash"},
        {"\"A\"", "no '='"},
        {"\"A\"=hex:01,02", "value type"},
        {"\"A\"=dword:123456789", "hex digits"},
        {"\"A\"=dword:xyz", "hex digits"},
        {"\"A\"=dword:", "hex digits"},
        {"\"A\"=\"x\" trailing", "after the closing quote"},
        {"\"A\"=\"\xFF\xFE\"", "not UTF-8"},
        {"\"A\"=\"\xF0\x9F\x98\x80\"", "no CP932"},
        {"\"\"=\"x\"", "empty value name"},
        {"INSTALL_PATH=/x", "neither a key"},
        {"[HKEY_CURRENT_USER", "closing bracket"},
    };
    for (const Row& r : rows) {
        RegistryFile reg;
        // The key line is repeated after the broken line because that line may itself be a key
        // line; B then surely belongs to our key again. It also shows that a key may occur twice
        // and its values add up.
        const std::string text = kKeyLine + "\n" + r.line + "\n" + kKeyLine + "\n\"B\"=\"ok\"\n";
        EXPECT_TRUE(reg.Parse(text)) << r.line;
        EXPECT_EQ(reg.GetString("A"), std::nullopt) << r.line;
        EXPECT_EQ(reg.GetString("B"), std::optional<std::string>("ok")) << r.line;
        ASSERT_EQ(reg.Problems().size(), 1u) << r.line;
        EXPECT_EQ(reg.Problems()[0].line, 2) << r.line;
        EXPECT_NE(reg.Problems()[0].reason.find(r.reasonPart), std::string::npos)
            << r.line << " -> " << reg.Problems()[0].reason;
    }
}

TEST(RegistryFile, ValueBeforeAnyKeyIsAProblem)
{
    RegistryFile reg;
    // Here the return value is false as well, because no key line was found, while the problem
    // names the stray value.
    EXPECT_FALSE(reg.Parse("\"A\"=\"x\"\n"));
    ASSERT_EQ(reg.Problems().size(), 1u);
    EXPECT_EQ(reg.GetString("A"), std::nullopt);
}

// The data as a buffer of maxBytes would receive it: a string with its
// NUL, a dword as four little-endian bytes; what does not fit is missing.
TEST(RegistryFile, QueryMirrorsAFixedBuffer)
{
    RegistryFile reg;
    reg.SetString("S", "123");
    reg.SetString("Long", "12345");
    reg.SetDword("D", 0x01020304);
    // Three characters and the NUL just fill 4 bytes; "12345" needs 6 and is missing as a whole,
    // not cut short. The explicit length keeps the NUL in the expected string.
    EXPECT_EQ(reg.Query("S", 4), std::optional<std::string>(std::string("123\0", 4)));
    EXPECT_EQ(reg.Query("Long", 4), std::nullopt);
    EXPECT_EQ(reg.Query("D", 4), std::optional<std::string>("\x04\x03\x02\x01"));
    EXPECT_EQ(reg.Query("D", 3), std::nullopt);
    // An absent value and one that doesn't fit give the same answer.
    EXPECT_EQ(reg.Query("none", 260), std::nullopt);
}

TEST(RegistryFile, SerializeReadsBackAndSaveReplacesTheFile)
{
    RegistryFile reg;
    reg.SetString("INSTALL_PATH", "/x/\x96\xB6\\\"y\"/"); // 霧, a backslash and quotes
    reg.SetDword("INSTALL_TYPE", 0xFFFFFFFF);
    reg.SetString("install_path", "/z/");                  // replaces, keeps the first spelling
    const std::optional<std::string> text = reg.Serialize();
    ASSERT_TRUE(text);
    // The replaced value keeps its first place as well as its spelling. Lines end in LF, and
    // dwords have eight lowercase hex digits.
    EXPECT_EQ(*text, "Windows Registry Editor Version 5.00\n\n" + kKeyLine +
                         "\n\"INSTALL_PATH\"=\"/z/\"\n\"INSTALL_TYPE\"=dword:ffffffff\n");

    // The backslash and quotes were overwritten above, so this value takes the escapes through the
    // round trip.
    reg.SetString("Tricky", "\x96\xB6\\\"y\"");
    RegistryFile back;
    ASSERT_TRUE(back.Parse(*reg.Serialize()));
    EXPECT_EQ(back.GetString("Tricky"), reg.GetString("Tricky"));
    EXPECT_EQ(back.GetDword("INSTALL_TYPE"), std::optional<std::uint32_t>(0xFFFFFFFF));

    // An array and not a pointer to a literal, because mkdtemp writes the final name into it.
    char pattern[] = "/tmp/moriha2-reg-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    // The QUILL directory doesn't exist yet, so Save has to create it.
    const std::string path = std::string(pattern) + "/QUILL/MORIHA2.reg";
    ASSERT_TRUE(reg.Save(path));
    ASSERT_TRUE(reg.Save(path)) << "saving over an old file";
    RegistryFile loaded;
    ASSERT_TRUE(loaded.Load(path));
    EXPECT_EQ(loaded.GetString("Tricky"), reg.GetString("Tricky"));
    EXPECT_FALSE(fs::exists(path + ".tmp"));
    EXPECT_FALSE(loaded.Load(std::string(pattern) + "/missing.reg"));
    fs::remove_all(pattern);
}

TEST(RegistryFile, TextThatCannotBeWrittenIsRefused)
{
    RegistryFile reg;
    reg.SetString("A", "line\nbreak");
    // SetString takes the text; it is refused on writing, and one such value withholds the whole
    // output.
    EXPECT_EQ(reg.Serialize(), std::nullopt);
    RegistryFile bad;
    bad.SetString("A", "\x85\x3F"); // not CP932
    EXPECT_EQ(bad.Serialize(), std::nullopt);
    EXPECT_FALSE(bad.Save("/tmp/never-written-moriha2.reg"));
    // The refusal must come before a file is created.
    EXPECT_FALSE(fs::exists("/tmp/never-written-moriha2.reg"));
}

TEST(RegistryFile, PathFollowsTheEnvironment)
{
    const char* oldReg = std::getenv("MORIHA2_REGISTRY");
    // Copied at once, because the setenv below may change the text that getenv pointed to.
    const std::string saved = oldReg ? oldReg : "";
    setenv("MORIHA2_REGISTRY", "/tmp/a.reg", 1);
    EXPECT_EQ(platform::RegistryFilePath(), "/tmp/a.reg");
    // Each variable hides the next, so it has to go before the following one can be tested.
    unsetenv("MORIHA2_REGISTRY");
    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(platform::RegistryFilePath(), "/cfg/QUILL/MORIHA2.reg");
    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", "/home/u", 1);
    EXPECT_EQ(platform::RegistryFilePath(), "/home/u/.config/QUILL/MORIHA2.reg");
    if (oldReg)
        setenv("MORIHA2_REGISTRY", saved.c_str(), 1);
}

} // namespace
