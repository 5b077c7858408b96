/*
 * Runs the sound command in process and collects its two output streams, so that status, message
 * and files can be checked. Each test gets its own temporary folder, made before it and removed
 * after it. Run overwrites the captured text, so checks have to follow their own call. One test
 * writes each file type, the other goes through refused arguments and expects the folder to stay
 * empty.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tools/sound/SoundCommand.h"

namespace {

namespace fs = std::filesystem;

class SoundCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X in place, so the pattern has to be a writable array.
        char pattern[] = "/tmp/moriha2-sound-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    int Run(std::vector<std::string> args)
    {
        std::ostringstream out, err;
        const int status = tools::RunSoundCommand(args, out, err);
        m_out = out.str();
        m_err = err.str();
        return status;
    }

    std::string m_dir;
    std::string m_out, m_err;
};

TEST_F(SoundCommandTest, WritesEachKind)
{
    for (const char* name : {"/a.wav", "/a.ogg", "/a.mp3"}) {
        SCOPED_TRACE(name);
        // At this rate 0.25 s is 5,512.5 frames and the 0.1 s at frequency 0 is 2,205; the half
        // frame rounds up, which gives the 7,718 frames expected below.
        ASSERT_EQ(Run({m_dir + name, "--rate", "22050", "--channels", "1", "440:0.25", "0:0.1"}), 0) << m_err;
        EXPECT_GT(fs::file_size(m_dir + name), 1000u);
    }
    // 16-bit mono PCM: 0.35 s at 22,050 Hz after a 44-byte header.
    EXPECT_EQ(fs::file_size(m_dir + "/a.wav"), 44u + 2u * 7718u);
    ASSERT_EQ(Run({m_dir + "/b.wav", "--riff-mp3", "--kbps", "64", "880:0.2"}), 0) << m_err;
}

TEST_F(SoundCommandTest, BadArgumentsAreOneMessageAndNoFile)
{
    const std::string out = m_dir + "/out.wav";
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message;
    };
    // Status 2 stands for bad arguments, 1 for a file that cannot be written. -440:1 is taken as a
    // tone despite its dash, and nan and inf are refused although standard number parsers accept
    // them. Two tones of 400 s are each short enough, but their sum of 800 s is not.
    const Case cases[] = {
        {{out, "440:-1"}, 2, "negative"},
        {{out, "-440:1"}, 2, "negative"},
        {{out, "440:abc"}, 2, "two numbers"},
        {{out, "abc:1"}, 2, "two numbers"},
        {{out, "440:1x"}, 2, "two numbers"},
        {{out, "440:nan"}, 2, "two numbers"},
        {{out, "440:inf"}, 2, "two numbers"},
        {{out, "440:"}, 2, "two numbers"},
        {{out, "440:0"}, 2, "no time"},
        {{out, "440:400", "440:400"}, 2, "more than 600 seconds"},
        {{out, "30000:1"}, 2, "above half the rate"},
        {{out, "--rate", "2000000000", "440:1"}, 2, "--rate"},
        {{out, "--rate", "-5", "440:1"}, 2, "--rate"},
        {{out, "--rate", "44100.5", "440:1"}, 2, "--rate"},
        {{out, "--rate", "fast", "440:1"}, 2, "--rate"},
        {{out, "--channels", "3", "440:1"}, 2, "--channels"},
        {{out, "--bits", "12", "440:1"}, 2, "--bits"},
        {{out, "--kbps", "9999", "440:1"}, 2, "--kbps"},
        {{out, "--vbr", "x", "440:1"}, 2, "--vbr"},
        {{out, "--quality", "2", "440:1"}, 2, "--quality"},
        {{out, "440:1", "--rate"}, 2, "needs a value"},
        {{out, "--loud", "440:1"}, 2, "unknown argument"},
        {{out, "--rate", "22050"}, 2, "no tones"},
        {{m_dir + "/out.flac", "440:1"}, 2, ".wav, .ogg or .mp3"},
        {{m_dir + "/no/such/out.wav", "440:0.1"}, 1, "cannot write"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1]);
        EXPECT_EQ(Run(c.args), c.status);
        EXPECT_NE(m_err.find(c.message), std::string::npos) << m_err;
        // rfind limited to position 0 tests that the message starts with the program's name.
        EXPECT_EQ(m_err.rfind("moriha2-sound: ", 0), 0u) << m_err;
        EXPECT_TRUE(m_out.empty());
    }
    // One check after all the rows: a refused command may not leave even an empty file.
    EXPECT_TRUE(fs::is_empty(m_dir));
}

} // namespace
