/*
 * Checks a sound channel by the levels, flags and play positions that reach its buffer. The
 * fixture joins one channel to a fake sound engine, a manual clock and an in-memory archive. Fades
 * and timed volume changes move on when a test sets the clock and then updates the channel,
 * directly or through a frame of the task host. Levels run from -10000 (silence) to 0 (full), and
 * the buffer gets the product of master, category, fade and own volume. Timed tests set the clock
 * before they start a change, because elapsed time counts from that reading.
 */
#include "game/presentation/sound/CSoundProcess.h"

#include "SoundTestWorld.h"

#include "engine/util/CLogFile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using soundtest::SoundWorld;

class SoundProcessTest : public ::testing::Test {
protected:
    SoundProcessTest()
    {
        channel.SetSoundManager(world.env.manager.get());
        // The reader holds a pointer to world.archive, so files a test adds later are found too,
        // and the archive must outlive the channel's loads.
        channel.SetFileReader(world.archive.Reader());
    }
    // Calls Update directly instead of running the task list, so a test sees one step at an exact
    // offset from start. The unsigned sum may wrap, which the clock wrap test relies on.
    void At(std::uint32_t ms)
    {
        world.env.clock.Set(start + ms);
        channel.Update();
    }
    LONG Volume() { return SoundWorld::BufferVolume(channel.GetSoundBuffer()); }

    // Must stay declared before channel: members are destroyed in reverse order, and a loaded
    // channel is linked into this world's task list.
    SoundWorld world;
    CSoundProcess channel;
    // Clock reading that At counts from. Tests assign it inside clock.Set so that the two cannot
    // drift apart.
    std::uint32_t start = 0;
};

TEST_F(SoundProcessTest, LevelsMultiplyAsPercentages)
{
    ASSERT_EQ(channel.LoadStream("se.wav"), 1);
    struct Case {
        std::int32_t master, category, fade, volume, expected;
    };
    // A level is a share of full volume: -2000 is 80% and -1000 is 90%, together 72%, hence -2800.
    // The -150 rows pin the rounding: 9850 * 99 / 100 gives 9751, so -249, and a third -150 gives
    // 9751 * 99 / 100 = 9653, so -347. The last row multiplies three halves to 12.5%, which is
    // -8750.
    const Case cases[] = {
        {-2000, -1000, 0, 0, -2800},   {-5000, 0, 0, 0, -5000},         {0, -10000, 0, 0, -10000},
        {-10000, 0, 0, 0, -10000},     {0, 0, -10000, 0, -10000},       {0, 0, 0, -10000, -10000},
        {-150, -150, 0, 0, -249},      {-150, -150, 0, -150, -347},     {0, 0, -5000, -5000, -7500},
        {0, 0, 0, 0, 0},               {-20000, 500, 0, 0, -10000},     {-5000, -5000, -5000, 0, -8750},
    };
    for (const Case& c : cases) {
        channel.SetMasterVolume(c.master);
        channel.SetCategoryVolume(c.category);
        channel.SetFadeLevel(c.fade);
        channel.SetVolume(c.volume);
        EXPECT_EQ(channel.GetCombinedVolume(), c.expected) << c.master << " " << c.category << " " << c.fade;
        EXPECT_EQ(Volume(), c.expected);
    }
}

TEST_F(SoundProcessTest, MutesKeepSilenceAndRestoreTheLevel)
{
    ASSERT_EQ(channel.LoadStream("se.wav"), 1);
    channel.Play(0);
    channel.SetMasterVolume(-2000);
    EXPECT_EQ(Volume(), -2000);
    // The first pass uses the master mute, the second the channel's own, so each has to silence
    // the buffer alone.
    for (int which = 0; which < 2; ++which) {
        which ? channel.SetMute(1) : channel.SetMasterMute(1);
        EXPECT_EQ(Volume(), -10000);
        channel.SetVolume(-5000); // stored while muted
        EXPECT_EQ(Volume(), -10000);
        which ? channel.SetMute(0) : channel.SetMasterMute(0);
        // The volume stored during the mute now counts: 80% master times 50% own is 40%, so -6000.
        EXPECT_EQ(Volume(), -6000);
        // Back to full so the second pass starts from the same level as the first.
        channel.SetVolume(0);
    }
    // Play gives the buffer the mute of both flags.
    channel.SetMute(1);
    // Stopping first makes Play start the buffer again with the mute already set.
    channel.Stop();
    channel.Play(0);
    EXPECT_EQ(Volume(), -10000);
}

TEST_F(SoundProcessTest, FadeInFromSilenceStepByStep)
{
    ASSERT_EQ(channel.LoadStream("se.wav"), 1);
    channel.Play(0);
    world.env.clock.Set(start = 5000);
    // The second argument 1 starts the fade at silence, whatever the level was; 0 starts it at the
    // current level.
    channel.FadeIn(1000, 1);
    // The level moves in whole percent: 999 of 1000 ms is 99%, so -100 and not -10. The step at
    // 1500 shows that it holds at full once the time is over.
    const std::pair<std::uint32_t, std::int32_t> steps[] = {
        {0, -10000}, {250, -7500}, {500, -5000}, {999, -100}, {1000, 0}, {1500, 0}};
    for (const auto& [ms, level] : steps) {
        At(ms);
        EXPECT_EQ(channel.GetFadeLevel(), level) << ms;
        EXPECT_EQ(Volume(), level) << ms;
    }
    EXPECT_EQ(channel.IsFadingIn(), 0);
}

TEST_F(SoundProcessTest, FadeInFromTheCurrentLevelAndAcrossTheClockWrap)
{
    ASSERT_EQ(channel.LoadStream("se.wav"), 1);
    channel.SetFadeLevel(-4000);
    // 256 ms before the 32-bit clock wraps: 500 ms later it reads 244, and only an unsigned
    // difference still gives 500. Half of the way from -4000 to 0 is -2000.
    world.env.clock.Set(start = 0xFFFFFF00u);
    channel.FadeIn(1000, 0);
    At(500); // past the wrap of the 32-bit clock
    EXPECT_EQ(channel.GetFadeLevel(), -2000);
    At(1000);
    EXPECT_EQ(channel.GetFadeLevel(), 0);
}

TEST_F(SoundProcessTest, FadeOutAndStopPausesAndReplayStaysSilent)
{
    ASSERT_EQ(channel.LoadStream("se.wav"), 1);
    channel.Play(0);
    // Moves the play position off zero, so that the later check can tell resuming from restarting.
    world.env.Render(100);
    channel.SetFadeLevel(-2000);
    world.env.clock.Set(start = 100);
    channel.FadeOutAndStop(500, 0);
    // Halfway from -2000 to -10000 is -6000, and the sound must still be playing here.
    At(250);
    EXPECT_EQ(channel.GetFadeLevel(), -6000);
    EXPECT_EQ(Volume(), -6000);
    EXPECT_EQ(channel.IsPlaying(), 1);
    At(500);
    EXPECT_EQ(channel.GetFadeLevel(), -10000);
    // The stop at the end of the fade is a pause: the buffer keeps its position for Replay.
    EXPECT_EQ(channel.IsPaused(), 1);
    EXPECT_EQ(channel.IsPlaying(), 0);
    EXPECT_EQ(channel.GetPlayingFlag(), 0);

    DWORD paused = 0, write = 0;
    channel.GetSoundBuffer().GetBuffer()->GetCurrentPosition(&paused, &write);
    EXPECT_GT(paused, 0u);
    channel.Replay();
    DWORD resumed = 0;
    channel.GetSoundBuffer().GetBuffer()->GetCurrentPosition(&resumed, &write);
    EXPECT_EQ(resumed, paused);
    EXPECT_EQ(channel.IsPlaying(), 1);
    // Replay does not undo the fade, so the resumed sound stays silent until the fade level is
    // raised.
    At(800);
    EXPECT_EQ(Volume(), -10000);
}

TEST_F(SoundProcessTest, FadeOutWithoutStopKeepsPlaying)
{
    ASSERT_EQ(channel.LoadStream("se.wav"), 1);
    channel.Play(1);
    world.env.clock.Set(start = 0);
    channel.FadeOutAndStop(300, 1);
    channel.FadeOut(300, 1); // a plain fade-out clears the stop
    At(150);
    EXPECT_EQ(channel.GetFadeLevel(), -5000);
    At(300);
    EXPECT_EQ(channel.GetFadeLevel(), -10000);
    EXPECT_EQ(channel.IsPlaying(), 1);
}

TEST_F(SoundProcessTest, TimedVolumeChange)
{
    ASSERT_EQ(channel.LoadStream("se.wav"), 1);
    channel.SetVolume(-2000);
    world.env.clock.Set(start = 0);
    EXPECT_EQ(channel.ChangeVolume(1000, -8000), 1);
    At(500);
    // Unlike a fade, a timed change moves the channel's own volume: halfway from -2000 to -8000 is
    // -5000.
    EXPECT_EQ(channel.GetVolume(), -5000);
    EXPECT_EQ(Volume(), -5000);
    At(1000);
    EXPECT_EQ(channel.GetVolume(), -8000);
    EXPECT_EQ(channel.IsChanging(), 0);

    // Even with zero duration the new volume waits for the next Update, so GetVolume still gives
    // the old one here.
    channel.ChangeVolume(0, -3000);
    EXPECT_EQ(channel.GetVolume(), -8000);
    At(1000);
    EXPECT_EQ(channel.GetVolume(), -3000);

    // It runs beside a fade, and Reset leaves it alone.
    world.env.clock.Set(start = 2000);
    channel.ChangeVolume(1000, -1000);
    channel.FadeIn(1000, 1);
    // Reset drops the fade, whose level returns to 0, while the volume change runs on: halfway
    // from -3000 to -1000 is -2000.
    channel.Reset();
    At(500);
    EXPECT_EQ(channel.GetVolume(), -2000);
    EXPECT_EQ(channel.GetFadeLevel(), 0);
}

TEST_F(SoundProcessTest, PanIsClampedAndGiven)
{
    EXPECT_EQ(channel.SetPan(20000), 0); // not loaded: stored only
    // The stored value is already clamped, though there is no buffer yet to take it.
    EXPECT_EQ(channel.GetPan(), 10000);
    ASSERT_EQ(channel.LoadStream("se.wav"), 1);
    EXPECT_EQ(SoundWorld::BufferPan(channel.GetSoundBuffer()), 0); // a new buffer plays centred
    EXPECT_EQ(channel.SetPan(-20000), 1);
    EXPECT_EQ(SoundWorld::BufferPan(channel.GetSoundBuffer()), -10000);
    channel.SetPan(20000);
    EXPECT_EQ(SoundWorld::BufferPan(channel.GetSoundBuffer()), 10000);
}

TEST_F(SoundProcessTest, LoopingModes)
{
    ASSERT_EQ(channel.LoadStream("bgm.ogg"), 1);
    // With mode 1 the loop comes from the loop point, not from Play's argument: the channel
    // reports looping after Play(0) while the buffer's own loop flag stays 0.
    channel.SetLoopPosition(1, 1234);
    channel.Play(0);
    EXPECT_EQ(channel.IsLooping(), 1);
    EXPECT_EQ(channel.GetSoundBuffer().GetLoopPoint(), 1234u);
    EXPECT_EQ(channel.GetSoundBuffer().IsLoop(), 0);

    // Out of the mode the next sound plays once without the loop flag.
    channel.SetLoopPosition(0, 0);
    ASSERT_EQ(channel.LoadStream("se.wav"), 1);
    channel.Play(0);
    EXPECT_EQ(channel.IsLooping(), 0);
    EXPECT_EQ(channel.GetSoundBuffer().GetLoopPoint(), 0u);

    // Stop then Play(1) resumes where it stopped, looping.
    world.env.Render(200);
    channel.Stop();
    // The position is read after Stop, to compare with the one after Play; a rewind would show as
    // 0.
    DWORD at = 0, write = 0;
    channel.GetSoundBuffer().GetBuffer()->GetCurrentPosition(&at, &write);
    channel.Play(1);
    DWORD now = 0;
    channel.GetSoundBuffer().GetBuffer()->GetCurrentPosition(&now, &write);
    EXPECT_EQ(now, at);
    EXPECT_GT(now, 0u);
    EXPECT_EQ(channel.IsLooping(), 1);
    EXPECT_EQ(channel.GetLoopFlag(), 1);

    // SetLoop only stores the flag for the next Replay.
    channel.SetLoop(0);
    EXPECT_EQ(channel.IsLooping(), 1);
    // The running sound keeps its old loop state, so it has to be stopped and replayed before the
    // stored 0 takes effect.
    channel.Stop();
    channel.Replay();
    EXPECT_EQ(channel.IsLooping(), 0);
}

TEST_F(SoundProcessTest, TogglePauseAndRelease)
{
    ASSERT_EQ(channel.LoadStream("se.wav"), 1);
    channel.Play(1);
    EXPECT_EQ(channel.TogglePause(), 1);
    EXPECT_EQ(channel.IsPaused(), 1);
    EXPECT_EQ(channel.GetPlayingFlag(), 0);
    // The second toggle resumes with the loop flag that Play(1) gave the buffer.
    EXPECT_EQ(channel.TogglePause(), 1);
    EXPECT_EQ(channel.IsPaused(), 0);
    EXPECT_EQ(channel.IsPlaying(), 1);
    EXPECT_EQ(channel.GetPlayingFlag(), 1);
    EXPECT_EQ(channel.GetSoundBuffer().IsLoop(), 1);

    EXPECT_EQ(channel.Release(), 1);
    EXPECT_EQ(channel.IsLoaded(), 0);
    // Release frees the sound but leaves the channel in the task list; End is what takes it out.
    EXPECT_EQ(channel.IsLinked(), 1);
    EXPECT_EQ(channel.GetPlayingFlag(), 0);
}

TEST_F(SoundProcessTest, NotLoadedChannelDoesNothing)
{
    // Set first so that IsLooping has a loop mode stored and must still answer 0 without a sound.
    channel.SetLoopPosition(1, 500);
    EXPECT_EQ(channel.Play(1), 0);
    EXPECT_EQ(channel.Stop(), 0);
    EXPECT_EQ(channel.TogglePause(), 0);
    EXPECT_EQ(channel.Release(), 0);
    EXPECT_EQ(channel.ChangeVolume(100, -100), 0);
    EXPECT_EQ(channel.ApplyVolume(), 0);
    EXPECT_EQ(channel.IsLooping(), 0);
    EXPECT_EQ(channel.IsPlaying(), 0);
    EXPECT_EQ(channel.IsPaused(), 0);
    EXPECT_EQ(channel.Update(), 0);
    EXPECT_EQ(channel.Process(), 0);
    EXPECT_EQ(channel.GetPlayingFlag(), 0);
    // The setters still store, and the combined volume is answered.
    EXPECT_EQ(channel.SetMasterVolume(-3000), 1);
    EXPECT_EQ(channel.GetCombinedVolume(), -3000);
    // FadeIn is accepted without a sound, unlike ChangeVolume above, and sets its starting level
    // at once.
    EXPECT_EQ(channel.FadeIn(100, 1), 1);
    EXPECT_EQ(channel.GetFadeLevel(), -10000);
}

TEST_F(SoundProcessTest, LoadListsOnceNamesAndKeepsTheOldSoundOnFailure)
{
    EXPECT_EQ(channel.CTask::GetName(), "CSoundProcess");
    EXPECT_EQ(channel.IsLinked(), 0);
    ASSERT_EQ(channel.LoadStream("se.wav"), 1);
    EXPECT_EQ(channel.IsLinked(), 1);
    EXPECT_EQ(channel.GetPriority(), CSoundProcess::kPriority);
    EXPECT_EQ(channel.CTask::GetName(), std::string("CSoundProcess::【♪】se.wav"));
    // "CSoundProcess::" is 15 bytes long, and the next four bytes are two double-byte characters.
    // Comparing raw bytes pins the encoding, whatever the string literal above was compiled to.
    EXPECT_EQ(channel.CTask::GetName().substr(15, 4), "\x81\x79\x81\xF4"); // CP932 【♪
    EXPECT_EQ(channel.GetSoundBuffer().GetKind(), CSoundBuffer::kStream);
    channel.Play(1);
    channel.SetFadeLevel(-3000);
    // Leaves a fade running at a lowered level, so the next load has something to clear.
    channel.FadeOut(1000, 0);

    EXPECT_EQ(channel.LoadStream("se2.wav"), 1);
    EXPECT_EQ(channel.IsLinked(), 1);
    EXPECT_EQ(channel.GetFadeLevel(), 0);
    EXPECT_EQ(channel.IsFadingOut(), 0);
    int listed = 0;
    // Walks the whole list, because IsLinked alone would not reveal a channel entered twice.
    for (CTask* t = world.host.tasks.GetHead(); t; t = t->GetNext())
        listed += t == &channel;
    EXPECT_EQ(listed, 1);
    channel.Play(1);

    // A missing file, a parent step, a rooted path and a drive prefix all fail before the current
    // sound is touched, so se2.wav keeps its name and goes on playing.
    for (const char* bad : {"missing.wav", "..\\se.wav", "/se.wav", "C:se.wav"}) {
        EXPECT_EQ(channel.LoadStream(bad), 0) << bad;
        EXPECT_EQ(std::string(channel.GetFileName()), "se2.wav");
        EXPECT_EQ(channel.IsPlaying(), 1);
        EXPECT_NE(EngineLog().GetLast().find("CSoundProcess::Load"), std::string::npos);
    }

    // Bytes that make no sound leave the channel not loaded.
    world.archive.files["junk.wav"] = "not a sound";
    EXPECT_EQ(channel.LoadStream("junk.wav"), 0);
    EXPECT_EQ(channel.IsLoaded(), 0);
    // Here the file was found and read, so the old sound is already gone and the new name is
    // stored when making the buffer fails.
    EXPECT_EQ(std::string(channel.GetFileName()), "junk.wav");

    const std::string longName = std::string(300, 'a');
    // Stored under all 300 characters: the load succeeds only if the lookup uses the full name,
    // while the channel keeps the first 259.
    world.archive.files[longName] = world.archive.files["se.wav"];
    EXPECT_EQ(channel.LoadStream(longName), 1);
    EXPECT_EQ(std::string(channel.GetFileName()), longName.substr(0, 259));
}

TEST_F(SoundProcessTest, PhaseZeroRunsTheFadesEveryFrame)
{
    ASSERT_EQ(channel.LoadStream("se.wav"), 1);
    channel.Play(1);
    world.env.clock.Set(0);
    channel.FadeIn(100, 1);
    // Frame reaches the channel through the task list it joined on loading; no test code calls
    // Update here.
    world.Frame();
    EXPECT_EQ(Volume(), -10000);
    world.env.clock.Set(50);
    world.Frame();
    EXPECT_EQ(Volume(), -5000);
    world.env.clock.Set(100);
    world.Frame();
    EXPECT_EQ(Volume(), 0);
}

TEST_F(SoundProcessTest, ResetAndEnd)
{
    ASSERT_EQ(channel.LoadStream("se.wav"), 1);
    channel.Play(1);
    channel.SetMute(1);
    channel.SetMasterVolume(-1000);
    channel.SetPan(3000);
    channel.SetLoopPosition(1, 700);
    // Reset must push the cleared values to the buffer as well, so the checks below read the
    // buffer's mute, volume and pan.
    EXPECT_EQ(channel.Reset(), 1);
    EXPECT_EQ(channel.GetSoundBuffer().IsMute(), 0);
    EXPECT_EQ(Volume(), 0);
    EXPECT_EQ(SoundWorld::BufferPan(channel.GetSoundBuffer()), 0);
    EXPECT_EQ(channel.GetLoopPositionMode(), 0);
    EXPECT_EQ(channel.GetFileName()[0], '\0');
    EXPECT_EQ(channel.IsLoaded(), 1); // the sound itself stays

    channel.End();
    EXPECT_EQ(channel.IsLoaded(), 0);
    // The link is checked after a whole frame, which gives the task manager its chance to drop the
    // ended task.
    world.Frame();
    EXPECT_EQ(channel.IsLinked(), 0);
}

} // namespace
