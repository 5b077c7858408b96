/*
 * Checks the sound manager on a fake device: the answers of Init, how CreateBuffer's flags choose
 * a buffer kind, which buffers are on the stream list, and how shutdown goes. The device, the
 * initialised state and the list are reached through static calls and shared by all managers, so a
 * test has to leave the list empty for the next. Buffers are declared after the SoundEnv and so
 * are destroyed first, with the manager still standing; the last test turns that order round with
 * explicit resets.
 */
#include "SoundBufferTestSupport.h"

#include <gtest/gtest.h>

#include "engine/app/CEngineGlobals.h"
#include "platform/win/WinMessages.h"
#include "tools/sound/ToneGenerator.h"
#include "tools/sound/WaveWriter.h"

namespace {

using soundtest::FakeDecoderBuffer;
using soundtest::FakeSource;
using soundtest::SoundEnv;

// Handed to FakeDecoderBuffer, whose own OpenStreamDecoder takes the place of a real decoder, so
// these bytes need not form a sound file.
const BYTE kAnyBytes[4] = {1, 2, 3, 4};

// A tenth of a second, mono 16-bit: 2205 frames, 4410 bytes of samples behind a valid header.
tools::Bytes SmallWave()
{
    return tools::BuildPcmWave(1, 22050, 16, tools::MakeTonePcm(22050, 1, 16, {tools::Tone(440, 0.1, 22050)}));
}

TEST(SoundManager, InitAnswersAndPrimaryFormat)
{
    SoundEnv env(false);
    EXPECT_FALSE(CSoundManager::IsInitialized());
    EXPECT_EQ(env.manager->GetName(), "CSoundManager");
    EXPECT_EQ(env.manager->SetPrimaryFormat(2, 44100, 16), CO_E_NOTINITIALIZED);
    EXPECT_EQ(env.manager->Init(nullptr), 0);
    EXPECT_TRUE(CSoundManager::IsInitialized());
    EXPECT_EQ(CSoundManager::GetDirectSound(), env.device.get());
    EXPECT_EQ(env.device->GetPrimaryFormat(), MakePcm16Format(2, 44100));
    // A repeated Init is no failure but answers 1, so callers must not read every non-zero answer
    // as an error.
    EXPECT_EQ(env.manager->Init(nullptr), 1);
    EXPECT_EQ(env.manager->SetPrimaryFormat(3, 44100, 16), DSERR_BADFORMAT);
}

TEST(SoundManager, InitFailuresLeaveTheGameSilent)
{
    {
        SoundEnv env(false);
        // Declared after env, so it replaces the factory env installed until this block ends.
        platform::ScopedSoundDeviceFactory none([](platform::SoundDevice**) { return DSERR_NODRIVER; });
        EXPECT_EQ(env.manager->Init(nullptr), DSERR_NODRIVER);
        EXPECT_FALSE(CSoundManager::IsInitialized());
        EXPECT_EQ(CSoundManager::GetDirectSound(), nullptr);
        CSoundBuffer b;
        const tools::Bytes wave = SmallWave();
        // Without a device the call still returns, and the buffer stays empty but usable: Play
        // answers 1 instead of touching a null buffer.
        EXPECT_EQ(env.manager->CreateBuffer(&b, wave.data(), static_cast<DWORD>(wave.size()), 1), 1);
        EXPECT_EQ(b.GetBuffer(), nullptr);
        EXPECT_EQ(b.Play(0), 1);
    }
    {
        SoundEnv env(false);
        env.device->GetFaults().cooperativeResult = DSERR_GENERIC;
        EXPECT_EQ(env.manager->Init(nullptr), DSERR_GENERIC);
        EXPECT_FALSE(CSoundManager::IsInitialized());
    }
    {
        SoundEnv env(false);
        env.device->GetFaults().primaryFormatResult = DSERR_BADFORMAT;
        EXPECT_EQ(env.manager->Init(nullptr), DSERR_BADFORMAT);
        EXPECT_FALSE(CSoundManager::IsInitialized());
        // The same manager tries again. An answer of 0 rather than 1 shows that the failed attempt
        // left no initialised state behind.
        env.device->GetFaults().primaryFormatResult = DS_OK;
        EXPECT_EQ(env.manager->Init(nullptr), 0);
    }
}

TEST(SoundManager, CreateBufferFlagsAndTheStreamList)
{
    SoundEnv env;
    FakeSource src;
    FakeDecoderBuffer a(src);
    FakeDecoderBuffer b(src);
    const tools::Bytes wave = SmallWave();
    const DWORD size = static_cast<DWORD>(wave.size());

    EXPECT_EQ(env.manager->CreateBuffer(&a, wave.data(), size, 0), 0); // neither bit: nothing made
    EXPECT_EQ(a.GetBuffer(), nullptr);
    EXPECT_EQ(env.manager->CreateBuffer(&a, wave.data(), size, 3), 0); // bit 0 wins
    EXPECT_EQ(a.GetKind(), CSoundBuffer::kStatic);
    EXPECT_EQ(CSoundManager::GetStreamCount(), 0u);

    // The buffer was static until here; making it a stream is what puts it on the list.
    ASSERT_EQ(env.manager->CreateBuffer(&a, kAnyBytes, 4, 2), 0);
    ASSERT_EQ(env.manager->CreateBuffer(&b, kAnyBytes, 4, 2), 0);
    ASSERT_EQ(env.manager->CreateBuffer(&a, kAnyBytes, 4, 2), 0); // made again: listed once, now last
    ASSERT_EQ(CSoundManager::GetStreamCount(), 2u);
    EXPECT_EQ(CSoundManager::GetStream(0), &b);
    EXPECT_EQ(CSoundManager::GetStream(1), &a);

    // Made static again: no longer a stream.
    EXPECT_EQ(env.manager->CreateBuffer(&a, wave.data(), size, 1), 0);
    EXPECT_EQ(CSoundManager::GetStreamCount(), 1u);
    // Removing a buffer that is not listed is harmless and answers 0.
    EXPECT_EQ(CSoundManager::RemoveStream(&a), 0);
    b.Release();
    EXPECT_EQ(CSoundManager::GetStreamCount(), 0u);
    {
        // No Release here: the destructor alone must take the buffer off the list, or a dangling
        // pointer would stay there.
        FakeDecoderBuffer c(src);
        ASSERT_EQ(env.manager->CreateBuffer(&c, kAnyBytes, 4, 2), 0);
        EXPECT_EQ(CSoundManager::GetStreamCount(), 1u);
    }
    EXPECT_EQ(CSoundManager::GetStreamCount(), 0u);
}

TEST(SoundManager, ActivationAsksEveryStreamToRecover)
{
    SoundEnv env;
    FakeSource src;
    FakeDecoderBuffer a(src);
    FakeDecoderBuffer b(src);
    ASSERT_EQ(env.manager->CreateBuffer(&a, kAnyBytes, 4, 2), 0);
    ASSERT_EQ(env.manager->CreateBuffer(&b, kAnyBytes, 4, 2), 0);
    env.device->LoseBuffers();

    // A wParam of 0 means the application is losing focus, so nothing is restored yet, although
    // the buffers are already lost.
    EXPECT_EQ(env.manager->OnMessage(nullptr, WM_ACTIVATEAPP, 0, 0), 0);
    EXPECT_EQ(env.device->GetFaults().restores.load(), 0);
    EXPECT_NE(a.GetBuffer(), nullptr);

    EXPECT_EQ(env.manager->OnMessage(nullptr, WM_ACTIVATEAPP, 1, 0), 0);
    // One restore for each of the two listed streams.
    EXPECT_EQ(env.device->GetFaults().restores.load(), 2);
    // Both were made from memory: given up after the restore.
    EXPECT_EQ(a.GetBuffer(), nullptr);
    EXPECT_EQ(b.GetBuffer(), nullptr);
    EXPECT_EQ(env.manager->OnMessage(nullptr, WM_KEYDOWN, 1, 0), 0);
}

TEST(SoundManager, TwoManagersReleaseTheDeviceOnce)
{
    SoundEnv env;
    {
        CSoundManager second;
        // Answers 1 as a repeated Init does, though this manager never called it before.
        EXPECT_EQ(second.Init(nullptr), 1); // the state is shared
        EXPECT_EQ(second.GetDirectSound(), env.device.get());
    }
    // The first manager to go releases the device, even while env.manager still exists; the reset
    // below must not release it again.
    EXPECT_EQ(env.device->GetReleaseCount(), 1);
    EXPECT_FALSE(CSoundManager::IsInitialized());
    env.manager.reset();
    EXPECT_EQ(env.device->GetReleaseCount(), 1);
}

TEST(SoundManager, BuffersOutlivingTheManagersLeaveTheListBeforeTheExit)
{
    // The program's order: the engine globals first, then the game's
    // manager, then the interpreter's channel buffers; the game deletes its
    // objects in creation order, so the manager goes while a stream plays.
    auto globals = std::make_unique<CEngineGlobals>();
    SoundEnv env;
    FakeSource src;
    auto playing = std::make_unique<FakeDecoderBuffer>(src);
    auto stopped = std::make_unique<FakeDecoderBuffer>(src);
    ASSERT_EQ(env.manager->CreateBuffer(playing.get(), kAnyBytes, 4, 2), 0);
    ASSERT_EQ(env.manager->CreateBuffer(stopped.get(), kAnyBytes, 4, 2), 0);
    ASSERT_EQ(playing->Play(1), 0);
    // Long enough for refills to run on the manual timer, so the stream is in full play when the
    // manager goes.
    env.Render(700);
    ASSERT_TRUE(playing->IsPlaying());

    env.manager.reset();
    EXPECT_FALSE(CSoundManager::IsInitialized());
    playing.reset();
    // Release and then destruction, both after the manager has gone: neither may rely on a live
    // device.
    stopped->Release();
    stopped.reset();
    EXPECT_EQ(CSoundManager::GetStreamCount(), 0u);
    // The exit stops every listed stream: none of them may be gone.
    globals.reset();
}

} // namespace
