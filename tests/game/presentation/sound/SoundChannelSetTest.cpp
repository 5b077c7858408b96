/*
 * Drives the set of script and system sound channels through its commands and checks three things
 * side by side: the channel's own state, the record kept for it, and the names passed to the voice
 * sink. Sounds come from an archive in memory, and fades follow a clock the tests set by hand. A
 * timed change therefore shows only after the clock is set and the channel's Update is called.
 * Volumes are levels from -10000 (silent) to 0 (full).
 */
#include "game/presentation/sound/CSoundChannelSet.h"

#include "SoundTestWorld.h"

#include "engine/util/CLogFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using soundtest::SoundWorld;

// Connects a channel set to the test world and collects what it reports about voices.
class SoundChannelSetTest : public ::testing::Test {
protected:
    SoundChannelSetTest()
    {
        channels.SetServices(world.env.manager.get(), world.archive.Reader());
        channels.SetVoiceSink([this](int slot, const char* name) { voices.emplace_back(slot, name); });
    }
    // Dereferences without a check, so the index must be 0 to 9 here and 0 to 6 for System;
    // outside that range the set returns null.
    CSoundProcess& Script(int i) { return *channels.GetScriptChannel(i); }
    CSoundProcess& System(int i) { return *channels.GetSystemChannel(i); }

    // Declared before the channels, so the sound manager and archive they use outlive them.
    SoundWorld world;
    CSoundChannelSet channels;
    std::vector<std::pair<int, std::string>> voices;
};

// A channel's category depends on its index alone and decides which volume and mute settings reach
// it.
TEST(SoundChannelCategories, FixedByIndex)
{
    using C = SoundCategory;
    const C script[] = {C::Bgm, C::Se, C::Se, C::Se, C::Se, C::Se, C::Se, C::Voice, C::Voice, C::Voice};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(CSoundChannelSet::ScriptCategory(i), script[i]) << i;
    const C system[] = {C::Bgm, C::Bgm, C::Se, C::Se, C::Voice, C::Voice, C::Voice};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(CSoundChannelSet::SystemCategory(i), system[i]) << i;
    // Each step of a setting is worth 1000 above the floor of -10000: 7 gives 7 * 1000 - 10000 =
    // -3000.
    EXPECT_EQ(CSoundChannelSet::LevelOfSetting(0), -10000);
    EXPECT_EQ(CSoundChannelSet::LevelOfSetting(7), -3000);
    EXPECT_EQ(CSoundChannelSet::LevelOfSetting(10), 0);
}

TEST_F(SoundChannelSetTest, ApplyVolumesByCategoryVoiceModeAndPanic)
{
    SoundSettings s;
    s.masterLevel = 8;
    s.bgmLevel = 5;
    s.seLevel = 9;
    s.voiceLevel = 7;
    s.seMute = 1;
    // Volumes combine as heights above the floor. Master 8 stands 8000 high and music 5 stands
    // 5000 high; 80 % of 5000 is 4000, and 4000 - 10000 gives -6000.
    const std::int32_t movie = channels.ApplyVolumes(s);
    EXPECT_EQ(Script(0).GetMasterVolume(), -2000);
    EXPECT_EQ(Script(0).GetCategoryVolume(), -5000);
    EXPECT_EQ(Script(3).GetCategoryVolume(), -1000);
    EXPECT_EQ(Script(3).GetMute(), 1);
    EXPECT_EQ(Script(0).GetMute(), 0);
    EXPECT_EQ(Script(8).GetCategoryVolume(), -3000);
    EXPECT_EQ(System(1).GetCategoryVolume(), -5000);
    EXPECT_EQ(System(2).GetMute(), 1);
    EXPECT_EQ(System(6).GetCategoryVolume(), -3000);
    // The movie plays at system channel 1's level: 80 % of 5000.
    EXPECT_EQ(movie, -6000);
    EXPECT_EQ(movie, System(1).GetCombinedVolume());

    struct Case {
        int voiceMode, panic;
        int muted[10];
        int systemVoiceMuted;
    };
    // Voice mode 1 mutes script channels 7 and 8 but leaves 9 audible, and mode 2 mutes all three.
    // Neither reaches the system voices; panic mutes every script channel and the system voice
    // checked here.
    const Case cases[] = {
        {0, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
        {1, 0, {0, 0, 0, 0, 0, 0, 0, 1, 1, 0}, 0},
        {2, 0, {0, 0, 0, 0, 0, 0, 0, 1, 1, 1}, 0},
        {0, 1, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 1},
    };
    for (const Case& c : cases) {
        // Fresh settings for each case, so a mute from the case before can't carry over.
        SoundSettings t;
        t.voiceMode = c.voiceMode;
        t.panic = c.panic;
        channels.ApplyVolumes(t);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(Script(i).GetMute(), c.muted[i]) << "mode " << c.voiceMode << " channel " << i;
        EXPECT_EQ(System(5).GetMute(), c.systemVoiceMuted);
    }

    // Channels beyond the count in use are left as they were.
    channels.InitChannels(3);
    // With three channels in use, the new master level reaches channel 2 but not channel 3, which
    // keeps the 0 from the last case.
    SoundSettings quiet;
    quiet.masterLevel = 0;
    channels.ApplyVolumes(quiet);
    EXPECT_EQ(Script(2).GetMasterVolume(), -10000);
    EXPECT_EQ(Script(3).GetMasterVolume(), 0);
}

TEST_F(SoundChannelSetTest, RecordsFollowTheCommands)
{
    // The music channel loops from the start; the effect channel next to it plays once.
    EXPECT_EQ(channels.GetRecord(0)->loop, 1);
    EXPECT_EQ(channels.GetRecord(1)->loop, 0);
    EXPECT_EQ(channels.ScriptLoad(10, "se.wav"), 0);
    EXPECT_EQ(channels.ScriptLoad(-1, "se.wav"), 0);
    EXPECT_EQ(channels.GetRecord(10), nullptr);

    // Loop, pan and volume are set before any sound is loaded and have to survive the load that
    // ScriptPlay does.
    channels.ScriptLoop(2, 1);
    channels.ScriptPan(2, 10000);
    channels.ScriptVolume(2, -1500, 0, 0);
    ASSERT_EQ(channels.ScriptPlay(2, "se.wav", 0, 0), 1);
    // A reference into the set, so the checks below see each command's change without fetching the
    // record again.
    const SoundRecord& r = *channels.GetRecord(2);
    EXPECT_STREQ(r.fileName, "se.wav");
    EXPECT_EQ(r.playing, 1);
    EXPECT_EQ(r.loop, 1);
    EXPECT_EQ(r.pan, 10000);
    EXPECT_EQ(r.volume, -1500);
    EXPECT_EQ(Script(2).IsPlaying(), 1);
    EXPECT_EQ(Script(2).IsLooping(), 1);
    EXPECT_EQ(SoundWorld::BufferVolume(Script(2).GetSoundBuffer()), -1500);

    // Pause is a toggle: the first call pauses, the second resumes, and the record's playing and
    // paused flags swap each time.
    channels.ScriptRun(2, CSoundChannelSet::RunAction::Pause, 0, 0);
    EXPECT_EQ(r.paused, 1);
    EXPECT_EQ(r.playing, 0);
    EXPECT_EQ(Script(2).IsPaused(), 1);
    channels.ScriptRun(2, CSoundChannelSet::RunAction::Pause, 0, 0);
    EXPECT_EQ(r.paused, 0);
    EXPECT_EQ(r.playing, 1);
    channels.ScriptRun(2, CSoundChannelSet::RunAction::Pause, 0, 0);
    channels.ScriptRun(2, CSoundChannelSet::RunAction::Play, 0, 0); // resumes the paused channel
    EXPECT_EQ(Script(2).IsPlaying(), 1);
    EXPECT_EQ(r.paused, 0);

    world.env.clock.Set(0);
    // A stop with a 200 ms fade changes the record at once, while the channel goes on sounding
    // until an Update finds the fade complete and pauses it.
    channels.ScriptRun(2, CSoundChannelSet::RunAction::Stop, 1, 200);
    EXPECT_EQ(r.fadedOut, 1);
    EXPECT_EQ(r.playing, 0);
    world.env.clock.Set(200);
    Script(2).Update();
    EXPECT_EQ(Script(2).IsPaused(), 1);

    channels.ScriptLoopPos(2, 900);
    EXPECT_EQ(r.loopPosition, 900);
    EXPECT_EQ(Script(2).GetLoopPositionMode(), 1);
    // Zero turns the loop position off; any other value tried here turns it on.
    channels.ScriptLoopPos(2, 0);
    EXPECT_EQ(Script(2).GetLoopPositionMode(), 0);
    channels.ScriptMute(2, 1);
    EXPECT_EQ(r.mute, 1);

    channels.ScriptInit(2);
    EXPECT_EQ(Script(2).IsLoaded(), 0);
    EXPECT_EQ(r.fileName[0], '\0');
    EXPECT_EQ(r.mute, 0);
}

TEST_F(SoundChannelSetTest, PlayWithFadeClearsTheFadedOutFlag)
{
    ASSERT_EQ(channels.ScriptPlay(1, "se.wav", 0, 0), 1);
    // A second argument of 0 fades out, 1 fades in. The record remembers the fade-out, because a
    // later play has to undo it.
    channels.ScriptFade(1, 0, 300);
    EXPECT_EQ(channels.GetRecord(1)->fadedOut, 1);
    world.env.clock.Set(0);
    channels.ScriptPlay(1, "se2.wav", 1, 400);
    EXPECT_EQ(channels.GetRecord(1)->fadedOut, 0);
    EXPECT_EQ(Script(1).IsFadingIn(), 1);
    // The fade in starts from silence and rises only as Update sees the clock move.
    EXPECT_EQ(Script(1).GetFadeLevel(), -10000);

    // Fade "In" starts from the current level: at full level it stays full.
    channels.ScriptRun(1, CSoundChannelSet::RunAction::Play, 0, 0);
    // Playing without a fade drops the one in progress and goes straight to full level.
    EXPECT_EQ(Script(1).GetFadeLevel(), 0);
    channels.ScriptFade(1, 1, 500);
    world.env.clock.Set(250);
    Script(1).Update();
    EXPECT_EQ(Script(1).GetFadeLevel(), 0);
}

TEST_F(SoundChannelSetTest, TimedVolumeReachesItsLevelAtTheNextUpdate)
{
    ASSERT_EQ(channels.ScriptPlay(4, "se.wav", 0, 0), 1);
    // The third argument asks for a timed change. Even with a time of 0 the level isn't set here
    // but by the next Update, so the volume still reads 0 on the following line.
    channels.ScriptVolume(4, -4000, 1, 0);
    EXPECT_EQ(Script(4).GetVolume(), 0);
    Script(4).Update();
    EXPECT_EQ(Script(4).GetVolume(), -4000);
    EXPECT_EQ(channels.GetRecord(4)->volume, -4000);
}

TEST_F(SoundChannelSetTest, VoicesGoToTheBacklogCutTo31Bytes)
{
    // The name has 6 + 30 + 4 = 40 bytes. A record holds 32 with the terminator, so 31 are kept:
    // "voice_" and 25 of the x characters.
    const std::string longName = "voice_" + std::string(30, 'x') + ".wav";
    world.archive.files[longName] = world.archive.files["v3.wav"];
    // An effect is loaded as well, yet only three names arrive at the sink, because channel 1 is
    // not a voice channel.
    channels.ScriptLoad(1, "se.wav");
    channels.ScriptLoad(7, "v1.wav");
    channels.ScriptPlay(8, "v2.wav", 0, 0);
    channels.ScriptLoad(9, longName);
    ASSERT_EQ(voices.size(), 3u);
    EXPECT_EQ(voices[0], (std::pair<int, std::string>(0, "v1.wav")));
    EXPECT_EQ(voices[1], (std::pair<int, std::string>(1, "v2.wav")));
    EXPECT_EQ(voices[2].first, 2);
    EXPECT_EQ(voices[2].second, longName.substr(0, 31));
    EXPECT_STREQ(channels.GetRecord(9)->fileName, longName.substr(0, 31).c_str());
    EXPECT_NE(EngineLog().GetLast().find("CSoundChannelSet::ScriptLoad"), std::string::npos);
    // The channel itself plays the whole name.
    EXPECT_EQ(Script(9).IsLoaded(), 1);
    EXPECT_EQ(std::string(Script(9).GetFileName()), longName);

    // A Shift-JIS character is never split by the cut.
    char out[32];
    // The two-byte character takes bytes 31 and 32. A plain cut after 31 would keep its first
    // half, so the copy stops at 30 and returns 0 to report that the name was shortened.
    const std::string kana = std::string(30, 'a') + "\x82\xA0" + "b";
    EXPECT_EQ(CopySoundName(kana, out, "test"), 0);
    EXPECT_EQ(std::string(out), std::string(30, 'a'));
    EXPECT_EQ(CopySoundName("short.wav", out, "test"), 1);
    EXPECT_STREQ(out, "short.wav");
}

// Only a playing voice that isn't looping counts. A looping one never ends, so waiting for it
// would last forever.
TEST_F(SoundChannelSetTest, VoicePlayingWaitsOnlyForVoicesThatEnd)
{
    EXPECT_EQ(channels.IsVoicePlaying(), 0);
    channels.ScriptPlay(1, "se.wav", 0, 0);
    EXPECT_EQ(channels.IsVoicePlaying(), 0);
    channels.ScriptPlay(8, "v2.wav", 0, 0);
    EXPECT_EQ(channels.IsVoicePlaying(), 1);
    channels.ScriptRun(8, CSoundChannelSet::RunAction::Stop, 0, 0);
    EXPECT_EQ(channels.IsVoicePlaying(), 0);
    channels.ScriptLoop(7, 1);
    channels.ScriptPlay(7, "v1.wav", 0, 0);
    EXPECT_EQ(channels.IsVoicePlaying(), 0); // a looping voice does not hold auto mode
    channels.ScriptLoop(9, 0);
    channels.ScriptPlay(9, "v3.wav", 0, 0);
    EXPECT_EQ(channels.IsVoicePlaying(), 1);
    // Stops the voices whether they loop or not, and leaves the effect on channel 1 running.
    channels.StopVoiceChannels();
    EXPECT_EQ(channels.IsVoicePlaying(), 0);
    EXPECT_EQ(Script(7).IsPlaying(), 0);
    EXPECT_EQ(Script(1).IsPlaying(), 1);
}

TEST_F(SoundChannelSetTest, SystemChannels)
{
    // There are seven system channels, 0 to 6. Any other index is refused with 0 or null and
    // touches no channel.
    EXPECT_EQ(channels.PlaySystemSound(7, "bgm.ogg", 1, 0), 0);
    EXPECT_EQ(channels.StopSystemChannel(-1, 0), 0);
    EXPECT_EQ(channels.GetSystemChannelPos(9), 0u);
    EXPECT_EQ(channels.GetSystemChannel(7), nullptr);

    SoundSettings s;
    s.bgmLevel = 5;
    channels.ApplyVolumes(s);
    world.env.clock.Set(0);
    ASSERT_EQ(channels.PlaySystemSound(0, "bgm.ogg", 1, 1000), 1);
    EXPECT_EQ(System(0).IsPlaying(), 1);
    EXPECT_EQ(System(0).IsFadingIn(), 1);
    EXPECT_EQ(System(0).GetCategoryVolume(), -5000); // the load applied the kept settings
    // Rendering moves the decoder on, while the fade depends on the separate clock and stays where
    // it is.
    world.env.Render(1000);
    const std::uint32_t pos = channels.GetSystemChannelPos(0);
    // The decoder's position: the second of sound played plus the ring ahead.
    EXPECT_GE(pos, 1000u);
    EXPECT_LE(pos, 2600u);

    // With a fade time of 0 the stop pauses the channel immediately; the position stays readable
    // because the sound remains loaded.
    channels.StopSystemChannel(0, 0);
    EXPECT_EQ(System(0).IsPaused(), 1);
    EXPECT_EQ(channels.GetSystemChannelPos(0), pos); // paused: still answered

    channels.PlaySystemSound(4, "v1.wav", 0, 0);
    world.env.clock.Set(0);
    channels.StopSystemChannel(4, 100);
    EXPECT_EQ(System(4).IsFadingOut(), 1);
    world.env.clock.Set(100);
    System(4).Update();
    EXPECT_EQ(System(4).IsPaused(), 1);
    EXPECT_EQ(System(4).GetFadeLevel(), -10000);
}

// Restoring makes the channels match the saved records: it loads the named sounds, restarts only
// looping ones that were playing, and silences whatever was sounding before.
TEST_F(SoundChannelSetTest, RestoreRecordsFromASave)
{
    SoundRecord saved[10] = {};
    std::strcpy(saved[0].fileName, "bgm.ogg");
    saved[0].loop = 1;
    saved[0].playing = 1;
    // Music saved while faded out is started again but stays at the silent fade level, so a later
    // fade in can bring it back.
    saved[0].fadedOut = 1;
    saved[0].loopPosition = 500;
    saved[0].volume = -1000;
    std::strcpy(saved[1].fileName, "se.wav");
    saved[1].playing = 1; // not looping: loaded but silent
    saved[1].pan = -10000;
    // Fills all 32 bytes. The restore has to put a terminator into the last one before the name
    // can be used as a string.
    std::memset(saved[2].fileName, 'z', sizeof saved[2].fileName); // no terminator
    // Its saved record is empty, so this sound has to stop when the records are restored.
    channels.ScriptPlay(3, "se2.wav", 0, 0);

    channels.RestoreRecords(10, saved);
    EXPECT_EQ(Script(0).IsPlaying(), 1);
    EXPECT_EQ(Script(0).GetFadeLevel(), -10000);
    EXPECT_EQ(Script(0).GetVolume(), -1000);
    EXPECT_EQ(Script(0).GetLoopPositionMode(), 1);
    EXPECT_EQ(Script(0).GetSoundBuffer().GetLoopPoint(), 500u);
    EXPECT_EQ(Script(1).IsLoaded(), 1);
    EXPECT_EQ(Script(1).IsPlaying(), 0);
    EXPECT_EQ(Script(1).GetPan(), -10000);
    EXPECT_EQ(channels.GetRecord(2)->fileName[31], '\0');
    EXPECT_EQ(Script(3).IsPlaying(), 0); // stopped by the load

    channels.ReleaseChannels();
    // Runs a frame after the release, so that the channel's removal from its list is complete when
    // the link is checked.
    world.Frame();
    EXPECT_EQ(Script(0).IsLoaded(), 0);
    EXPECT_EQ(Script(0).IsLinked(), 0);
}

} // namespace
