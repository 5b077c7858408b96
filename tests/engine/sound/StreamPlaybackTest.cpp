// Stream buffers over the real decoders, rendered offline: loops are exact
// and gapless, loop points are found by their tone, and streams that do not
// loop end at the third exhausted refill.
#include "SoundBufferTestSupport.h"
#include "SoundTestSupport.h"

#include <gtest/gtest.h>

#include "engine/util/CLogFile.h"

namespace {

using soundtest::SoundEnv;
using soundtest::ToSamples;

// The return value is CreateBuffer's own code, which the tests compare with 0 for success.
int CreateStream(SoundEnv& env, CSoundBuffer& b, const tools::Bytes& file)
{
    return env.manager->CreateBuffer(&b, file.data(), static_cast<DWORD>(file.size()), CSoundManager::kStream);
}

// out (44.1 kHz stereo) must be pcm (the same layout) repeated end to end.
void ExpectCyclic(const std::vector<std::int16_t>& out, const std::vector<std::int16_t>& pcm)
{
    // An empty pcm would make the modulo below divide by zero. The ASSERT leaves only this helper,
    // so the calling test still runs on.
    ASSERT_FALSE(pcm.empty());
    // ASSERT stops at the first wrong sample; one slipped sample would otherwise report nearly
    // every sample after it.
    for (std::size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], pcm[i % pcm.size()]) << "sample " << i << " (pass " << i / pcm.size() << ")";
}

TEST(StreamPlayback, OggLoopRepeatsExactly)
{
    const auto& ogg = soundtest::StepStereoOgg(); // 1.3 s stereo 44.1 kHz
    SoundEnv env;
    CSoundBuffer b;
    ASSERT_EQ(CreateStream(env, b, ogg.file), 0);
    // One second of 16-bit stereo: 44100 * 2 channels * 2 bytes = 176400.
    EXPECT_EQ(b.GetRingSize(), 176400u);
    ASSERT_EQ(b.Play(1), 0);
    // 4000 ms over a 1.3 s file crosses the loop seam three times, so a sample lost or doubled at
    // a seam shifts the rest and fails.
    ExpectCyclic(env.Render(4000), ToSamples(ogg.reference));
    EXPECT_EQ(b.IsPlaying(), 1);
}

TEST(StreamPlayback, ShortOggEndsAtTheThirdExhaustedRefillAndPlaysAgain)
{
    const auto& ogg = soundtest::ShortMonoOgg(); // 0.3 s mono 22,050 Hz
    SoundEnv env;
    CSoundBuffer b;
    ASSERT_EQ(CreateStream(env, b, ogg.file), 0);
    EXPECT_EQ(b.GetRingSize(), 44100u);
    ASSERT_EQ(b.Play(0), 0);
    // The sound is over after 300 ms, yet the buffer must still count as playing at 1490 ms and
    // have stopped by 1500 ms.
    const auto first = env.Render(1490);
    EXPECT_EQ(b.IsPlaying(), 1);
    EXPECT_GT(soundtest::RmsFrames(first, 441, 8820), 5000.0);
    // The sound ends near frame 13230 (0.3 s * 44100). Exactly 0.0 from frame 14000 on means that
    // no old ring data is heard again while the stream waits to stop.
    EXPECT_EQ(soundtest::RmsFrames(first, 14000, 44100), 0.0);
    env.Render(10);
    EXPECT_EQ(b.IsPlaying(), 0);
    // rfind with position 0 matches only at the start, so this is a prefix test; the number after
    // "a = " is left open. GetLast holds just the newest message, so nothing may be logged after
    // this one.
    EXPECT_EQ(EngineLog().GetLast().rfind("CSoundBufferStream SILENCE!! but... a = ", 0), 0u);
    EXPECT_EQ(env.timer.GetPendingCount(), 0u);

    // The same buffer is played again without being created anew, so Play has to start the decoder
    // from the beginning.
    ASSERT_EQ(b.Play(0), 0);
    const auto again = env.Render(500);
    EXPECT_TRUE(std::equal(again.begin(), again.end(), first.begin()));
}

TEST(StreamPlayback, ShortOggLoopsWithoutAGap)
{
    const auto& ogg = soundtest::ShortMonoOgg();
    SoundEnv env;
    CSoundBuffer b;
    ASSERT_EQ(CreateStream(env, b, ogg.file), 0);
    ASSERT_EQ(b.Play(1), 0);
    const auto out = env.Render(3000);
    // The quietest window is measured, because an average over ten passes would hide a short gap.
    // The samples are interleaved stereo, so half of out.size() is the frame count.
    EXPECT_GT(soundtest::MinWindowRms(out, 0, out.size() / 2), 3000.0);
    EXPECT_EQ(soundtest::ToneAt(out, 44100, 4410, {440, 880}), 440);
}

TEST(StreamPlayback, ShortOggWithALoopPointRepeatsWithoutAGap)
{
    const auto& ogg = soundtest::ShortMonoOgg();
    SoundEnv env;
    CSoundBuffer b;
    ASSERT_EQ(CreateStream(env, b, ogg.file), 0);
    // Play gets 0 below, so the loop point alone must keep the stream going: 300 ms first, then
    // passes of 200 ms.
    b.SetLoopPoint(100);
    ASSERT_EQ(b.Play(0), 0);
    const auto out = env.Render(3000);
    EXPECT_GT(soundtest::MinWindowRms(out, 0, out.size() / 2), 3000.0);
    EXPECT_EQ(b.IsPlaying(), 1);
}

TEST(StreamPlayback, OggLoopPointRepeatsFromThatTime)
{
    const auto& ogg = soundtest::TwoToneOgg(); // 440 Hz to 2 s, then 880 Hz to 3 s
    SoundEnv env;
    CSoundBuffer b;
    ASSERT_EQ(CreateStream(env, b, ogg.file), 0);
    b.SetLoopPoint(2000);
    ASSERT_EQ(b.Play(0), 0);
    const auto out = env.Render(7000);
    const std::vector<double> tones = {440, 880};
    EXPECT_EQ(soundtest::ToneAt(out, 44100, 4410, tones), 440);
    EXPECT_EQ(soundtest::ToneAt(out, 110250, 4410, tones), 880);
    // With the loop at 2 s, 3.2 s plays file time 2.2 s and 6.5 s plays 2.5 s, both 880 Hz. A
    // restart from 0 would give 0.2 s and 0.5 s, which are 440 Hz.
    for (double t : {3.2, 4.1, 5.05, 6.5})
        EXPECT_EQ(soundtest::ToneAt(out, static_cast<std::size_t>(t * 44100), 4410, tones), 880) << t;
    EXPECT_GT(soundtest::MinWindowRms(out, 0, out.size() / 2), 3000.0);
    EXPECT_EQ(b.IsPlaying(), 1);
}

// Unlike the Ogg streams above, an MP3 stream does not repeat for a loop point; only Play(1) loops
// it.
TEST(StreamPlayback, Mp3WithALoopPointPlaysOnceAndStops)
{
    const auto pcm = tools::MakeTone16(44100, 2, {tools::Tone(1000, 2.0, 44100)});
    const auto mp3 = tools::EncodeMp3(pcm, 2, 44100);
    SoundEnv env;
    CSoundBuffer b;
    ASSERT_EQ(CreateStream(env, b, mp3), 0);
    b.SetLoopPoint(500);
    ASSERT_EQ(b.Play(0), 0);
    const auto out = env.Render(5000);
    EXPECT_GT(soundtest::RmsFrames(out, 4410, 70000), 5000.0);
    // Silence is checked from 2.3 s, not 2.0 s, since MP3 coding pads the sound and its decoded
    // end is not exact.
    EXPECT_EQ(soundtest::RmsFrames(out, 44100 * 23 / 10, 44100), 0.0);
    EXPECT_EQ(b.IsPlaying(), 0);
}

TEST(StreamPlayback, Mp3LoopNeverEnds)
{
    const auto pcm = tools::MakeTone16(44100, 2, {tools::Tone(1000, 1.5, 44100)});
    const auto mp3 = tools::EncodeMp3(pcm, 2, 44100);
    SoundEnv env;
    CSoundBuffer b;
    ASSERT_EQ(CreateStream(env, b, mp3), 0);
    ASSERT_EQ(b.Play(1), 0);
    const auto out = env.Render(5000);
    EXPECT_EQ(b.IsPlaying(), 1);
    // The ends fall near 1.5, 3.0 and 4.5 s, so the last three times lie soon after a seam. Only
    // loudness is compared, as MP3 does not return the exact samples.
    for (double t : {0.5, 1.7, 3.2, 4.6})
        EXPECT_GT(soundtest::RmsFrames(out, static_cast<std::size_t>(t * 44100), 2205), 5000.0) << t;
}

TEST(StreamPlayback, LoopingWaveStreamsLoopExactly)
{
    // Whole blocks of PCM end exactly at a block: the end must still be seen.
    for (double seconds : {1.5, 0.25}) {
        // The short 660 Hz tail marks the end of the file, so a seam in the wrong place cannot
        // pass as more of the same tone. The lengths, 1.55 s and 0.3 s, lie on either side of the
        // one-second ring.
        const auto pcm = tools::MakeTone16(44100, 2, {tools::Tone(440, seconds, 44100), tools::Tone(660, 0.05, 44100)});
        const auto wave = tools::BuildPcmWave(2, 44100, 16, tools::ToBytes(pcm));
        SoundEnv env;
        CSoundBuffer b;
        ASSERT_EQ(CreateStream(env, b, wave), 0);
        ASSERT_EQ(b.Play(1), 0);
        ExpectCyclic(env.Render(4000), pcm);
        EXPECT_EQ(b.IsPlaying(), 1) << seconds;
    }
}

TEST(StreamPlayback, EightBitMonoWaveIsResampledAndEnds)
{
    const auto pcm = tools::MakeTonePcm(11025, 1, 8, {tools::Tone(440, 1.2, 11025)});
    const auto wave = tools::BuildPcmWave(1, 11025, 8, pcm);
    SoundEnv env;
    CSoundBuffer b;
    ASSERT_EQ(CreateStream(env, b, wave), 0);
    EXPECT_EQ(b.GetRingSize(), 11025u);
    ASSERT_EQ(b.Play(0), 0);
    const auto out = env.Render(3500);
    // 220 and 880 are offered so that playback at half or double speed is told apart from the
    // right pitch.
    EXPECT_EQ(soundtest::ToneAt(out, 22050, 4410, {220, 440, 880}), 440);
    EXPECT_GT(soundtest::MinWindowRms(out, 0, 44100), 3000.0);
    EXPECT_EQ(b.IsPlaying(), 0);
}

// The byte rate a WAVE file states is not trusted: a stream's ring is one
// second of the layout, and a static buffer refuses the record as it lies.
TEST(StreamPlayback, WaveWithADamagedByteRate)
{
    const auto pcm = tools::MakeTone16(44100, 2, {tools::Tone(440, 0.2, 44100)});
    tools::Bytes wave = tools::BuildPcmWave(2, 44100, 16, tools::ToBytes(pcm));
    // The offsets patched below hold only if the fmt chunk comes first: its data starts at 20 and
    // the byte rate is at 28 to 31.
    ASSERT_EQ(std::string(wave.begin() + 12, wave.begin() + 16), "fmt ");
    // Little-endian FF FF FF 0F is 268,435,455 bytes a second, where the true rate is 176,400.
    wave[28] = 0xFF;
    wave[29] = 0xFF;
    wave[30] = 0xFF;
    wave[31] = 0x0F;
    SoundEnv env;
    CSoundBuffer stream;
    ASSERT_EQ(CreateStream(env, stream, wave), 0);
    EXPECT_EQ(stream.GetRingSize(), 176400u);
    ASSERT_EQ(stream.Play(0), 0);
    const auto out = env.Render(200);
    // 200 ms is 8820 frames, or 17640 samples, which is the whole of pcm and the whole of out.
    EXPECT_TRUE(std::equal(pcm.begin(), pcm.begin() + 2 * 8820, out.begin()));

    CSoundBuffer fixed;
    EXPECT_EQ(fixed.CreateStaticSoundBuffer(CSoundManager::GetDirectSound(), wave.data(),
                                            static_cast<DWORD>(wave.size())),
              7);
    // A refused file must leave no buffer behind.
    EXPECT_EQ(fixed.GetBuffer(), nullptr);
}

} // namespace
