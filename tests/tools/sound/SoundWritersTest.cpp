/*
 * Checks the sound writers on the bytes they return, with no file involved. The tone generator
 * supplies the samples for the Ogg and MP3 encoders, whose output is searched for the marks that
 * decoders look for. The WAVE builders get hand-made data and are compared at fixed offsets, with
 * small helpers that read little-endian numbers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "tools/sound/Mp3Writer.h"
#include "tools/sound/OggWriter.h"
#include "tools/sound/ToneGenerator.h"
#include "tools/sound/WaveWriter.h"

using tools::Bytes;

namespace {

std::uint32_t U32(const Bytes& b, std::size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

std::uint16_t U16(const Bytes& b, std::size_t at)
{
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

// Looks for text lying wholly between from and to, with to cut to the size of the buffer; from
// must not lie past that end. std::search returns the end of its range when it finds nothing,
// hence the comparison.
bool Contains(const Bytes& b, std::size_t from, std::size_t to, const char* text)
{
    const std::size_t n = std::strlen(text);
    return std::search(b.begin() + static_cast<long>(from), b.begin() + static_cast<long>(std::min(to, b.size())),
                       text, text + n) != b.begin() + static_cast<long>(std::min(to, b.size()));
}

} // namespace

TEST(WaveWriter, PcmFileIsByteExact)
{
    const Bytes pcm = {0x80, 0x81, 0x7F};
    const Bytes w = tools::BuildPcmWave(1, 22050, 8, pcm);
    // The 3 data bytes are followed by a pad byte, which makes 48 in all. The RIFF size leaves out
    // the first 8 and is 40, while the data size stays 3 without the pad. 22050 is 0x5622, stored
    // low byte first.
    const Bytes expected = {'R', 'I', 'F', 'F', 40, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                            16, 0, 0, 0, 1, 0, 1, 0, 0x22, 0x56, 0, 0, 0x22, 0x56, 0, 0,
                            1, 0, 8, 0, 'd', 'a', 't', 'a', 3, 0, 0, 0, 0x80, 0x81, 0x7F, 0};
    EXPECT_EQ(w, expected);

    const Bytes s = tools::BuildPcmWave(2, 48000, 16, Bytes(16, 0));
    EXPECT_EQ(U32(s, 24), 48000u);
    EXPECT_EQ(U32(s, 28), 192000u);
    EXPECT_EQ(U16(s, 32), 4);
    EXPECT_EQ(U16(s, 34), 16);
    EXPECT_EQ(U32(s, 40), 16u);
}

TEST(WaveWriter, Mp3InRiffCarriesItsFormatRecord)
{
    // These are filler bytes and no real MP3 frames, so the header values have to come from the
    // arguments.
    const Bytes frames(1000, 0xFF);
    const Bytes w = tools::BuildMp3Wave(frames, 2, 44100, 128);
    ASSERT_EQ(std::string(w.begin() + 12, w.begin() + 16), "fmt ");
    // The record is 18 bytes and 12 more for MP3. 128 kbit/s are 16,000 bytes a second, and the
    // block size is 144 * 128,000 / 44,100 = 417.96, cut to 417.
    EXPECT_EQ(U32(w, 16), 30u);
    EXPECT_EQ(U16(w, 20), 0x55);
    EXPECT_EQ(U32(w, 28), 16000u);
    EXPECT_EQ(U16(w, 32), 1);
    EXPECT_EQ(U16(w, 36), 12);
    EXPECT_EQ(U16(w, 38), 1);      // id
    EXPECT_EQ(U32(w, 40), 2u);     // flags
    EXPECT_EQ(U16(w, 44), 417);    // block size
    EXPECT_TRUE(Contains(w, 0, w.size(), "data"));
}

TEST(ToneGenerator, FramesLevelsAndPitch)
{
    // A tone is a frequency and a number of frames, so 10 + 8000 mono frames of 8 bits make 8010
    // bytes. Frequency 0 is silence, which is 128 in unsigned samples.
    const Bytes eight = tools::MakeTonePcm(8000, 1, 8, {{0, 10}, {1000, 8000}});
    ASSERT_EQ(eight.size(), 8010u);
    EXPECT_TRUE(std::all_of(eight.begin(), eight.begin() + 10, [](std::uint8_t v) { return v == 128; }));
    const std::vector<std::int16_t> s = tools::MakeTone16(44100, 2, {tools::Tone(440, 1.0, 44100)});
    ASSERT_EQ(s.size(), 88200u);
    int crossings = 0;
    for (std::size_t i = 2; i < s.size(); i += 2) {
        EXPECT_EQ(s[i], s[i + 1]);
        // Compares neighbouring samples of the first channel. A 440 Hz tone changes sign twice a
        // cycle, about 880 times in this one second.
        crossings += (s[i - 2] < 0) != (s[i] < 0);
    }
    EXPECT_NEAR(crossings, 880, 2);
}

TEST(EncodedWriters, OggIsDeterministicAndMp3TagsSitWhereDecodersLook)
{
    const std::vector<std::int16_t> tone = tools::MakeTone16(44100, 2, {tools::Tone(440, 0.5, 44100)});
    const Bytes a = tools::EncodeOgg(tone, 2, 44100);
    // An Ogg stream carries a serial number; one drawn anew for each call would make the two
    // results differ.
    EXPECT_EQ(a, tools::EncodeOgg(tone, 2, 44100));
    ASSERT_GT(a.size(), 4u);
    EXPECT_EQ(std::string(a.begin(), a.begin() + 4), "OggS");

    tools::Mp3Options o;
    o.id3v2 = o.id3v1 = true;
    const Bytes tagged = tools::EncodeMp3(tone, 2, 44100, o);
    ASSERT_GT(tagged.size(), 300u);
    EXPECT_EQ(std::string(tagged.begin(), tagged.begin() + 3), "ID3");
    EXPECT_EQ(std::string(tagged.end() - 128, tagged.end() - 125), "TAG");

    const Bytes cbr = tools::EncodeMp3(tone, 2, 44100);
    EXPECT_EQ(cbr[0], 0xFF);
    EXPECT_TRUE(Contains(cbr, 0, 417, "Info"));
    tools::Mp3Options v;
    v.vbr = true;
    const Bytes vbr = tools::EncodeMp3(tone, 2, 44100, v);
    // Even at 320 kbit/s a frame of this rate takes about 1,045 bytes, so 1,500 cover the first
    // frame whatever its bitrate.
    EXPECT_TRUE(Contains(vbr, 0, 1500, "Xing"));
}
