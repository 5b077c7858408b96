// CSoundBuffer against a fake decoder and the fake device: the refill
// arithmetic and answers, the end of a stream, playback states, levels and
// every creation failure.
#include "SoundBufferTestSupport.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/util/CLogFile.h"

namespace {

using soundtest::FakeDecoderBuffer;
using soundtest::FakeSource;
using soundtest::SoundEnv;

const BYTE kAnyBytes[4] = {1, 2, 3, 4};
// One second of 16-bit stereo at 44100 Hz: 44100 frames of 4 bytes.
constexpr DWORD kRing = 176400;

// Moves the play cursor without rendering or advancing the timer, so a test can pick the region
// that the next ReadStream fills. A failed ASSERT here leaves this helper, not the calling test.
void SetPlay(CSoundBuffer& b, DWORD bytes) { ASSERT_EQ(b.GetBuffer()->SetCurrentPosition(bytes), DS_OK); }

DWORD PlayCursor(CSoundBuffer& b)
{
    DWORD play = 0;
    DWORD write = 0;
    b.GetBuffer()->GetCurrentPosition(&play, &write);
    return play;
}

LONG DeviceVolume(CSoundBuffer& b)
{
    // Starts at 1, which lies outside the volume range, so a GetVolume that writes nothing cannot
    // pass for a real level.
    LONG v = 1;
    b.GetBuffer()->GetVolume(&v);
    return v;
}

// Checks rendered frames [from, to) against the source's frames starting at
// sourceFrame, wrapping at length when looping.
void ExpectSource(const std::vector<std::int16_t>& out, std::size_t from, std::size_t to, DWORD sourceFrame,
                  DWORD length)
{
    // Frames are interleaved left and right. With sourceFrame 0 and length 13230, rendered frame
    // 13230 is compared with source frame 0 again. A stream that does not loop must not be checked
    // past its length, as the modulo would expect a repeat.
    for (std::size_t f = from; f < to; ++f) {
        const DWORD s = static_cast<DWORD>((sourceFrame + (f - from)) % length);
        ASSERT_EQ(out[2 * f], FakeSource::SampleAt(s, 0)) << "frame " << f;
        ASSERT_EQ(out[2 * f + 1], FakeSource::SampleAt(s, 1)) << "frame " << f;
    }
}

void ExpectSilence(const std::vector<std::int16_t>& out, std::size_t from, std::size_t to)
{
    for (std::size_t f = from; f < to; ++f)
        ASSERT_EQ(out[2 * f], 0) << "frame " << f;
}

// A refill writes from the write offset up to the play cursor, the part already heard. When the
// cursor is at or before the offset, it writes to the end of the ring and then from 0 to the
// cursor, which takes two Decode calls.
TEST(SoundBufferRefill, CountsAndRegionsFollowThePlayCursor)
{
    SoundEnv env;
    FakeSource src;
    FakeDecoderBuffer b(src);
    ASSERT_EQ(env.manager->CreateBuffer(&b, kAnyBytes, 4, CSoundManager::kStream), 0);
    EXPECT_EQ(b.GetRingSize(), kRing);
    ASSERT_EQ(b.Play(1), 0);

    struct Step {
        DWORD play;
        // Bytes asked of the first Decode. From offset 100000 with the cursor at 100000 this is
        // 176400 - 100000 = 76400, followed by 100000 from the start.
        DWORD first;
        DWORD second; // 0 = one region
        // The write offset after the refill.
        DWORD woff;
    };
    const Step steps[] = {
        {88200, 88200, 0, 88200},
        {0, 88200, 0, kRing},          // up to the end; the offset stays at the ring size
        {1000, 1000, 0, 1000},         // which the next refill takes as 0
        {100000, 99000, 0, 100000},
        {100000, 76400, 100000, 100000}, // the cursor at the offset: the whole ring
        {170000, 70000, 0, 170000},
        {10000, 6400, 10000, 10000},
    };
    // The order of the steps matters, since each refill starts at the offset the one before it
    // left: 170000 after the sixth step leaves 6400 to the end in the seventh.
    for (const Step& s : steps) {
        SetPlay(b, s.play);
        // Emptied so that the size below counts the regions of this refill alone.
        src.decodes.clear();
        EXPECT_EQ(b.ReadStream(), 1) << s.play;
        ASSERT_EQ(src.decodes.size(), s.second ? 2u : 1u) << s.play;
        // The 1 in the pair is the loop flag given to Play, handed on to Decode.
        EXPECT_EQ(src.decodes[0], std::make_pair(s.first, 1)) << s.play;
        if (s.second) {
            EXPECT_EQ(src.decodes[1], std::make_pair(s.second, 1)) << s.play;
        }
        EXPECT_EQ(b.GetWriteOffset(), s.woff) << s.play;
    }
}

TEST(SoundBufferRefill, AnswersAndLogLines)
{
    SoundEnv env;
    FakeSource src;
    src.totalFrames = 44100 * 10;
    FakeDecoderBuffer b(src);
    EXPECT_EQ(b.ReadStream(), CSoundBuffer::kReadNoBuffer);
    EXPECT_EQ(EngineLog().GetLast(), "CSoundBuffer::ReadStream m_lpDSB がNULL");

    ASSERT_EQ(env.manager->CreateBuffer(&b, kAnyBytes, 4, CSoundManager::kStream), 0);
    EXPECT_EQ(b.ReadStream(), CSoundBuffer::kReadNotRunning); // made, never played: cursors (0, 0)

    auto& faults = env.device->GetFaults();
    // Each fault counter covers that many failing calls and then lets calls through again. A
    // position query that fails gives the same answer as a buffer not yet running; the log line
    // tells them apart.
    faults.failPositions = 1;
    ASSERT_EQ(b.Play(0), 0);
    EXPECT_EQ(b.ReadStream(), CSoundBuffer::kReadNotRunning);
    EXPECT_EQ(EngineLog().GetLast(), "CSoundBuffer::ReadStream GetCurrentPositionが変");

    // The offset is still 0, so the region to lock is 4000 bytes, as the log line repeats.
    SetPlay(b, 4000);
    faults.failLocks = 1;
    EXPECT_EQ(b.ReadStream(), CSoundBuffer::kReadLockFailed);
    EXPECT_EQ(EngineLog().GetLast(),
              "CSoundBuffer::ReadStreamのLock()に失敗 hr = " + std::to_string(static_cast<int>(DSERR_INVALIDCALL)) +
                  " offset 0 size 4000");

    // A lost buffer is restored once and the refill goes on.
    SetPlay(b, 8000);
    faults.loseOnLock = 1;
    const int restores = faults.restores.load();
    EXPECT_EQ(b.ReadStream(), 1);
    EXPECT_EQ(faults.restores.load(), restores + 1);

    // Moved on from 8000 because a cursor equal to the offset would mean a refill of the whole
    // ring.
    SetPlay(b, 12000);
    faults.failUnlocks = 1;
    EXPECT_EQ(b.ReadStream(), CSoundBuffer::kReadUnlockFailed);
    EXPECT_EQ(EngineLog().GetLast(), "CSoundBuffer::ReadStreamのUnlock()に失敗");

    ASSERT_EQ(b.Pause(), 0);
    EXPECT_EQ(b.ReadStream(), CSoundBuffer::kReadPaused);
}

// A refill that cannot lock must not break the chain or stop the sound: the next event is still
// scheduled, and the failure does not count towards the exhausted refills that end a stream.
TEST(SoundBufferRefill, FailedRefillsKeepTheChainGoing)
{
    SoundEnv env;
    FakeSource src;
    FakeDecoderBuffer b(src);
    ASSERT_EQ(env.manager->CreateBuffer(&b, kAnyBytes, 4, CSoundManager::kStream), 0);
    ASSERT_EQ(b.Play(1), 0);
    EXPECT_EQ(env.timer.GetPendingCount(), 1u);
    env.device->GetFaults().failLocks = -1;
    // Refills fall due at 500, 1000, 1500 and 2000 ms while the lock fault is set.
    env.Render(2000);
    EXPECT_EQ(env.timer.GetPendingCount(), 1u);
    EXPECT_EQ(b.IsPlaying(), 1);
    EXPECT_EQ(b.GetExhaustedCount(), 0);
    env.device->GetFaults().failLocks = 0;
    b.Stop();
    EXPECT_EQ(env.timer.GetPendingCount(), 0u);
}

// The source runs dry while the ring is primed, yet the count of exhausted refills starts with the
// first refill from the timer. They come at 500, 1000 and 1500 ms, and the third stops the buffer,
// clears its id and count, and primes it again.
TEST(SoundBufferStream, NonLoopingStreamStopsAtTheThirdExhaustedRefill)
{
    SoundEnv env;
    FakeSource src;
    src.totalFrames = 13230; // 0.3 s
    FakeDecoderBuffer b(src);
    ASSERT_EQ(env.manager->CreateBuffer(&b, kAnyBytes, 4, CSoundManager::kStream), 0);
    ASSERT_EQ(src.decodes.size(), 1u);
    // 13230 frames of sound and 30870 of silence fill the 44100 frames of the ring.
    EXPECT_EQ(src.decodes[0], std::make_pair(kRing, 0)); // primed whole, without looping

    ASSERT_EQ(b.Play(0), 0);
    // Render plays each 10 ms before it advances the timer, so the refill due at 500 ms has run by
    // the time this returns.
    std::vector<std::int16_t> out = env.Render(500);
    EXPECT_EQ(b.GetExhaustedCount(), 1);
    EXPECT_EQ(env.timer.GetPendingCount(), 1u);
    const auto more = env.Render(500);
    out.insert(out.end(), more.begin(), more.end());
    EXPECT_EQ(b.GetExhaustedCount(), 2);
    EXPECT_EQ(b.IsPlaying(), 1);
    const auto last = env.Render(500);
    out.insert(out.end(), last.begin(), last.end());
    EXPECT_EQ(b.IsPlaying(), 0);
    EXPECT_EQ(env.timer.GetPendingCount(), 0u);
    EXPECT_EQ(b.GetId(), 0u);
    EXPECT_EQ(b.GetExhaustedCount(), 0);
    // At 1.5 s the cursor is half a second into the ring; the write cursor
    // leads it by 10 ms.
    EXPECT_EQ(EngineLog().GetLast(), "CSoundBufferStream SILENCE!! but... a = 88200 b = 89964");
    ExpectSource(out, 0, 13230, 0, 13230);
    // 66150 frames are the 1.5 s rendered so far. The exhausted refills have to write silence over
    // old sound, or the start would be heard again when the cursor wraps at 1 s.
    ExpectSilence(out, 13230, 66150);

    // Stopped and primed again: the next Play starts from the beginning.
    ASSERT_EQ(b.Play(0), 0);
    const auto again = env.Render(400);
    ExpectSource(again, 0, 13230, 0, 13230);
    ExpectSilence(again, 13230, 17640);
}

// CreateBuffer primes the ring without looping, which leaves 0.7 s of silence after this 0.3 s
// sound. As the first refill comes at 500 ms, the output can be free of gaps from frame 0 only if
// Play(1) has put looped sound in the ring beforehand.
TEST(SoundBufferStream, ShortLoopingSoundRepeatsWithoutAGap)
{
    SoundEnv env;
    FakeSource src;
    src.totalFrames = 13230;
    FakeDecoderBuffer b(src);
    ASSERT_EQ(env.manager->CreateBuffer(&b, kAnyBytes, 4, CSoundManager::kStream), 0);
    ASSERT_EQ(b.Play(1), 0);
    const auto out = env.Render(3000);
    ExpectSource(out, 0, out.size() / 2, 0, 13230);
    EXPECT_EQ(b.IsPlaying(), 1);
    // A looping source never reports its end, so the count stays at 0.
    EXPECT_EQ(b.GetExhaustedCount(), 0);
}

TEST(SoundBufferStream, LongStreamContinuesAcrossRefills)
{
    SoundEnv env;
    FakeSource src;
    // Three times the ring. The refill at 500 ms puts source frames 44100 to 66149 in the first
    // half, which the cursor reaches again at 1 s; a wrong offset or a skipped refill shows up as
    // a mismatch.
    src.totalFrames = 44100 * 3;
    FakeDecoderBuffer b(src);
    ASSERT_EQ(env.manager->CreateBuffer(&b, kAnyBytes, 4, CSoundManager::kStream), 0);
    ASSERT_EQ(b.Play(0), 0);
    const auto out = env.Render(5000);
    ExpectSource(out, 0, 44100 * 3, 0, 44100 * 3);
    ExpectSilence(out, 44100 * 3, out.size() / 2);
    // The last sound was decoded at 2.5 s; three exhausted refills later it
    // stopped.
    EXPECT_EQ(b.IsPlaying(), 0);
}

// Walks one buffer through its states, each step relying on the one before. Pause keeps the cursor
// and the refill event, while Stop rewinds the decoder, primes the ring from the start and removes
// the event.
TEST(SoundBufferPlayback, PlayPauseStopTable)
{
    SoundEnv env;
    FakeSource src;
    src.totalFrames = 44100 * 10;
    FakeDecoderBuffer b(src);
    ASSERT_EQ(env.manager->CreateBuffer(&b, kAnyBytes, 4, CSoundManager::kStream), 0);

    EXPECT_EQ(b.Pause(), 1);          // not playing
    b.Stop();                         // never played: nothing happens
    EXPECT_EQ(src.rewinds, 0);
    EXPECT_EQ(src.decodes.size(), 1u);

    ASSERT_EQ(b.Play(0), 0);
    EXPECT_EQ(b.Play(1), 2);          // already playing: only the loop flag changes
    EXPECT_EQ(b.IsLoop(), 1);
    EXPECT_EQ(env.timer.GetPendingCount(), 1u);
    // Passes the refill at 500 ms and leaves the cursor at 123480 bytes.
    env.Render(700);

    ASSERT_EQ(b.Pause(), 0);
    EXPECT_EQ(b.IsPaused(), 1);
    EXPECT_EQ(b.IsPlaying(), 0);
    EXPECT_EQ(b.Pause(), 1);
    const DWORD at = PlayCursor(b);
    const std::size_t decodes = src.decodes.size();
    env.Render(1000);                 // the chain runs on and refills nothing
    EXPECT_EQ(src.decodes.size(), decodes);
    EXPECT_EQ(env.timer.GetPendingCount(), 1u);
    EXPECT_EQ(PlayCursor(b), at);

    ASSERT_EQ(b.Play(0), 0);          // resumes where it paused, with one chain
    EXPECT_EQ(b.IsPaused(), 0);
    EXPECT_EQ(PlayCursor(b), at);
    EXPECT_EQ(env.timer.GetPendingCount(), 1u);
    const auto resumed = env.Render(200);
    // at / 4 turns bytes into frames, here 30870. The ring position equals the source frame
    // because the cursor is still in its first lap.
    ExpectSource(resumed, 0, resumed.size() / 2, at / 4, src.totalFrames);

    b.Stop();
    EXPECT_EQ(src.rewinds, 1);
    // Stop primes without looping, although the loop flag was changed during playback.
    EXPECT_EQ(src.decodes.back(), std::make_pair(kRing, 0)); // primed again
    EXPECT_EQ(env.timer.GetPendingCount(), 0u);
    EXPECT_EQ(b.GetWriteOffset(), 0u);
    EXPECT_EQ(PlayCursor(b), 0u);
    EXPECT_EQ(b.IsPlaying(), 0);

    ASSERT_EQ(b.Play(0), 0);
    const auto fromStart = env.Render(300);
    ExpectSource(fromStart, 0, fromStart.size() / 2, 0, src.totalFrames);

    // Stop acts on a paused buffer too.
    ASSERT_EQ(b.Pause(), 0);
    b.Stop();
    EXPECT_EQ(b.IsPaused(), 0);
    EXPECT_EQ(src.rewinds, 2);
    EXPECT_EQ(env.timer.GetPendingCount(), 0u);
}

// The buffer keeps its own volume apart from the device's. Muting sets the device to -10000 and
// leaves the stored value alone, so a level set while muted is heard after unmuting.
TEST(SoundBufferLevels, VolumeMuteAndPan)
{
    SoundEnv env;
    FakeSource src;
    FakeDecoderBuffer b(src);
    EXPECT_EQ(b.SetVolume(-500), 0); // no buffer yet: stored
    EXPECT_EQ(b.GetVolume(), -500);
    ASSERT_EQ(env.manager->CreateBuffer(&b, kAnyBytes, 4, CSoundManager::kStream), 0);

    // The accepted range is -10000 to 0; a value outside it answers 1 and leaves the stored volume
    // as it was.
    EXPECT_EQ(b.SetVolume(1), 1);
    EXPECT_EQ(b.SetVolume(-10001), 1);
    EXPECT_EQ(b.GetVolume(), -500);
    ASSERT_EQ(b.Play(0), 0);
    EXPECT_EQ(DeviceVolume(b), -500);

    b.SetMute(1);
    EXPECT_EQ(DeviceVolume(b), -10000);
    EXPECT_EQ(b.SetVolume(-3000), 0);
    EXPECT_EQ(b.GetVolume(), -3000);
    EXPECT_EQ(DeviceVolume(b), -10000);
    b.Stop();
    ASSERT_EQ(b.Play(0), 0);
    EXPECT_EQ(DeviceVolume(b), -10000); // Play keeps a muted buffer silent
    b.SetMute(0);
    // The level stored during the mute, not the -500 that applied when it began.
    EXPECT_EQ(DeviceVolume(b), -3000);

    EXPECT_EQ(b.SetPan(-2500), DS_OK);
    LONG pan = 0;
    b.GetBuffer()->GetPan(&pan);
    EXPECT_EQ(pan, -2500);
    // SetPan passes the device's answer back and has no range answer of its own, unlike SetVolume.
    EXPECT_EQ(b.SetPan(10001), DSERR_INVALIDPARAM);
}

TEST(SoundBufferCreate, StreamFailures)
{
    struct Case {
        const char* what;
        // Creation is tried a second time with fewer caps, so one refusal is survived and it takes
        // two to fail.
        int refuse;
        int failLock;
        int failUnlock;
        bool accept;
        // The answer of CreateStreamSoundBuffer itself, called directly because the manager
        // reduces these failures to 1.
        int code;
        const char* log;
    };
    const Case cases[] = {
        {"no decoder", 0, 0, 0, false, 1, "CSoundBuffer::CreateStreamSoundBuffer m_Mp3.Open error\n"},
        {"refused twice", 2, 0, 0, true, 7, "CSoundBuffer::CreateStreamSoundBufferのCreateSoundBuffer()で失敗"},
        {"lock", 0, 1, 0, true, 8, "CSoundBuffer::CreateStreamSoundBufferのLock()に失敗"},
        {"unlock", 0, 0, 1, true, 10, "CSoundBuffer::CreateSteramSoundBufferのUnlock()に失敗"},
    };
    for (const Case& c : cases) {
        SoundEnv env;
        FakeSource src;
        src.accept = c.accept;
        FakeDecoderBuffer b(src);
        auto& faults = env.device->GetFaults();
        // The first attempt uses the faults up, so they are set again before the manager's attempt
        // below.
        faults.refuseCreates = c.refuse;
        faults.failLocks = c.failLock;
        faults.failUnlocks = c.failUnlock;
        EXPECT_EQ(b.CreateStreamSoundBuffer(env.device.get(), kAnyBytes, 4), c.code) << c.what;
        EXPECT_EQ(EngineLog().GetLast(), c.log) << c.what;
        EXPECT_EQ(b.GetBuffer(), nullptr) << c.what;
        // The decoder is opened before the device buffer is made, so a failure after that point
        // must close it again.
        EXPECT_FALSE(src.open) << c.what;
        // The manager answers 1 for every stream failure and lists nothing.
        faults.refuseCreates = c.refuse;
        faults.failLocks = c.failLock;
        faults.failUnlocks = c.failUnlock;
        EXPECT_EQ(env.manager->CreateBuffer(&b, kAnyBytes, 4, CSoundManager::kStream), 1) << c.what;
        EXPECT_EQ(CSoundManager::GetStreamCount(), 0u) << c.what;
        // An empty buffer answers its no-buffer results.
        EXPECT_EQ(b.Play(1), 1);
        EXPECT_EQ(b.Pause(), 1);
        EXPECT_EQ(b.IsPlaying(), 0);
        EXPECT_EQ(b.SetVolume(-100), 0);
        b.Stop();
        EXPECT_EQ(env.timer.GetPendingCount(), 0u);
    }
}

TEST(SoundBufferCreate, FallbackCapsAndALostBufferAtPriming)
{
    SoundEnv env;
    FakeSource src;
    FakeDecoderBuffer b(src);
    env.device->GetFaults().refuseCreates = 1;
    // The buffer is lost at the lock that primes it. One restore has to be enough for the sound to
    // start at frame 0.
    env.device->GetFaults().loseOnLock = 1;
    ASSERT_EQ(b.CreateStreamSoundBuffer(env.device.get(), kAnyBytes, 4), 0);
    // The second set of caps drops 0x60 from the first and with it the pan control, which the
    // SetPan below runs into.
    EXPECT_EQ(env.device->GetCreatedFlags(), (std::vector<DWORD>{0x181E0, 0x18180}));
    EXPECT_EQ(env.device->GetFaults().restores.load(), 1);
    EXPECT_EQ(b.SetPan(1000), DSERR_CONTROLUNAVAIL); // no pan control: the failure is only answered
    ASSERT_EQ(b.Play(0), 0);
    const auto out = env.Render(100);
    ExpectSource(out, 0, out.size() / 2, 0, src.totalFrames);
}

TEST(SoundBufferCreate, RestoreIfLost)
{
    SoundEnv env;
    FakeSource src;
    FakeDecoderBuffer b(src);
    // 1 means there is no buffer, 2 that its status could not be read, and 0 that it was intact or
    // that the recovery ran.
    EXPECT_EQ(b.RestoreIfLost(), 1);
    ASSERT_EQ(env.manager->CreateBuffer(&b, kAnyBytes, 4, CSoundManager::kStream), 0);
    EXPECT_EQ(b.RestoreIfLost(), 0);
    EXPECT_NE(b.GetBuffer(), nullptr);
    env.device->GetFaults().failStatus = 1;
    EXPECT_EQ(b.RestoreIfLost(), 2);

    // Lost while playing: Play answers what the recovery answers; restoring
    // gives the buffer up (it was made from memory).
    ASSERT_EQ(b.Play(1), 0);
    env.device->LoseBuffers();
    // Three restores fail, and a 10 ms sleep follows each, which makes the three sleeps and 30 ms
    // below.
    env.device->GetFaults().failRestores = 3;
    EXPECT_EQ(b.RestoreIfLost(), 0);
    EXPECT_EQ(env.clock.SleepCalls(), 3u);
    EXPECT_EQ(env.clock.SleptMs(), 30u);
    // The answer 0 does not promise a buffer: after a recovery, callers have to look at GetBuffer
    // before they use it.
    EXPECT_EQ(b.GetBuffer(), nullptr);
    EXPECT_EQ(env.timer.GetPendingCount(), 0u);
    EXPECT_EQ(CSoundManager::GetStreamCount(), 0u);

    // The object itself can be used again once its device buffer has been given up.
    ASSERT_EQ(env.manager->CreateBuffer(&b, kAnyBytes, 4, CSoundManager::kStream), 0);
    env.device->LoseBuffers();
    EXPECT_EQ(b.Play(0), 0);
    EXPECT_EQ(b.GetBuffer(), nullptr);
}

} // namespace
