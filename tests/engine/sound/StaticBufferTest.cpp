// Static buffers from every kind of file, and every way their creation fails.
#include "SoundBufferTestSupport.h"
#include "SoundTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

#include "engine/util/CLogFile.h"
#include "tools/sound/SndfileWaveWriter.h"

namespace {

using soundtest::SoundEnv;

// Goes through the manager, so env must be initialised; the answer is CreateBuffer's, 0 for
// success.
int CreateStatic(SoundEnv& env, CSoundBuffer& b, const tools::Bytes& file)
{
    return env.manager->CreateBuffer(&b, file.data(), static_cast<DWORD>(file.size()), CSoundManager::kStatic);
}

// Reads back all that a buffer holds, and its format if asked. The buffer must exist: GetBuffer is
// not checked for null. The size is found by bisection, relying on Lock to refuse any length
// beyond the buffer's end.
tools::Bytes Contents(CSoundBuffer& b, WAVEFORMATEX* format = nullptr)
{
    platform::SoundBuffer* dsb = b.GetBuffer();
    WAVEFORMATEX f;
    dsb->GetFormat(&f);
    if (format)
        *format = f;
    // The size is not asked of the buffer: lock ever larger until refused.
    DWORD size = f.nBlockAlign;
    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD n1 = 0;
    DWORD n2 = 0;
    DWORD lo = 0;
    // The upper bound of the search, 134,217,728 bytes; a larger buffer would be read back cut to
    // this.
    DWORD hi = 1u << 27;
    while (lo < hi) {
        // Rounded up so that the search always moves on: with lo 4 and hi 5 it tries 5. Rounded
        // down it would try 4 again and never end. It also keeps mid above 0.
        const DWORD mid = lo + (hi - lo + 1) / 2;
        if (dsb->Lock(0, mid, &p1, &n1, &p2, &n2, 0) == DS_OK) {
            // Each successful trial is unlocked at once, with 0 bytes reported as written, since
            // nothing was changed.
            dsb->Unlock(p1, 0, p2, 0);
            lo = mid;
        } else {
            hi = mid - 1;
        }
    }
    size = lo;
    tools::Bytes out(size);
    dsb->Lock(0, size, &p1, &n1, &p2, &n2, 0);
    // A lock from offset 0 to the buffer's end does not wrap, so the first piece holds everything
    // and the second is not needed.
    std::memcpy(out.data(), p1, n1);
    dsb->Unlock(p1, 0, p2, 0);
    return out;
}

TEST(StaticBuffer, PcmWaveIsHeldAsItIs)
{
    const auto pcm = tools::MakeTonePcm(11025, 1, 8, {tools::Tone(440, 0.5, 11025)});
    SoundEnv env;
    CSoundBuffer b;
    ASSERT_EQ(CreateStatic(env, b, tools::BuildPcmWave(1, 11025, 8, pcm)), 0);
    EXPECT_EQ(b.GetKind(), CSoundBuffer::kStatic);
    EXPECT_EQ(CSoundManager::GetStreamCount(), 0u);
    WAVEFORMATEX f;
    EXPECT_EQ(Contents(b, &f), pcm);
    EXPECT_EQ(f.nSamplesPerSec, 11025u);
    EXPECT_EQ(f.wBitsPerSample, 8);
    // Comparing the whole list also shows that just one buffer was created on the device.
    EXPECT_EQ(env.device->GetCreatedFlags(), (std::vector<DWORD>{0x80E0}));

    // Played once it stops at its end; looping it goes on.
    ASSERT_EQ(b.Play(0), 0);
    EXPECT_EQ(env.timer.GetPendingCount(), 0u); // static buffers have no refill chain
    // The sound lasts 0.5 s and the output runs at 44.1 kHz, so it ends near frame 22,050 of the
    // 30,870 rendered.
    const auto out = env.Render(700);
    // The octaves on either side are candidates too: playing at half or double the right rate
    // would show as 220 or 880.
    EXPECT_EQ(soundtest::ToneAt(out, 4410, 4410, {220, 440, 880}), 440);
    // Starts 441 frames, or 10 ms, after the end of the sound, which leaves one render step of
    // slack before silence is demanded.
    EXPECT_EQ(soundtest::RmsFrames(out, 44100 / 2 + 441, 4410), 0.0);
    EXPECT_EQ(b.IsPlaying(), 0);
    ASSERT_EQ(b.Play(1), 0);
    // More than twice the length of the sound, so a buffer that did not loop would have stopped by
    // now.
    env.Render(1200);
    EXPECT_EQ(b.IsPlaying(), 1);
    b.Stop();
    EXPECT_EQ(b.IsPlaying(), 0);
    EXPECT_EQ(Contents(b), pcm); // Stop leaves a static buffer's contents alone
}

TEST(StaticBuffer, OggIsDecodedWhole)
{
    const auto& ogg = soundtest::StepStereoOgg();
    SoundEnv env;
    CSoundBuffer b;
    ASSERT_EQ(CreateStatic(env, b, ogg.file), 0);
    WAVEFORMATEX f;
    // Equal byte for byte to vorbisfile's own decode, so neither the end nor the block joins may
    // lose or add samples.
    EXPECT_EQ(Contents(b, &f), ogg.reference);
    EXPECT_EQ(f.nChannels, 2);
    EXPECT_EQ(f.nSamplesPerSec, 44100u);
    EXPECT_EQ(f.cbSize, COggVorbis::kFormatExtraSize); // handed on as the decoder gives it
}

TEST(StaticBuffer, Mp3RawAndInRiffAreConverted)
{
    const auto pcm = tools::MakeTone16(44100, 2, {tools::Tone(1000, 1.0, 44100)});
    const auto mp3 = tools::EncodeMp3(pcm, 2, 44100);
    // The same MP3 stream bare and inside a RIFF file; both must end up as plain 16-bit PCM. Each
    // gets its own environment.
    for (const tools::Bytes& file : {mp3, tools::BuildMp3Wave(mp3, 2, 44100, 128)}) {
        SoundEnv env;
        CSoundBuffer b;
        ASSERT_EQ(CreateStatic(env, b, file), 0);
        WAVEFORMATEX f;
        const tools::Bytes got = Contents(b, &f);
        EXPECT_EQ(f, MakePcm16Format(2, 44100));
        // MP3 works in frames of 1152 samples and the encoder pads, so the length is only near one
        // second: 176,400 bytes, give or take two frames of 4608 bytes.
        EXPECT_NEAR(static_cast<double>(got.size()), 44100.0 * 4, 1152.0 * 4 * 2);
        const auto samples = soundtest::ToSamples(got);
        EXPECT_EQ(soundtest::ToneAt(samples, 11025, 4410, {500, 1000, 2000}), 1000);
    }
}

TEST(StaticBuffer, AdpcmWaveIsConverted)
{
    const auto pcm = tools::MakeTone16(22050, 1, {tools::Tone(440, 0.5, 22050)});
    const auto wave = tools::EncodeWaveWithSndfile(pcm, 1, 22050, tools::WaveCodec::ImaAdpcm);
    // Stops here if the encoder produced nothing, so that a missing codec does not look like a
    // failure of the buffer.
    ASSERT_FALSE(wave.empty());
    SoundEnv env;
    CSoundBuffer b;
    ASSERT_EQ(CreateStatic(env, b, wave), 0);
    WAVEFORMATEX f;
    // Only the format is wanted here. ADPCM is lossy, so the sound is judged by its tone and not
    // by its bytes.
    Contents(b, &f);
    EXPECT_EQ(f, MakePcm16Format(1, 22050));
    ASSERT_EQ(b.Play(0), 0);
    const auto out = env.Render(400);
    EXPECT_EQ(soundtest::ToneAt(out, 4410, 4410, {220, 440, 880}), 440);
}

TEST(StaticBuffer, TruncatedDataChunkHoldsWhatIsThere)
{
    const auto pcm = tools::MakeTonePcm(22050, 1, 16, {tools::Tone(440, 0.2, 22050)});
    // The data chunk claims 0x7FFFFFF0 bytes, but only 8820 follow (0.2 s of mono 16-bit). The
    // buffer must be sized by what is there, not by the claim.
    tools::Bytes wave = tools::BuildRiff(
        "WAVE", {{"fmt ", tools::FormatChunkBody(1, 1, 22050, 44100, 2, 16)}, {"data", pcm, 0x7FFFFFF0}});
    SoundEnv env;
    CSoundBuffer b;
    ASSERT_EQ(CreateStatic(env, b, wave), 0);
    EXPECT_EQ(Contents(b), pcm);
}

TEST(StaticBuffer, FailureCodesAndLogLines)
{
    const auto pcm = tools::MakeTonePcm(22050, 1, 16, {tools::Tone(440, 0.1, 22050)});
    const tools::Bytes fmt = tools::FormatChunkBody(1, 1, 22050, 44100, 2, 16);
    tools::Bytes junk(300, 0x00);
    tools::Bytes mpeg2(300, 0x00);
    // Differs from junk in these two bytes alone, and that moves the expected answer from 7 to 8.
    mpeg2[0] = 0xFF;
    mpeg2[1] = 0xF3;
    // One failing creation: the bytes, the device faults to set (0 for none), and the answer and
    // log line expected. Both are compared because neither is unique: 7 stands for junk as well as
    // for a refused device buffer, and only the log line tells them apart.
    struct Case {
        const char* what;
        tools::Bytes bytes;
        int refuse;
        int failLock;
        int failUnlock;
        int code;
        const char* log;
    };
    // The rows go roughly in the order of the work: opening, recognising the file, fmt, data,
    // format tag, device buffer, Lock, Unlock. With data before fmt the answer is 5, as if there
    // were no data chunk, so the order of chunks matters.
    const Case cases[] = {
        {"empty", {}, 0, 0, 0, 2, "CSoundBuffer::CreateStaticSoundBuffer : mmioOpenの失敗"},
        {"junk", junk, 0, 0, 0, 7, "CSoundBuffer::CreateStaticSoundBuffer : Waveファイルでない"},
        {"tiny", tools::Bytes(100, 0x41), 0, 0, 0, 5, "CSoundBuffer::CreateStaticSoundBuffer : Waveファイルでない"},
        {"mpeg2", mpeg2, 0, 0, 0, 8, "CSoundBuffer::CreateStaticSoundBuffer : Waveファイルでない"},
        {"ogg without samples", soundtest::EmptyOgg().file, 0, 0, 0, 7,
         "CSoundBuffer::CreateStaticSoundBuffer : Waveファイルでない"},
        {"no fmt", tools::BuildRiff("WAVE", {{"data", pcm}}), 0, 0, 0, 4,
         "CSoundBuffer::CreateStaticSoundBuffer : fmtチャンクが指定できない"},
        {"short fmt", tools::BuildRiff("WAVE", {{"fmt ", tools::Bytes(fmt.begin(), fmt.begin() + 14)}, {"data", pcm}}),
         0, 0, 0, 4, "CSoundBuffer::CreateStaticSoundBuffer : fmtチャンクが指定できない"},
        {"data first", tools::BuildRiff("WAVE", {{"data", pcm}, {"fmt ", fmt}}), 0, 0, 0, 5,
         "CSoundBuffer::CreateStaticSoundBuffer : データチャンクなさげ"},
        {"unknown tag",
         tools::BuildRiff("WAVE", {{"fmt ", tools::FormatChunkBody(0x1234, 1, 22050, 44100, 2, 16)}, {"data", pcm}}),
         0, 0, 0, 6, "CSoundBuffer::非対応のWAVE FORMAT"},
        {"refused", tools::BuildPcmWave(1, 22050, 16, pcm), 2, 0, 0, 7,
         "CSoundBuffer::CreateStatocSoundBufferのCreateSoundBuffer()で失敗"},
        {"24-bit", tools::BuildRiff("WAVE", {{"fmt ", tools::FormatChunkBody(1, 1, 22050, 66150, 3, 24)}, {"data", pcm}}),
         0, 0, 0, 7, "CSoundBuffer::CreateStatocSoundBufferのCreateSoundBuffer()で失敗"},
        {"lock", tools::BuildPcmWave(1, 22050, 16, pcm), 0, 1, 0, 8,
         "CSoundBuffer::CreateStaticSoundBufferのLock()に失敗"},
        {"unlock", tools::BuildPcmWave(1, 22050, 16, pcm), 0, 0, 1, 10,
         "CSoundBuffer::CreateStaticSoundBufferのUnlock()に失敗"},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so that no fault or voice is carried over from the last one.
        SoundEnv env;
        CSoundBuffer b;
        // A working buffer first: a failed creation leaves nothing of it.
        ASSERT_EQ(CreateStatic(env, b, tools::BuildPcmWave(1, 22050, 16, pcm)), 0);
        // Set only after the working buffer is made; earlier, the faults would hit that creation
        // instead.
        auto& faults = env.device->GetFaults();
        faults.refuseCreates = c.refuse;
        faults.failLocks = c.failLock;
        faults.failUnlocks = c.failUnlock;
        // The empty case passes a real null pointer, since data() of an empty vector need not be
        // null.
        const BYTE* data = c.bytes.empty() ? nullptr : c.bytes.data();
        // Called on the buffer itself and not through the manager, to check this method's own
        // answer.
        EXPECT_EQ(b.CreateStaticSoundBuffer(env.device.get(), data, static_cast<DWORD>(c.bytes.size())), c.code)
            << c.what;
        // Read straight after the creation, before another call can add a line.
        EXPECT_EQ(EngineLog().GetLast(), c.log) << c.what;
        EXPECT_EQ(b.GetBuffer(), nullptr) << c.what;
        EXPECT_EQ(b.Play(0), 1) << c.what;
        EXPECT_EQ(b.IsPlaying(), 0) << c.what;
        // The earlier buffer's voice must have left the mixer too, not just the pointer in b.
        EXPECT_EQ(env.device->GetMixer().GetVoiceCount(), 0u) << c.what;
    }
}

TEST(StaticBuffer, LoadedByNameAndMadeAgainAfterALoss)
{
    const auto pcm = tools::MakeTonePcm(22050, 2, 16, {tools::Tone(440, 0.2, 22050)});
    char path[] = "/tmp/moriha2-static-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // mkstemp is used only to reserve a unique name; the file is written again by path below.
    close(fd);
    ASSERT_TRUE(tools::WriteFileBytes(path, tools::BuildPcmWave(2, 22050, 16, pcm)));

    SoundEnv env;
    CSoundBuffer b;
    // A missing file answers 1, and the same object can still be loaded afterwards.
    EXPECT_EQ(b.CreateStaticFromFile(env.device.get(), "/nonexistent/moriha2.wav"), 1);
    ASSERT_EQ(b.CreateStaticFromFile(env.device.get(), path), 0);
    EXPECT_EQ(b.GetFileName(), path);
    EXPECT_EQ(b.GetKind(), CSoundBuffer::kStatic);
    env.device->LoseBuffers();
    // The buffer was given a name rather than bytes, so its sound can be fetched again after the
    // loss. The file must therefore stay until the end of the test.
    EXPECT_EQ(b.RestoreIfLost(), 0);
    ASSERT_NE(b.GetBuffer(), nullptr);
    EXPECT_EQ(Contents(b), pcm);
    std::remove(path);
}

} // namespace
