// The sound and weather commands of the script, on the sound engine's fake
// device: the channels' save records and states, the volumes of the
// settings block, the voices kept for the backlog, the auto mode waiting
// for a voice, and the weather tasks.
#include "PlayFixture.h"
#include "SoundTestWorld.h"

#include "game/presentation/movie/CMovieDxShow.h"
#include "game/presentation/weather/CEasyLeaf.h"
#include "game/presentation/weather/CEasyRain.h"
#include "game/presentation/weather/CEasySnow.h"

#include "platform/msgbox/MessageBox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// The sound engine first, so the play's clock is the one in force.
struct MediaPlay {
    explicit MediaPlay(std::string main = "<KW>")
        : play({{"main.txt", std::move(main)}})
    {
        play.game->SetSoundServices(env.manager.get(), archive.Reader());
        play.game->SetMediaTasks(&movie, &rain, &snow, &leaf);
        GameMainLinks& links = play.game->GetLinks();
        links.isVoicePlaying = [this] { return play.game->IsVoicePlaying(); };
        links.stopVoices = [this] { play.game->StopVoiceChannels(); };
        links.isPanicMode = [this] { return panic; };
        links.loadPicture = [this](std::string_view name, CDirectDrawSurface& surface) {
            pictures.emplace_back(name);
            surface.Release();
            surface.Create(16, 16, CDirectDrawSurface::kCapsSystemMemory, 8888);
            return 1;
        };
    }
    int Run(const char* tag) { return play.game->ExecCommand(tag); }
    const SoundRecord& Record(int i) { return *play.game->GetSoundChannels().GetRecord(i); }
    CSoundProcess& Channel(int i) { return *play.game->GetSoundChannels().GetScriptChannel(i); }

    soundtest::SoundEnv env;
    soundtest::SoundArchive archive;
    play_test::Play play;
    CMovieDxShow movie;
    CEasyRain rain;
    CEasySnow snow;
    CEasyLeaf leaf;
    int panic = 0;
    std::vector<std::string> pictures;
};

TEST(MediaCommands, SoundCommandTable)
{
    struct Step {
        const char* tags;
        std::function<void(MediaPlay&)> check;
    };
    const Step steps[] = {
        {"<SoundLoop 0,ON><SoundLoopPos 0,1200><SoundPlay 0,bgm.ogg>",
         [](MediaPlay& m) {
             EXPECT_STREQ(m.Record(0).fileName, "bgm.ogg");
             EXPECT_EQ(m.Record(0).playing, 1);
             EXPECT_EQ(m.Record(0).loop, 1);
             EXPECT_EQ(m.Record(0).loopPosition, 1200);
             EXPECT_EQ(m.Channel(0).GetLoopPositionMode(), 1);
             EXPECT_EQ(m.Channel(0).IsPlaying(), 1);
             EXPECT_EQ(m.Channel(0).IsLooping(), 1);
         }},
        {"<SoundRun 0,Pause>",
         [](MediaPlay& m) {
             EXPECT_EQ(m.Channel(0).IsPaused(), 1);
             EXPECT_EQ(m.Record(0).playing, 0);
             EXPECT_EQ(m.Record(0).paused, 1);
         }},
        // A second pause resumes.
        {"<SoundRun 0,Pause>",
         [](MediaPlay& m) {
             EXPECT_EQ(m.Channel(0).IsPaused(), 0);
             EXPECT_EQ(m.Channel(0).IsPlaying(), 1);
             EXPECT_EQ(m.Record(0).playing, 1);
             EXPECT_EQ(m.Record(0).paused, 0);
         }},
        // Play on a paused channel resumes it.
        {"<SoundRun 0,Pause><SoundRun 0,Play>",
         [](MediaPlay& m) {
             EXPECT_EQ(m.Channel(0).IsPaused(), 0);
             EXPECT_EQ(m.Channel(0).IsPlaying(), 1);
             EXPECT_EQ(m.Record(0).playing, 1);
         }},
        // A fade-in from level 0 stays at full.
        {"<SoundFade 0,In,500>",
         [](MediaPlay& m) {
             m.play.Frame(20);
             EXPECT_EQ(m.Channel(0).GetFadeLevel(), 0);
             EXPECT_EQ(m.Record(0).fadedOut, 0);
         }},
        {"<SoundRun 0,Stop,ON,500>",
         [](MediaPlay& m) {
             EXPECT_EQ(m.Record(0).fadedOut, 1);
             EXPECT_EQ(m.Record(0).playing, 0);
             EXPECT_EQ(m.Channel(0).IsFadingOut(), 1);
             m.play.Frame(20);
             EXPECT_EQ(m.Channel(0).GetFadeLevel(), CSoundProcess::kLevelMin);
             EXPECT_EQ(m.Channel(0).IsPlaying(), 0);
         }},
        // A play with a fade-in is no longer faded out.
        {"<SoundPlay 0,bgm.ogg,ON,300>",
         [](MediaPlay& m) {
             EXPECT_EQ(m.Record(0).fadedOut, 0);
             EXPECT_EQ(m.Channel(0).IsFadingIn(), 1);
             m.play.Frame(15);
             EXPECT_EQ(m.Channel(0).GetFadeLevel(), 0);
         }},
        {"<SoundFade 0,Out,300>",
         [](MediaPlay& m) {
             EXPECT_EQ(m.Record(0).fadedOut, 1);
             m.play.Frame(15);
             // Faded out, but not stopped.
             EXPECT_EQ(m.Channel(0).GetFadeLevel(), CSoundProcess::kLevelMin);
             EXPECT_EQ(m.Channel(0).IsPlaying(), 1);
         }},
        {"<SoundPlay 1,se.wav><SoundVolume 1,-3000,0>",
         [](MediaPlay& m) {
             EXPECT_EQ(m.Record(1).volume, -3000);
             m.play.Frame();
             EXPECT_EQ(m.Channel(1).GetVolume(), -3000);
         }},
        {"<SoundVolume 1,-2000>",
         [](MediaPlay& m) {
             EXPECT_EQ(m.Channel(1).GetVolume(), -2000);
             EXPECT_EQ(m.Record(1).volume, -2000);
         }},
        {"<SoundMute 1,on><SoundLoop 3,OFF>",
         [](MediaPlay& m) {
             EXPECT_EQ(m.Channel(1).GetMute(), 1);
             EXPECT_EQ(m.Record(1).mute, 1);
             EXPECT_EQ(m.Record(3).loop, 0);
         }},
        // "Left" is the positive side, as the scenario expects.
        {"<SoundDir 2,Left><SoundDir 3,Right><SoundDir 4,Centre>",
         [](MediaPlay& m) {
             EXPECT_EQ(m.Record(2).pan, 10000);
             EXPECT_EQ(m.Channel(2).GetPan(), 10000);
             EXPECT_EQ(m.Record(3).pan, -10000);
             EXPECT_EQ(m.Record(4).pan, 0);
         }},
        // The channel may be a variable's value.
        {"<Mov n,5><SoundLoop n,ON>", [](MediaPlay& m) { EXPECT_EQ(m.Record(5).loop, 1); }},
        // Channels outside 0-9 are nothing.
        {"<SoundPlay 10,se.wav><SoundPlay -1,se.wav><SoundLoop 10,ON><SoundDir -1,Left>",
         [](MediaPlay& m) {
             for (int i = 0; i < 10; ++i)
                 EXPECT_FALSE(i != 1 && std::strcmp(m.Record(i).fileName, "se.wav") == 0) << i;
             EXPECT_TRUE(m.play.errors.empty());
         }},
        // Script names are plain file names.
        {"<SoundPlay 6,../se.wav><SoundLoad 6,/se.wav>",
         [](MediaPlay& m) {
             EXPECT_STREQ(m.Record(6).fileName, "");
             EXPECT_EQ(m.play.errors.size(), 2u);
             m.play.errors.clear();
         }},
        // Names over 31 bytes are cut in the record.
        {"<SoundLoad 6,abcdefghijklmnopqrstuvwxyz0123456789.wav>",
         [](MediaPlay& m) {
             EXPECT_EQ(std::strlen(m.Record(6).fileName), 31u);
             EXPECT_EQ(std::string(m.Record(6).fileName), "abcdefghijklmnopqrstuvwxyz01234");
         }},
        {"<SoundInit 1>",
         [](MediaPlay& m) {
             EXPECT_STREQ(m.Record(1).fileName, "");
             EXPECT_EQ(m.Record(1).volume, 0);
             EXPECT_EQ(m.Channel(1).IsLoaded(), 0);
             EXPECT_STREQ(m.Record(0).fileName, "bgm.ogg");
         }},
        {"<SoundInit all>",
         [](MediaPlay& m) {
             for (int i = 0; i < 10; ++i) {
                 EXPECT_STREQ(m.Record(i).fileName, "") << i;
                 EXPECT_EQ(m.Record(i).loop, 0) << i;
             }
             EXPECT_EQ(m.Channel(0).IsLoaded(), 0);
         }},
    };
    MediaPlay m;
    ASSERT_TRUE(m.play.Start());
    // Every start of play: ten channels, records clear but the music's loop.
    EXPECT_EQ(m.play.game->GetSoundChannels().GetChannelCount(), 10);
    EXPECT_EQ(m.Record(0).loop, 1);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.tags);
        std::string tags = step.tags;
        for (std::size_t at = 0; at < tags.size();) {
            const std::size_t end = tags.find('>', at);
            EXPECT_EQ(m.Run(tags.substr(at, end + 1 - at).c_str()), CGameMain::kDone);
            at = end + 1;
        }
        step.check(m);
    }
}

TEST(MediaCommands, ApplyVolumesFromTheSettingsWords)
{
    MediaPlay m;
    ASSERT_TRUE(m.play.Start());
    m.Run("<SoundPlay 0,bgm.ogg>");
    SettingsBlock& s = m.play.game->GetSettings();
    s[15] = 8;  // master
    s[16] = 9;  // music
    s[17] = 7;  // voice
    s[18] = 6;  // effects
    s[12] = 1;  // effects muted
    s[SettingsBlock::kVoiceMode] = 1;
    m.play.game->ApplyVolumes();
    EXPECT_EQ(m.Channel(0).GetMasterVolume(), -2000);
    EXPECT_EQ(m.Channel(0).GetCategoryVolume(), -1000);
    // The worked example: 80 % of 90 %.
    EXPECT_EQ(m.Channel(0).GetCombinedVolume(), -2800);
    EXPECT_EQ(m.Channel(3).GetCategoryVolume(), -4000);
    EXPECT_EQ(m.Channel(3).GetMute(), 1);
    EXPECT_EQ(m.Channel(7).GetCategoryVolume(), -3000);
    // Voice mode 1: only channel 9 among the voices.
    EXPECT_EQ(m.Channel(7).GetMute(), 1);
    EXPECT_EQ(m.Channel(8).GetMute(), 1);
    EXPECT_EQ(m.Channel(9).GetMute(), 0);
    EXPECT_EQ(m.play.game->GetSystemChannel(1)->GetCategoryVolume(), -1000);
    // The movie plays at system channel 1's level.
    EXPECT_EQ(m.movie.GetStream().GetVolume(), -2800);
    EXPECT_EQ(m.play.game->GetSystemChannel(5)->GetMute(), 0);
    // Loads keep the settings.
    m.Run("<SoundLoad 2,se.wav>");
    EXPECT_EQ(m.Channel(2).GetMute(), 1);
    EXPECT_EQ(m.Channel(2).GetMasterVolume(), -2000);

    s[9] = 1;
    m.play.game->ApplyVolumes();
    EXPECT_EQ(m.Channel(0).GetMasterMute(), 1);
    s[9] = 0;
    m.panic = 1;
    m.play.game->ApplyVolumes();
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(m.Channel(i).GetMute(), 1) << i;
    EXPECT_EQ(m.play.game->GetSystemChannel(0)->GetMute(), 1);
}

TEST(MediaCommands, VoicesAreKeptForTheBacklogAndHoldTheAutoMode)
{
    MediaPlay m("<SoundPlay 7,v1.wav><SoundPlay 8,v2.wav><SoundPlay 9,v3.wav>one<KW><WinClear>"
                "<SoundLoop 7,ON><SoundPlay 7,v1.wav>two<KW><WinClear>three<KW>");
    ASSERT_TRUE(m.play.Start());
    CGameMain& game = *m.play.game;
    m.play.Frame();
    ASSERT_EQ(game.GetPageWait(), 1);
    EXPECT_STREQ(game.GetBacklogVoice(0, 0), "v1.wav");
    EXPECT_STREQ(game.GetBacklogVoice(0, 1), "v2.wav");
    EXPECT_STREQ(game.GetBacklogVoice(0, 2), "v3.wav");
    EXPECT_EQ(game.IsVoicePlaying(), 1);

    // Auto mode: the delay passes, but the voices still speak.
    game.GetSettings()[SettingsBlock::kAutoDelay] = 10;
    game.GetSettings()[SettingsBlock::kTextRate] = 10;
    game.GetSystemBar().groupVisible = 1;
    ASSERT_EQ(game.SetAutoMode(1), 1);
    m.play.Frame(30);
    EXPECT_EQ(game.GetPageWait(), 1);
    // The two-second voices end by themselves; the next frame goes on.
    m.env.Render(2500);
    EXPECT_EQ(game.IsVoicePlaying(), 0);
    m.play.Frame(2);
    EXPECT_EQ(game.GetBacklogWriteIndex(), 1);
    // The page went to the backlog with its voices; the next entry starts
    // with none until its page loads one.
    EXPECT_STREQ(game.GetBacklogVoice(0, 2), "v3.wav");
    EXPECT_STREQ(game.GetBacklogVoice(1, 1), "");
    EXPECT_STREQ(game.GetBacklogVoice(1, 0), "v1.wav");
    // A looping voice does not hold the auto mode back.
    ASSERT_EQ(game.GetPageWait(), 1);
    EXPECT_EQ(m.Channel(7).IsPlaying(), 1);
    EXPECT_EQ(game.IsVoicePlaying(), 0);
    m.play.Frame(30);
    EXPECT_EQ(game.GetBacklogWriteIndex(), 2);
    // The end of a page wait stops the voices.
    EXPECT_EQ(m.Channel(7).IsPlaying(), 0);
}

TEST(MediaCommands, WeatherCommandsDriveTheTasksAndKeepTheSettings)
{
    MediaPlay m;
    ASSERT_TRUE(m.play.Start());
    m.pictures.clear();
    const WeatherSettings& w = m.play.game->GetWeatherSettings();
    EXPECT_EQ(w.rain.amount, 100);
    EXPECT_EQ(w.leaf.angle, 10);

    m.Run("<EasyRainPow 400>");
    m.Run("<EasyRainAngle 20>");
    m.Run("<EasyRainSpeed 3>");
    m.Run("<EasyRainRand 7>");
    EXPECT_EQ(m.rain.GetNum(), 400);
    m.Run("<EasyRain ON,Now>");
    EXPECT_EQ(w.rain.on, 1);
    EXPECT_EQ(w.rain.amount, 400);
    EXPECT_EQ(w.rain.angle, 20);
    EXPECT_EQ(w.rain.velocity, 3);
    EXPECT_EQ(w.rain.randomness, 7);
    EXPECT_EQ(m.rain.IsLinked(), 1);
    EXPECT_EQ(m.rain.IsRunning(), 1);
    EXPECT_EQ(m.rain.GetSpread(), 7);
    EXPECT_EQ(m.rain.GetTarget(), &m.play.target);
    // "Now" fills the sky at once.
    EXPECT_EQ(m.rain.GetDrop(0).active, 1);
    m.Run("<EasyRain OFF>");
    EXPECT_EQ(w.rain.on, 0);
    m.play.Frame();
    EXPECT_EQ(m.rain.IsLinked(), 0);
    // Without "Now" the drops come one by one.
    m.Run("<EasyRain ON>");
    EXPECT_EQ(m.rain.GetDrop(0).active, 0);

    m.Run("<EasySnow ON,Now>");
    EXPECT_EQ(m.snow.IsLinked(), 1);
    EXPECT_EQ(m.snow.GetNum(), 1000);
    const std::vector<std::string> flakes{"雪.bmp", "雪2.bmp", "雪3.bmp"};
    EXPECT_EQ(m.pictures, flakes);
    m.pictures.clear();

    m.Run("<EasyLeafPow 50>");
    m.Run("<EasyLeaf ON>");
    EXPECT_EQ(m.leaf.IsLinked(), 1);
    EXPECT_EQ(m.leaf.GetNum(), 50);
    const std::vector<std::string> leaves{"chaha00.bmp", "chaha01.bmp", "chaha02.bmp"};
    EXPECT_EQ(m.pictures, leaves);
    // The strips are described after the start, which resets them.
    EXPECT_EQ(m.leaf.GetSprite(0).frameCount, 6);
    EXPECT_EQ(m.leaf.GetSprite(2).frameWidth, 112);
    EXPECT_EQ(m.leaf.GetSprite(1).duration, 5);

    // A load restarts what was on, pictures and all.
    m.play.game->EndWeather();
    m.play.Frame();
    EXPECT_EQ(m.leaf.IsLinked(), 0);
    m.pictures.clear();
    m.play.game->RestartWeather();
    EXPECT_EQ(m.rain.IsLinked(), 1);
    EXPECT_EQ(m.snow.IsLinked(), 1);
    EXPECT_EQ(m.leaf.IsLinked(), 1);
    EXPECT_EQ(m.pictures.size(), 6u);
    EXPECT_EQ(m.leaf.GetSprite(0).frameCount, 6);

    // Every start of play resets the settings.
    m.play.Start();
    EXPECT_EQ(m.play.game->GetWeatherSettings().rain.amount, 100);
    EXPECT_EQ(m.play.game->GetWeatherSettings().rain.on, 0);
}

TEST(MediaCommands, WeatherTakesAnyNumberTheScriptGives)
{
    MediaPlay m;
    ASSERT_TRUE(m.play.Start());
    const char* values[] = {"-2147483648", "2147483647", "0", "-1", "-361", "99999"};
    for (const char* effect : {"Rain", "Snow", "Leaf"})
        for (const char* v : values) {
            SCOPED_TRACE(std::string(effect) + " " + v);
            for (const char* param : {"Pow", "Speed", "Angle", "Rand"})
                m.Run(("<Easy" + std::string(effect) + param + " " + v + ">").c_str());
            m.Run(("<Easy" + std::string(effect) + " ON,Now>").c_str());
            m.play.Frame(3);
            m.Run(("<Easy" + std::string(effect) + "Angle " + std::string(v) + ">").c_str());
            m.play.Frame(2);
            EXPECT_GE(m.rain.GetNum(), 0);
            EXPECT_LE(m.leaf.GetNum(), CEasyLeaf::kMaxParticles);
        }
}

TEST(MediaCommands, MovieCommandsThatPlayNothingLetTheScriptGoOn)
{
    std::vector<std::string> boxes;
    platform::ScopedMessageBoxSink sink([&](const std::string&, const std::string& text) { boxes.push_back(text); });
    MediaPlay m;
    ASSERT_TRUE(m.play.Start());
    EXPECT_EQ(m.Run("<ImageMovieRun>"), CGameMain::kDone);
    EXPECT_EQ(m.Run("<ImageMovieLoop>"), CGameMain::kDone);
    EXPECT_TRUE(boxes.empty());
    // A missing movie: its box, and the script goes on.
    EXPECT_EQ(m.Run("<ImageMovieLoad missing.mpg>"), CGameMain::kDone);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "ムービーファイルが見当たりません。");
    EXPECT_EQ(m.movie.GetSkippable(), 0);
    // A name that is not a plain file name is refused before the movie task.
    EXPECT_EQ(m.Run("<ImageMovieLoad ../op.mpg>"), CGameMain::kDone);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(m.play.errors.size(), 1u);
    // Outside a movie wait nothing is drawn.
    EXPECT_EQ(m.play.game->DrawMovie(&m.play.target), 0);
}

TEST(MediaCommands, SoundAndWeatherComeBackFromASave)
{
    MediaPlay m;
    ASSERT_TRUE(m.play.Start());
    m.Run("<SoundLoop 0,ON>");
    m.Run("<SoundLoopPos 0,1500>");
    m.Run("<SoundPlay 0,bgm.ogg>");
    m.Run("<SoundFade 0,Out,100>");
    m.Run("<SoundPlay 1,se.wav>");
    m.Run("<SoundDir 1,Right>");
    m.Run("<SoundVolume 1,-1500>");
    SoundRecord saved[10];
    for (int i = 0; i < 10; ++i)
        saved[i] = m.Record(i);
    m.Run("<SoundInit ALL>");
    ASSERT_EQ(m.Channel(0).IsLoaded(), 0);

    m.play.game->RestoreSound(10, saved);
    EXPECT_STREQ(m.Record(0).fileName, "bgm.ogg");
    // The looping music plays again, silent as it was saved.
    EXPECT_EQ(m.Channel(0).IsPlaying(), 1);
    EXPECT_EQ(m.Channel(0).GetLoopPosition(), 1500u);
    EXPECT_EQ(m.Channel(0).GetFadeLevel(), CSoundProcess::kLevelMin);
    // The effect is loaded with its settings but stays quiet.
    EXPECT_EQ(m.Channel(1).IsLoaded(), 1);
    EXPECT_EQ(m.Channel(1).IsPlaying(), 0);
    EXPECT_EQ(m.Channel(1).GetPan(), -10000);
    EXPECT_EQ(m.Channel(1).GetVolume(), -1500);

    // Weather: what the save has on starts with its pictures, what it has
    // off ends.
    m.Run("<EasyRain ON>");
    WeatherSettings w = DefaultWeatherSettings();
    w.leaf.on = 1;
    w.leaf.amount = 40;
    m.pictures.clear();
    m.play.game->RestoreWeather(w);
    m.play.Frame();
    EXPECT_EQ(m.rain.IsLinked(), 0);
    EXPECT_EQ(m.leaf.IsLinked(), 1);
    EXPECT_EQ(m.leaf.GetNum(), 40);
    EXPECT_EQ(m.pictures.size(), 3u);
    EXPECT_EQ(m.play.game->GetWeatherSettings().leaf.amount, 40);
}

} // namespace
