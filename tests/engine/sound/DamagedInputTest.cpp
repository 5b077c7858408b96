// Truncated and corrupted files through every reader: each must open or
// refuse cleanly and every read must end (run under ASan in CI).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "SoundTestSupport.h"
#include "engine/sound/CAcm.h"
#include "engine/sound/CMp3.h"
#include "engine/sound/COggVorbis.h"
#include "engine/sound/CRiffWave.h"
#include "engine/util/CLogFile.h"

using soundtest::Bytes;

namespace {

// Damaged copies of a file: cut at several lengths, and with runs of bytes
// overwritten in the middle.
std::vector<Bytes> Damaged(const Bytes& file)
{
    std::vector<Bytes> out;
    for (double cut : {0.0, 0.01, 0.1, 0.5, 0.9, 0.999})
        out.emplace_back(file.begin(), file.begin() + static_cast<long>(file.size() * cut));
    std::mt19937 rng(7);
    for (int i = 0; i < 6; ++i) {
        Bytes b = file;
        const std::size_t at = rng() % b.size();
        const std::size_t len = 1 + rng() % 300;
        for (std::size_t k = at; k < at + len && k < b.size(); ++k)
            b[k] = static_cast<BYTE>(rng());
        out.push_back(std::move(b));
    }
    return out;
}

// Keeps every line the engine logs.
class LogLines : public CLogFile {
public:
    LogLines() : m_old(SetEngineLog(this)) {}
    ~LogLines() override { SetEngineLog(m_old); }
    void Write(const char* text) override
    {
        lines.push_back(text);
        CLogFile::Write(text);
    }
    bool Has(const std::string& part) const
    {
        for (const std::string& line : lines)
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }
    std::vector<std::string> lines;

private:
    CLogFile* m_old;
};

// An MP3 in RIFF whose signature was damaged: "RIFF" became FF FF 46 46,
// a Layer I header at 48 kHz, so the file reads as raw MP3 pinned to
// 48 kHz, while the frames inside are 22,050 Hz and their info frame claims
// 385 million frames. Resampling them to 48 kHz was set up by walking every
// claimed frame: 20 seconds and more inside one decoder call.
Bytes RateChangingMp3()
{
    const Bytes mp3 = tools::EncodeMp3(tools::MakeTone16(22050, 1, {tools::Tone(440, 0.15, 22050)}), 1, 22050, {});
    Bytes file = tools::BuildMp3Wave(mp3, 1, 22050, 128);
    file[0] = 0xFF;
    file[1] = 0xFF;
    const auto info = std::search(file.begin(), file.end(), std::begin("Info"), std::end("Info") - 1);
    EXPECT_NE(info, file.end());
    if (info != file.end() && info + 12 <= file.end()) {
        EXPECT_NE(info[7] & 1, 0) << "the info frame holds a frame count";
        info[8] = 0x17;
    }
    return file;
}

} // namespace

TEST(DamagedInput, Mp3WhoseRateChangesEndsWhereItChanges)
{
    // Nothing before the 22,050 Hz frames decodes, so nothing is left: the
    // static conversion answers "size 0" and streaming refuses the file,
    // each after one bounded pass over it.
    const Bytes file = RateChangingMp3();
    const auto size = static_cast<DWORD>(file.size());
    {
        LogLines log;
        CAcm acm;
        EXPECT_EQ(acm.Open(file.data(), size), 4);
        EXPECT_FALSE(acm.IsOpen());
    }
    for (int loop : {0, 1}) {
        SCOPED_TRACE(loop);
        LogLines log;
        CMp3 mp3;
        EXPECT_EQ(mp3.OpenStreaming(file.data(), size), 1);
        EXPECT_TRUE(log.Has("CMp3::Refill the sample rate changes"));
        EXPECT_TRUE(log.Has("give no sound: refused"));
        EXPECT_FALSE(mp3.IsOpen());
        Bytes target(1000, 0xEE);
        EXPECT_EQ(mp3.CopyPcm(target.data(), 1000, loop), 99);
        EXPECT_EQ(target, Bytes(1000, 0));
    }
}

TEST(DamagedInput, Mp3StreamStopsAtAChangeOfRate)
{
    // Two files run together, the second at half the rate: the stream is
    // the first alone, and with looping it starts again from its own start.
    const Bytes first = tools::EncodeMp3(tools::MakeTone16(44100, 2, {tools::Tone(440, 0.5, 44100)}), 2, 44100, {});
    const Bytes second = tools::EncodeMp3(tools::MakeTone16(22050, 2, {tools::Tone(880, 0.5, 22050)}), 2, 22050, {});
    Bytes both = first;
    both.insert(both.end(), second.begin(), second.end());
    const Bytes expected = soundtest::DecodeMp3Direct(first);
    ASSERT_GT(expected.size(), 44100u);

    for (int loop : {0, 1}) {
        SCOPED_TRACE(loop);
        LogLines log;
        CMp3 mp3;
        ASSERT_EQ(mp3.OpenStreaming(both.data(), static_cast<DWORD>(both.size())), 0);
        Bytes target(expected.size() + 1000, 0xEE);
        const int answer = mp3.CopyPcm(target.data(), static_cast<DWORD>(target.size()), loop);
        EXPECT_TRUE(log.Has("CMp3::Refill the sample rate changes"));
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), target.begin()));
        if (loop) {
            EXPECT_NE(answer, 99);
            EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + 1000, target.begin() + expected.size()));
        } else {
            EXPECT_EQ(answer, 99);
            EXPECT_EQ(Bytes(target.begin() + static_cast<long>(expected.size()), target.end()), Bytes(1000, 0));
        }
    }
}

TEST(DamagedInput, OggReadsEnd)
{
    for (const Bytes& b : Damaged(soundtest::StepStereoOgg().file)) {
        for (int loop : {0, 1}) {
            COggVorbis ogg;
            if (ogg.OpenCopy(b.data(), static_cast<DWORD>(b.size())) != 0)
                continue;
            ogg.SetLoopPoint(loop ? 0 : 700);
            Bytes target(100000);
            int answer = 0;
            for (int i = 0; i < 20 && answer != 99; ++i)
                answer = ogg.Read(target.data(), static_cast<DWORD>(target.size()), loop);
        }
    }
}

TEST(DamagedInput, Mp3ConversionsEnd)
{
    tools::Mp3Options vbr;
    vbr.vbr = true;
    vbr.id3v2 = vbr.id3v1 = true;
    const Bytes file = tools::EncodeMp3(tools::MakeTone16(44100, 2, {tools::Tone(440, 1.5, 44100)}), 2, 44100, vbr);
    for (const Bytes& b : Damaged(file)) {
        CAcm acm;
        if (acm.Open(b.data(), static_cast<DWORD>(b.size())) == 0) {
            Bytes pcm(acm.GetDestSize() + 4096);
            EXPECT_EQ(acm.Convert(pcm.data()), 0);
        }
        for (int loop : {0, 1}) {
            CMp3 mp3;
            if (mp3.OpenStreaming(b.data(), static_cast<DWORD>(b.size())) != 0)
                continue;
            Bytes target(176400);
            for (int i = 0; i < 8; ++i)
                if (mp3.CopyPcm(target.data(), static_cast<DWORD>(target.size()), loop) == 99)
                    break;
        }
    }
}

TEST(DamagedInput, WaveCutAtEveryLength)
{
    const Bytes wave = tools::BuildPcmWave(2, 44100, 16, tools::MakeTonePcm(44100, 2, 16, {{440, 3000}}));
    for (std::size_t n = 0; n < 200; ++n) {
        const Bytes cut(wave.begin(), wave.begin() + static_cast<long>(n));
        CRiffWave w;
        const int r = w.Parse(cut.data(), static_cast<DWORD>(cut.size()));
        if (r == 0) {
            EXPECT_LE(w.GetData() + w.GetDataSize(), cut.data() + cut.size());
        }
        CMp3 mp3;
        if (mp3.OpenStreaming(cut.data(), static_cast<DWORD>(cut.size())) == 0) {
            Bytes target(5000);
            mp3.CopyPcm(target.data(), 5000, 1);
        }
    }
}
