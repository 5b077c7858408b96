#include "platform/msgbox/MessageBox.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <string>
#include <utility>
#include <vector>

namespace {

TEST(MessageBox, SinkReceivesTheBoxWithTheDefaultCaption)
{
    std::vector<std::pair<std::string, std::string>> boxes;
    {
        platform::ScopedMessageBoxSink sink([&](const std::string& t, const std::string& x) { boxes.emplace_back(t, x); });
        platform::MessageBox({}, "text");
        platform::MessageBox("title", "more");
    }
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], std::make_pair(std::string(platform::kDefaultMessageBoxTitle), std::string("text")));
    EXPECT_EQ(boxes[1], std::make_pair(std::string("title"), std::string("more")));
}

// Without a display (the tests run SDL's dummy driver) the box is a line
// on standard error, its CP932 texts turned into UTF-8.
TEST(MessageBox, WithoutADisplayTheTextGoesToStandardErrorAsUtf8)
{
    ASSERT_EQ(setenv("SDL_VIDEODRIVER", "dummy", 1), 0);
    testing::internal::CaptureStderr();
    platform::MessageBox({}, "x.arc\x83\x74\x83\x40\x83\x43\x83\x8B");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, std::string("[") + platform::kDefaultMessageBoxTitle + "] x.arc\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB\n");
}

} // namespace
