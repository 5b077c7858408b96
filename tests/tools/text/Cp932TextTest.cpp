/*
 * Checks the conversion of UTF-8 text to CP932 and the scrambling of library files, first as
 * functions and then through the whole command. Scrambled output is judged by the game's own
 * descrambler, so writer and reader cannot drift apart. The command tests work in a temporary
 * folder and check the status together with the file or the message.
 */
#include "game/runtime/data/LibFile.h"
#include "game/runtime/files/ArchiveConfig.h"
#include "tools/text/Cp932Text.h"
#include "tools/text/TextCommand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

// In C++20 a u8 literal consists of char8_t, from which no std::string can be built; the cast
// reads the same bytes as char.
std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

TEST(Cp932Text, ConvertsAndEndsEveryLineWithCrLf)
{
    // A line feed, a pair and a lone carriage return each become one pair. The last line has no
    // ending and gets none.
    EXPECT_EQ(tools::Utf8ToCp932Text(U8(u8"決定\nb\r\nc\rd")), std::optional<std::string>("\x8C\x88\x92\xE8\r\nb\r\nc\r\nd"));
    // ～ is U+FF5E, 81 60 in CP932.
    EXPECT_EQ(tools::Utf8ToCp932Text(U8(u8"霧葉２～")), std::optional<std::string>("\x96\xB6\x97\x74\x82\x51\x81\x60"));
    std::string error;
    EXPECT_EQ(tools::Utf8ToCp932Text(U8(u8"ok\nno \U0001F600 here\n"), &error), std::nullopt);
    EXPECT_EQ(error, "line 2 has a character without a CP932 form");
}

TEST(Cp932Text, LibScramblingIsUndoneByTheGame)
{
    // 83 5C is one character whose second byte equals a backslash, so it would suffer if the bytes
    // were treated as plain ASCII text.
    const std::string text = "a,b\r\n\x83\x5C\r\n";
    std::vector<std::uint8_t> bytes = tools::ScrambleLib(text, kLibKey);
    EXPECT_NE(std::string(bytes.begin(), bytes.end()), text);
    // The scrambling adds to the byte: 0x61 + 0x96 = 0xF7.
    EXPECT_EQ(bytes[0], static_cast<std::uint8_t>('a' + 0x96));
    DescrambleIfLib("system2.lib", bytes.data(), bytes.size());
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), text);
}

TEST(Cp932Text, CommandLine)
{
    char pattern[] = "/tmp/moriha2-text-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // the command reads it.
    std::ofstream(dir + "/in.txt") << U8(u8"決定\n");
    std::ostringstream out, err;
    // The key arrives as UTF-8 and has to become the bytes the game's descrambler works with, or
    // the text would not come back below.
    ASSERT_EQ(tools::RunTextCommand({"--lib", U8(u8"霧葉夜"), dir + "/in.txt", dir + "/out.lib"}, out, err), 0)
        << err.str();
    std::ifstream in(dir + "/out.lib", std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    DescrambleIfLib("out.lib", bytes.data(), bytes.size());
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "\x8C\x88\x92\xE8\r\n");
    EXPECT_EQ(tools::RunTextCommand({dir + "/in.txt"}, out, err), 2);
    std::filesystem::remove_all(dir);
}

TEST(Cp932Text, BadInputsAreOneMessageAndAFailure)
{
    char pattern[] = "/tmp/moriha2-text-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    std::filesystem::create_directories(dir + "/folder");
    std::ofstream(dir + "/in.txt") << "ok\n";
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message;
    };
    // Status 1 stands for files that cannot be read or written, 2 for arguments that are wrong in
    // themselves, such as an empty key or a third path.
    const Case cases[] = {
        {{dir + "/folder", dir + "/out.txt"}, 1, "it is a folder"},
        {{dir + "/none.txt", dir + "/out.txt"}, 1, "none.txt"},
        {{dir + "/in.txt", dir + "/folder"}, 1, "cannot write"},
        {{dir + "/in.txt", dir + "/no/such/out.txt"}, 1, "cannot create"},
        {{"--lib", "", dir + "/in.txt", dir + "/out.lib"}, 2, "key"},
        {{dir + "/in.txt", dir + "/out.txt", "extra"}, 2, "usage"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        std::ostringstream out, err;
        EXPECT_EQ(tools::RunTextCommand(c.args, out, err), c.status);
        const std::string said = err.str();
        EXPECT_NE(said.find(c.message), std::string::npos) << said;
        // Exactly one line break means one message, with no second error following from the first.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_TRUE(out.str().empty());
    }
    EXPECT_FALSE(std::filesystem::exists(dir + "/out.txt"));
    std::filesystem::remove_all(dir);
}

} // namespace
