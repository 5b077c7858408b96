#include "engine/util/CLogFile.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

TEST(LogFile, KeepsTheLastMessageAndWritesNoFileInModeZero)
{
    CLogFile log("/nonexistent-dir/errorlog.txt");
    log.Printf("CSoundBuffer::ReadStream %s %d", "x", 7);
    EXPECT_EQ(log.GetLast(), "CSoundBuffer::ReadStream x 7");
    log.PrintInt(-12);
    EXPECT_EQ(log.GetLast(), "-12");
}

TEST(LogFile, LineFormat)
{
    const std::string line = CLogFile::FormatLine("hello");
    EXPECT_TRUE(std::regex_match(line, std::regex(R"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d : hello\n)"))) << line;
}

TEST(LogFile, LongMessagesAreCutAtACharacterBoundary)
{
    CLogFile log;
    log.Printf("%s", std::string(600, 'a').c_str());
    EXPECT_EQ(log.GetLast().size(), 511u);

    // 510 ASCII bytes then a two-byte character: the pair would straddle the
    // 511-byte limit, so it is dropped whole.
    std::string text(510, 'b');
    text += "\x83\x5C";
    log.Printf("%s", text.c_str());
    EXPECT_EQ(log.GetLast(), std::string(510, 'b'));
}

} // namespace
