// The sample game's sounds, made from their recipes and packed into its
// snd.arc, played through the channels as the game plays them.
#include "game/presentation/sound/CSoundChannelSet.h"

#include "SoundTestWorld.h"

#include "game/runtime/files/CFileAccess.h"
#include "game/runtime/script/ArchiveFileReader.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Takes one sound for each kind of channel, in three file formats, from the archive through the
// decoder to the mixed output, and measures that output instead of trusting the playing flag
// alone.
TEST(SampleSounds, EveryChannelKindPlaysFromTheSoundArchive)
{
    soundtest::SoundWorld world;
    CFileAccess files;
    ASSERT_EQ(files.OpenArchive(kArchiveSound, MORIHA2_SAMPLE_DIR "/snd.arc", kDataArchiveKey), 1);
    CSoundChannelSet channels;
    // The channels load through this reader, so the names below are looked up in the sound archive
    // and not in a folder.
    channels.SetServices(world.env.manager.get(), FileAccessReader(files, kArchiveSound));
    std::vector<int> voiceSlots;
    channels.SetVoiceSink([&](int slot, const char*) { voiceSlots.push_back(slot); });

    struct Case {
        int channel;
        const char* name;
    };
    for (const Case c : {Case{0, "bgm01.ogg"}, Case{1, "se_chime.wav"}, Case{2, "se_bell.mp3"}, Case{7, "voice01.ogg"},
                         Case{8, "voice02.ogg"}, Case{9, "voice03.ogg"}}) {
        SCOPED_TRACE(c.name);
        // Resets the channels before each case, so the level measured belongs to this sound and
        // not to the one before.
        channels.InitChannels(10);
        for (int i = 0; i < 10; ++i)
            channels.ScriptInit(i);
        if (c.channel == 0)
            channels.ScriptLoopPos(0, 2000);
        ASSERT_EQ(channels.ScriptPlay(c.channel, c.name, 0, 0), 1);
        CSoundProcess& ch = *channels.GetScriptChannel(c.channel);
        ASSERT_EQ(ch.IsLoaded(), 1);
        EXPECT_EQ(ch.IsPlaying(), 1);
        const auto samples = world.env.Render(150);
        // Skips the first 2205 frames (50 ms at 44100 per second) and measures the remaining 4410,
        // which together make up the 150 ms rendered.
        EXPECT_GT(soundtest::RmsFrames(samples, 2205, 4410), 300.0);
    }
    // Voice channels 7, 8 and 9 report as slots 0, 1 and 2; music and effects report nothing.
    EXPECT_EQ(voiceSlots, (std::vector<int>{0, 1, 2}));

    // The music repeats from its loop position: past its six seconds it
    // still sounds.
    channels.InitChannels(10);
    channels.ScriptLoopPos(0, 2000);
    ASSERT_EQ(channels.ScriptPlay(0, "bgm01.ogg", 0, 0), 1);
    const auto music = world.env.Render(8000);
    // Measures 100 ms starting at second 7, a second after the music would have fallen silent
    // without its loop.
    EXPECT_GT(soundtest::RmsFrames(music, 44100 * 7, 4410), 300.0);
    EXPECT_EQ(channels.GetScriptChannel(0)->IsLooping(), 1);
}

} // namespace
