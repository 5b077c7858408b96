// Truncated and corrupted files through every reader: each must open or
// refuse cleanly and every read must end (run under ASan in CI).
#include <gtest/gtest.h>

#include <random>

#include "SoundTestSupport.h"
#include "engine/sound/CAcm.h"
#include "engine/sound/CMp3.h"
#include "engine/sound/COggVorbis.h"
#include "engine/sound/CRiffWave.h"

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

} // namespace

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
