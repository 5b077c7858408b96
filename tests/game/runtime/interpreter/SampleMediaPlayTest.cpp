// The sample game's sound scene in the real application, frame by frame on
// the fake clock with SDL's dummy audio: the music starts with its loop
// point, the effects and the three voices of one page play, the voices go
// to the backlog and hold the auto mode, both movies play to their end and
// the script goes on, and each weather starts and stops.
#include "game/runtime/interpreter/CGamePlay.h"
#include "platform/font/FakeGlyphSource.h"
#include "tests/support/FrameRunner.h"
#include "tests/support/PixelProbe.h"
#include "tests/support/SamplePlay.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

using framerunner::FrameRunner;
using pixelprobe::Lit;
using framerunner::SamplePlay;

// Frames until the interpreter waits for a page (at most max frames).
bool UntilPage(FrameRunner& r, CGameMain& game, int max = 300)
{
    for (int i = 0; i < max; ++i) {
        if (game.GetPageWait() && !game.GetMovieWait())
            return true;
        r.Frame();
    }
    return game.GetPageWait() != 0;
}

double RealSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Frames with a little real time between them, for what plays in real time
// (the dummy audio device), until done answers true or the time is up.
template <typename Done>
bool UntilRealTime(FrameRunner& r, Done done, double seconds = 20)
{
    const double end = RealSeconds() + seconds;
    while (RealSeconds() < end) {
        if (done())
            return true;
        r.Frame();
        usleep(5000);
    }
    return done();
}

TEST(SampleMediaPlay, SoundMoviesAndWeatherScene)
{
    SamplePlay sample;
    FrameRunner& runner = sample.runner;
    CGamePlay& play = sample.play;
    ASSERT_TRUE(runner.Run([&](FrameRunner& r) {
        CGameMain& game = play.GetGameMain();
        CSoundChannelSet& sound = game.GetSoundChannels();
        game.GetSettings()[SettingsBlock::kTextRate] = 10;
        ASSERT_TRUE(UntilPage(r, game));
        // The hub's next scene is the sound scene.
        ASSERT_EQ(runner.App().GetVariableTable().SetValue("scene_no", 9), 1);
        r.Click(400, 300);
        ASSERT_TRUE(UntilPage(r, game));
        EXPECT_STREQ(game.GetScriptState().scriptName, "sound.txt");

        // The music, looping from its loop point.
        CSoundProcess& bgm = *sound.GetScriptChannel(0);
        EXPECT_STREQ(sound.GetRecord(0)->fileName, "bgm01.ogg");
        EXPECT_EQ(bgm.IsPlaying(), 1);
        EXPECT_EQ(bgm.IsLooping(), 1);
        EXPECT_EQ(bgm.GetLoopPositionMode(), 1);
        EXPECT_EQ(bgm.GetLoopPosition(), 2000u);
        // A changed setting takes effect at once, the movie's level too.
        play.SetSettingsWord(16, 5);
        EXPECT_EQ(bgm.GetCategoryVolume(), -5000);
        EXPECT_EQ(play.GetMovie().GetStream().GetVolume(), game.GetSystemChannel(1)->GetCombinedVolume());
        play.SetSettingsWord(16, 9);
        EXPECT_EQ(bgm.GetCategoryVolume(), -1000);

        // WAVE, then MP3 from the left.
        r.Click(400, 300);
        ASSERT_TRUE(UntilPage(r, game));
        EXPECT_EQ(sound.GetScriptChannel(1)->IsLoaded(), 1);
        EXPECT_STREQ(sound.GetRecord(1)->fileName, "se_chime.wav");
        r.Click(400, 300);
        ASSERT_TRUE(UntilPage(r, game));
        EXPECT_EQ(sound.GetScriptChannel(2)->IsLoaded(), 1);
        EXPECT_EQ(sound.GetRecord(2)->pan, 10000);

        // Three voices on one page, kept beside it for the backlog.
        r.Click(400, 300);
        ASSERT_TRUE(UntilPage(r, game));
        const int entry = game.GetBacklogWriteIndex();
        EXPECT_STREQ(game.GetBacklogVoice(entry, 0), "voice01.ogg");
        EXPECT_STREQ(game.GetBacklogVoice(entry, 1), "voice02.ogg");
        EXPECT_STREQ(game.GetBacklogVoice(entry, 2), "voice03.ogg");
        for (int c = 7; c <= 9; ++c)
            EXPECT_EQ(sound.GetScriptChannel(c)->IsLoaded(), 1) << c;

        // The auto mode never leaves the page while a voice speaks, and
        // leaves it once the voices are over. The voices play in real time,
        // so the last one may end inside the very frame that then advances;
        // a page left while a voice was heard counts as a fault unless the
        // last voice had had its whole length (0.8 s) to end by then.
        game.GetSettings()[SettingsBlock::kAutoDelay] = 10;
        game.GetSystemBar().groupVisible = 1;
        ASSERT_EQ(game.SetAutoMode(1), 1);
        bool advancedDuringVoice = false;
        int voiceBefore = 1;
        double lastVoiceStart = -1;
        const bool advanced = UntilRealTime(r, [&] {
            const bool moved = game.GetBacklogWriteIndex() != entry;
            const bool couldHaveEnded = lastVoiceStart >= 0 && RealSeconds() - lastVoiceStart >= 0.75;
            if (moved && voiceBefore && !couldHaveEnded)
                advancedDuringVoice = true;
            voiceBefore = game.IsVoicePlaying();
            if (lastVoiceStart < 0 && sound.GetScriptChannel(9)->IsPlaying())
                lastVoiceStart = RealSeconds();
            return moved;
        });
        EXPECT_TRUE(advanced);
        EXPECT_FALSE(advancedDuringVoice);
        EXPECT_STREQ(game.GetBacklogVoice(entry, 2), "voice03.ogg");
        game.SetAutoMode(0);
        ASSERT_TRUE(UntilPage(r, game));

        // Two movies, the second one disguised, each to its end; then the
        // script goes on.
        r.Click(400, 300);
        r.Frames(2);
        ASSERT_EQ(game.GetMovieWait(), 1);
        EXPECT_EQ(play.IsMovieListed(), 1);
        EXPECT_NE(play.GetMovie().GetPath().find("op.mpg"), std::string::npos);
        // Its first picture comes as soon as the decoder has it, which on a
        // loaded machine can take more than a few frames.
        tools::Picture movie;
        EXPECT_TRUE(UntilRealTime(r, [&] {
            movie = r.BackPicture();
            return Lit(movie, 0, 0, 320, 240) > 320 * 240 / 2;
        }));
        // No window is drawn over a movie.
        EXPECT_EQ(Lit(movie, 20, 420, 760, 160), 0);
        // The player may skip it: the next one starts.
        EXPECT_EQ(play.GetMovie().GetSkippable(), 1);
        r.Click(400, 300);
        r.Frames(3);
        EXPECT_NE(play.GetMovie().GetPath().find("ed.mpg"), std::string::npos);
        EXPECT_EQ(game.GetMovieWait(), 1);
        EXPECT_EQ(play.GetMovie().IsConcealed(), 1);
        ASSERT_TRUE(UntilRealTime(r, [&] { return game.GetMovieWait() == 0; }));
        ASSERT_TRUE(UntilPage(r, game));
        EXPECT_EQ(play.IsMovieListed(), 0);
        EXPECT_TRUE(runner.Boxes().empty());

        // Rain, snow and leaves in turn.
        r.Click(400, 300);
        ASSERT_TRUE(UntilPage(r, game));
        EXPECT_EQ(play.GetRain().IsLinked(), 1);
        EXPECT_EQ(game.GetWeatherSettings().rain.on, 1);
        tools::Picture rain = r.BackPicture();
        EXPECT_GT(Lit(rain, 0, 0, 800, 400), 100);
        r.Click(400, 300);
        ASSERT_TRUE(UntilPage(r, game));
        EXPECT_EQ(play.GetRain().IsLinked(), 0);
        EXPECT_EQ(play.GetSnow().IsLinked(), 1);
        EXPECT_EQ(play.GetSnow().GetAngle(), 15);
        r.Click(400, 300);
        ASSERT_TRUE(UntilPage(r, game));
        EXPECT_EQ(play.GetSnow().IsLinked(), 0);
        EXPECT_EQ(play.GetLeaf().IsLinked(), 1);
        EXPECT_EQ(play.GetLeaf().GetNum(), 120);
        EXPECT_GT(play.GetLeaf().GetPicture(0)->GetWidth(), 0);
        r.Click(400, 300);
        ASSERT_TRUE(UntilPage(r, game));
        EXPECT_EQ(play.GetLeaf().IsLinked(), 0);
        EXPECT_EQ(sound.GetRecord(0)->fadedOut, 1);

        // Back in the hub, every channel cleared.
        r.Click(400, 300);
        ASSERT_TRUE(UntilPage(r, game));
        EXPECT_STREQ(game.GetScriptState().scriptName, "main.txt");
        for (int c = 0; c < 10; ++c)
            EXPECT_STREQ(sound.GetRecord(c)->fileName, "") << c;
    }));
    EXPECT_TRUE(runner.Boxes().empty());
}

TEST(SampleMediaPlay, WithMovieIniTheMoviesAreLeftOut)
{
    SamplePlay sample;
    FrameRunner& runner = sample.runner;
    CGamePlay& play = sample.play;
    {
        std::FILE* ini = std::fopen((runner.Folder() + "/movie.ini").c_str(), "wb");
        ASSERT_NE(ini, nullptr);
        std::fclose(ini);
    }
    ASSERT_TRUE(runner.Run([&](FrameRunner& r) {
        CGameMain& game = play.GetGameMain();
        game.GetSettings()[SettingsBlock::kTextRate] = 10;
        ASSERT_TRUE(UntilPage(r, game));
        ASSERT_EQ(runner.App().GetVariableTable().SetValue("scene_no", 9), 1);
        // The scene's first five pages, then the movies' place.
        int movieWaits = 0;
        for (int page = 0; page < 6; ++page) {
            r.Click(400, 300);
            for (int i = 0; i < 300 && !game.GetPageWait(); ++i) {
                movieWaits += game.GetMovieWait();
                r.Frame();
            }
            ASSERT_EQ(game.GetPageWait(), 1) << page;
        }
        EXPECT_EQ(movieWaits, 0);
        EXPECT_EQ(play.GetMovie().GetFinished(), 1);
        EXPECT_EQ(play.IsMovieListed(), 0);
        // The page after the movies is up.
        EXPECT_NE(game.GetCurrentState().text.count, 0);
    }));
    EXPECT_TRUE(runner.Boxes().empty());
}

} // namespace
