// Looping sounds through SDL's real audio path: the "disk" driver writes
// what our mixer produced, in real time, to a file that the test reads back.
// The refill chain runs on the real timer thread.
#include "SoundTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/sound/CSoundBuffer.h"
#include "engine/sound/CSoundManager.h"
#include "tools/sound/Mp3Writer.h"
#include "tools/sound/ToneGenerator.h"
#include "tools/sound/WaveWriter.h"

namespace {

long FileSize(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return 0;
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fclose(f);
    return size;
}

std::vector<std::int16_t> PlayThroughDisk(const tools::Bytes& file, unsigned ms)
{
    char dir[] = "/tmp/moriha2-disk-XXXXXX";
    if (!mkdtemp(dir))
        return {};
    const std::string path = std::string(dir) + "/out.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    unsetenv("SDL_DISKAUDIODELAY"); // paced in real time, like a sound card
    {
        CSoundManager manager;
        EXPECT_EQ(manager.Init(nullptr), 0);
        CSoundBuffer b;
        EXPECT_EQ(manager.CreateBuffer(&b, file.data(), static_cast<DWORD>(file.size()), CSoundManager::kStream), 0);
        EXPECT_EQ(b.Play(1), 0);
        // Until the driver has written ms of sound: a busy machine only
        // makes that take longer, it does not shorten the capture.
        const long wanted = static_cast<long>(ms) * 44100 / 1000 * 4;
        for (int waited = 0; waited < 30000 && FileSize(path) < wanted; waited += 10)
            usleep(10000);
        EXPECT_EQ(b.IsPlaying(), 1);
        b.Release();
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    rmdir(dir);
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// Where the first frames of pcm begin in out, or npos.
std::size_t FindStart(const std::vector<std::int16_t>& out, const std::vector<std::int16_t>& pcm)
{
    const std::size_t probe = 2 * 256;
    for (std::size_t s = 0; s + probe <= out.size(); s += 2) {
        if (std::memcmp(out.data() + s, pcm.data() + 0, probe * 2) == 0)
            return s;
    }
    return std::string::npos;
}

void ExpectLoopedExactly(const std::vector<std::int16_t>& out, const std::vector<std::int16_t>& pcm,
                         std::size_t minSamples)
{
    const std::size_t start = FindStart(out, pcm);
    ASSERT_NE(start, std::string::npos);
    ASSERT_GE(out.size() - start, minSamples);
    for (std::size_t i = 0; i < minSamples; ++i)
        ASSERT_EQ(out[start + i], pcm[i % pcm.size()]) << "sample " << i;
}

TEST(SoundDisk, LoopingOggIsWrittenSampleForSample)
{
    const auto& ogg = soundtest::StepStereoOgg(); // 1.3 s
    const auto out = PlayThroughDisk(ogg.file, 2200);
    const std::vector<std::int16_t> pcm = [&] {
        std::vector<std::int16_t> s(ogg.reference.size() / 2);
        std::memcpy(s.data(), ogg.reference.data(), s.size() * 2);
        return s;
    }();
    ExpectLoopedExactly(out, pcm, 2 * 44100 * 18 / 10);
}

TEST(SoundDisk, ShortLoopingWaveIsWrittenSampleForSample)
{
    const auto pcm = tools::MakeTone16(44100, 2, {tools::Tone(440, 0.3, 44100), tools::Tone(880, 0.1, 44100)});
    const auto out = PlayThroughDisk(tools::BuildPcmWave(2, 44100, 16, tools::ToBytes(pcm)), 1600);
    ExpectLoopedExactly(out, pcm, 2 * 44100);
}

TEST(SoundDisk, LoopingMp3KeepsSounding)
{
    const auto pcm = tools::MakeTone16(44100, 2, {tools::Tone(1000, 0.6, 44100)});
    const auto out = PlayThroughDisk(tools::EncodeMp3(pcm, 2, 44100), 1800);
    std::size_t start = 0;
    while (start < out.size() && std::abs(out[start]) < 2000)
        ++start;
    start &= ~std::size_t(1);
    ASSERT_GT(out.size(), start + 2 * 44100 * 14 / 10);
    // Past two repeats, every 50 ms holds the tone.
    for (std::size_t f = start / 2 + 2205; f + 2205 < start / 2 + 44100 * 14 / 10; f += 2205) {
        double sum = 0;
        for (std::size_t i = 0; i < 2205; ++i)
            sum += double(out[2 * (f + i)]) * out[2 * (f + i)];
        EXPECT_GT(std::sqrt(sum / 2205), 5000.0) << "frame " << f;
    }
    EXPECT_EQ(soundtest::DominantFrequency(tools::Bytes(reinterpret_cast<const std::uint8_t*>(out.data()),
                                                        reinterpret_cast<const std::uint8_t*>(out.data() + out.size())),
                                           2, 44100, start / 2 + 44100, 4410, {500, 1000, 2000}),
              1000);
}

} // namespace
