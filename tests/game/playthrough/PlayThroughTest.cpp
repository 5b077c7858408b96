// The whole sample game played as a player plays it, in the real
// application frame by frame on the fake clock, with the real fonts and
// the real yes/no dialog: the logo skipped by a click, the title, a new
// game through every scene up to the rain, a quick save and a quick load,
// back to the title, a new game again that skips the pages already read,
// the end of the scenario, and the title with its appendix item.
//
// Only input reaches the game: clicks at the positions a player would
// click, and keys. The test looks at what a player sees (pictures) and at
// the state behind it (variables, read-state, sound channels and the
// buffers on the sound device, files).
//
// The pictures of the checkpoints are written as PNG files into the
// working folder (playthrough-*.png), where the real program's run under
// a virtual X display compares its screenshots with them.
#include "engine/core/CTaskHost.h"
#include "engine/core/CTaskManager.h"
#include "game/presentation/dialog/CYesNoManager.h"
#include "game/runtime/interpreter/CGamePlay.h"
#include "platform/win/WinMessages.h"
#include "platform/window/MessageQueue.h"
#include "tests/support/FrameRunner.h"
#include "tests/support/RecordingSoundDevice.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using framerunner::FrameRunner;

// Title items of the sample's layout (their centres) and the places a
// player clicks in play: the page (above the button bar, which stands
// from y 384, and on no choice row), the middle door, and the YES button
// of the question.
constexpr int kNewGameX = 400, kNewGameY = 318;
constexpr int kPageX = 400, kPageY = 300;
constexpr int kRowX = 400;
constexpr int kRowY[] = {120, 180, 240};
constexpr int kDoorX = 400, kDoorY = 200;
constexpr int kYesX = 325, kYesY = 340;
// Where the pointer rests for a picture: on no button.
constexpr int kRestX = 60, kRestY = 60;

double RealSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

bool Near(const std::uint8_t* px, int red, int green, int blue)
{
    return std::abs(px[2] - red) <= 8 && std::abs(px[1] - green) <= 8 && std::abs(px[0] - blue) <= 8;
}

bool WritePng(const std::string& path, tools::Picture& picture)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(picture.width) * 3);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const std::uint8_t* px = picture.Pixel(x, y);
            row[x * 3] = px[2];
            row[x * 3 + 1] = px[1];
            row[x * 3 + 2] = px[0];
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

std::string FileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The player, and what the test notes while the game runs.
class Player {
public:
    Player(FrameRunner& runner, CGamePlay& play, const framerunner::RecordingSoundDevice& sound)
        : r(runner), play(play), game(play.GetGameMain()), sound(sound)
    {
    }

    FrameRunner& r;
    CGamePlay& play;
    CGameMain& game;
    const framerunner::RecordingSoundDevice& sound;

    // Seen on the way, frame by frame.
    std::set<std::string> transitions;
    std::set<std::string> movies;
    bool rain = false, snow = false, leaves = false;
    bool musicLooping = false;
    int voicesTogether = 0;
    // On the sound device: the most buffers playing at once of the
    // voices' format (22,050 Hz mono) and of the MP3 effect's (44,100 Hz
    // stereo).
    int monoTogether = 0;
    int stereo44 = 0;
    int choicesDecided = 0;

    // One frame, noting what runs. Movies and sounds play in real time
    // (the dummy audio device), so a frame with one running takes a little.
    bool Frame()
    {
        const bool ran = r.Frame();
        Observe();
        if (play.IsMovieListed())
            usleep(2000);
        return ran;
    }
    template <class Pred>
    bool Until(Pred pred, int limit = 1500)
    {
        for (int i = 0; i < limit && !pred(); ++i)
            if (!Frame())
                break;
        return pred();
    }
    void Settle()
    {
        for (int i = 0; i < 100 && platform::ThreadQueue().Size() > 0 && Frame(); ++i) {
        }
    }
    void Move(int x, int y)
    {
        r.Post(WM_MOUSEMOVE, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
        Settle();
    }
    // The pointer moves there, then a click (down and up a frame apart, as
    // a hand makes it).
    void ClickAt(int x, int y)
    {
        Move(x, y);
        const LPARAM at = MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
        r.Post(WM_LBUTTONDOWN, MK_LBUTTON, at);
        Settle();
        r.Post(WM_LBUTTONUP, 0, at);
        Settle();
    }
    void Key(WPARAM key)
    {
        r.Post(WM_KEYDOWN, key, 1);
        Settle();
        r.Post(WM_KEYUP, key, static_cast<LPARAM>(1 | KF_REPEAT_BIT | KF_UP_BIT));
        Settle();
    }
    // The picture with the pointer resting on no button.
    tools::Picture Look(const char* file = nullptr)
    {
        Move(kRestX, kRestY);
        Frame();
        Frame();
        tools::Picture picture = r.BackPicture();
        if (file) {
            EXPECT_TRUE(WritePng(file, picture)) << file;
        }
        return picture;
    }

    // The question the game asks: once it has faded in, YES.
    bool AnswerYes()
    {
        CYesNoManager& dialog = r.App().GetYesNoDialog();
        if (!Until([&] { return dialog.IsOpen() && dialog.GetAlpha() >= 255; }, 200))
            return false;
        ClickAt(kYesX, kYesY);
        return Until([&] { return !dialog.IsOpen(); }, 200);
    }

    bool Waiting() { return game.GetPageWait() || game.IsChoiceOpen() || game.IsMaskChoiceOpen(); }
    // Frames until the game waits for the player (or the title runs).
    bool Ready()
    {
        return Until(
            [&] { return (game.IsLinked() && (Waiting() || game.GetMovieWait())) || play.GetTitle().IsLinked(); },
            600);
    }

    // One step of playing on: the page read to its end and left, a movie
    // skipped, or a choice decided as decide() says.
    void Step(const std::function<void()>& decide)
    {
        Ready();
        if (game.GetMovieWait() && play.IsMovieListed()) {
            const std::string path = play.GetMovie().GetPath();
            movies.insert(path.substr(path.find_last_of("/\\") + 1));
            // Its first picture, then a click skips it.
            const double end = RealSeconds() + 10;
            while (RealSeconds() < end && r.BackPicture().Pixel(160, 120)[1] == 0)
                Frame();
            ClickAt(kPageX, kPageY);
            Until([&] { return !play.IsMovieListed() || play.GetMovie().GetPath() != path; }, 300);
            return;
        }
        if (game.IsChoiceOpen() || game.IsMaskChoiceOpen()) {
            decide();
            ++choicesDecided;
            Until([&] { return !game.IsChoiceOpen() && !game.IsMaskChoiceOpen() && !game.IsDecidedChoiceRunning(); });
            return;
        }
        if (!game.GetPageWait())
            return;
        // A click shows the rest of a page still typing; the next leaves it.
        if (!game.IsPageIconShown())
            ClickAt(kPageX, kPageY);
        Until([&] { return game.IsPageIconShown() != 0; }, 300);
        const int write = game.GetBacklogWriteIndex();
        const int read = game.GetReadPosition();
        ClickAt(kPageX, kPageY);
        Until([&] { return game.GetReadPosition() != read || game.GetBacklogWriteIndex() != write || !Waiting(); },
              300);
    }

    // The first row of any menu, the middle door of the mask.
    void DecideFirst()
    {
        if (game.IsMaskChoiceOpen())
            ClickAt(kDoorX, kDoorY);
        else
            ClickAt(kRowX, kRowY[0]);
    }

private:
    void Observe()
    {
        CTransitionSet& set = play.GetTransitions();
        CTaskManager& tasks = GetTaskHost()->GetTaskManager();
        const std::pair<const char*, CBaseTask*> all[] = {
            {"cross", &set.cross},         {"circle", &set.circle},         {"blind", &set.blind},
            {"water", &set.water},         {"noise", &set.noise},           {"image cross", &set.imageCross},
            {"sweep", &set.imageCrossDirection}, {"image blind", &set.imageBlind}, {"pattern", &set.pattern}};
        for (const auto& [name, task] : all)
            if (tasks.Contains(task))
                transitions.insert(name);
        monoTogether = std::max(monoTogether, sound.Playing(22050, 1));
        stereo44 = std::max(stereo44, sound.Playing(44100, 2));
        rain = rain || play.GetRain().IsLinked();
        snow = snow || play.GetSnow().IsLinked();
        leaves = leaves || play.GetLeaf().IsLinked();
        if (!game.IsLinked())
            return;
        CSoundChannelSet& sound = game.GetSoundChannels();
        if (CSoundProcess* bgm = sound.GetScriptChannel(0))
            musicLooping = musicLooping || (bgm->IsPlaying() && bgm->IsLooping());
        int voices = 0;
        for (int c = 7; c <= 9; ++c)
            if (CSoundProcess* voice = sound.GetScriptChannel(c))
                voices += voice->IsLoaded();
        voicesTogether = std::max(voicesTogether, voices);
    }
};

TEST(PlayThrough, TheWholeGameAsAPlayer)
{
    framerunner::RecordingSoundDevice sound;
    platform::ScopedSoundDeviceFactory device(sound.Factory());
    FrameRunner runner;
    CGamePlay play(runner.App());
    play.SetFirstScreen(CGamePlay::FirstScreen::kTitle);
    runner.App().SetPlayServices(&play);
    const fs::path folder(runner.Folder());
    ASSERT_TRUE(runner.Run([&](FrameRunner& r) {
        Player p(r, play, sound);
        CTitle& title = play.GetTitle();
        CGameMain& game = play.GetGameMain();
        CVariableTable& vars = runner.App().GetVariableTable();
        CReadState& read = runner.App().GetReadState();
        CSoundProcess* music = play.GetSoundChannels().GetSystemChannel(0);
        ASSERT_NE(music, nullptr);

        // The logo movie; a click jumps to the title's background.
        p.Frame();
        p.Frame();
        p.Frame();
        ASSERT_EQ(title.GetState(), CTitle::kMovieWait);
        p.ClickAt(400, 200);
        ASSERT_TRUE(p.Until([&] { return title.IsLinked() && title.GetState() == CTitle::kMenu; }));
        tools::Picture first = p.Look("playthrough-title.png");
        EXPECT_TRUE(Near(first.Pixel(450, 305), 0x2A, 0x33, 0x54)) << "the new-game button";
        EXPECT_FALSE(Near(first.Pixel(450, 395), 0x2A, 0x33, 0x54)) << "no appendix item on a first play";
        EXPECT_EQ(music->IsPlaying(), 1) << "the title music";
        EXPECT_EQ(music->IsLooping(), 1);
        // (The title music is 22,050 Hz stereo, as the scene's music.)
        EXPECT_EQ(sound.Playing(22050, 2), 1) << "the title music reaches the sound device";
        const int liveAtTitle = sound.Live();

        // New game: the first page of main.txt, the title music stopped.
        p.ClickAt(kNewGameX, kNewGameY);
        ASSERT_TRUE(p.Until([&] { return game.IsLinked() && game.GetPageWait() == 1; }));
        EXPECT_EQ(music->IsPlaying(), 0);
        EXPECT_EQ(sound.Playing(22050, 2), 0);
        EXPECT_STREQ(game.GetScriptState().scriptName, "main.txt");
        EXPECT_STREQ(game.GetWindow(0).text.speaker, "案内");
        // The first page typed out: the window, the speaker, the page icon.
        ASSERT_TRUE(p.Until([&] { return game.IsPageIconShown() != 0; }));
        p.Look("playthrough-page.png");

        // Every scene up to the rain. The choices as a player takes them:
        // the second row by the mouse, the third by the keys, the five
        // seconds left to run out, the first row in three seconds, the
        // middle door.
        int choice = 0;
        const auto decide = [&] {
            switch (choice++) {
            case 0:
                p.ClickAt(kRowX, kRowY[1]);
                break;
            case 1:
                p.Move(kRowX, kRowY[0]);
                for (int i = 0; i < 5 && game.GetChoiceState().menu.hoveredRow != 2; ++i)
                    p.Key(VK_DOWN);
                p.Key(VK_RETURN);
                break;
            case 2:
                EXPECT_EQ(game.IsTimedChoice(), 1);
                p.Move(kRestX, 500);
                p.Until([&] { return !game.IsChoiceOpen(); }, 400);
                break;
            default:
                p.DecideFirst();
                break;
            }
        };
        for (int steps = 0; steps < 400 && p.Ready() && !(game.GetWeatherSettings().rain.on && game.GetPageWait());
             ++steps) {
            p.Step(decide);
        }
        ASSERT_EQ(game.GetWeatherSettings().rain.on, 1);
        ASSERT_STREQ(game.GetScriptState().scriptName, "sound.txt");
        EXPECT_EQ(vars.GetValue("big"), 1234567);
        EXPECT_EQ(vars.GetValue("c"), 13);
        EXPECT_EQ(vars.GetValue("answer"), 2);
        EXPECT_EQ(vars.GetValue("road"), 3);
        EXPECT_EQ(vars.GetValue("train"), 3);
        EXPECT_EQ(vars.GetValue("ticket"), 1);
        EXPECT_EQ(vars.GetValue("door"), 2);
        EXPECT_EQ(p.choicesDecided, 5);
        EXPECT_EQ(p.transitions.size(), 9u) << "every kind of screen change";
        EXPECT_TRUE(p.musicLooping) << "the scene's music";
        EXPECT_EQ(p.voicesTogether, 3) << "three voices on one page";
        EXPECT_GE(p.monoTogether, 3) << "the three voices reach the sound device together";
        EXPECT_GE(p.stereo44, 1) << "the MP3 effect reaches the sound device";
        EXPECT_EQ(p.movies, (std::set<std::string>{"op.mpg", "ed.mpg"}));
        EXPECT_TRUE(p.rain);
        EXPECT_FALSE(p.snow);

        // Quick save (F5) asks first; YES writes save/saveq.sav.
        const fs::path quick = folder / "save" / "saveq.sav";
        EXPECT_FALSE(fs::exists(quick));
        p.Key(VK_F5);
        ASSERT_TRUE(p.AnswerYes());
        p.Frame();
        ASSERT_TRUE(fs::exists(quick));
        const std::int32_t savedAt = game.GetReadPosition();
        const int savedBacklog = game.GetBacklogCount();

        // On to the snow, then quick load (F6): the rain again.
        p.Step(decide);
        ASSERT_TRUE(p.Until([&] { return game.GetPageWait() && play.GetSnow().IsLinked(); }));
        EXPECT_FALSE(play.GetRain().IsLinked());
        p.Key(VK_F6);
        ASSERT_TRUE(p.Until([&] { return game.IsLinked() && game.GetPageWait() && play.GetRain().IsLinked(); }));
        EXPECT_FALSE(play.GetSnow().IsLinked());
        EXPECT_EQ(game.GetReadPosition(), savedAt);
        EXPECT_GT(savedBacklog, 0);
        EXPECT_EQ(game.GetBacklogCount(), 0) << "a load starts the screen afresh, its backlog too";
        EXPECT_STREQ(game.GetScriptState().scriptName, "sound.txt");
        {
            CSoundProcess* bgm = game.GetSoundChannels().GetScriptChannel(0);
            EXPECT_STREQ(game.GetSoundChannels().GetRecord(0)->fileName, "bgm01.ogg");
            EXPECT_EQ(bgm->IsPlaying(), 1) << "the music comes back with the load";
        }
        EXPECT_TRUE(p.Until([&] { return !play.GetTransitions().cross.IsLinked(); }));

        // Back to the title (F12) through its question: the read pages and
        // the settings are written, the title music plays again.
        const fs::path options = folder / "sys" / "option.dat";
        p.Key(VK_F12);
        ASSERT_TRUE(p.AnswerYes());
        ASSERT_TRUE(p.Until([&] { return title.IsLinked() && title.GetState() == CTitle::kMenu; }));
        EXPECT_FALSE(game.IsLinked());
        EXPECT_EQ(music->IsPlaying(), 1);
        EXPECT_EQ(sound.Live(), liveAtTitle) << "the play's sounds are given back";
        ASSERT_TRUE(fs::exists(options));
        ASSERT_TRUE(fs::exists(folder / "sys" / "kidoku.dat"));
        const std::string optionsBefore = FileBytes(options);
        EXPECT_EQ(vars.GetValue("g_clear"), 0);
        EXPECT_FALSE(title.IsShown(4));

        // New game again; skip (Ctrl) runs over the pages read, and stops
        // at each menu (decided as before, so that the pages after them
        // are read) and by itself at the first page not read: the leaves,
        // after the snow read before the quick load. (Skip is refused on a
        // page whose next page in the file was not read, as after a jump
        // into another file: a click goes on then.)
        p.ClickAt(kNewGameX, kNewGameY);
        ASSERT_TRUE(p.Until([&] { return game.IsLinked() && game.GetPageWait() == 1; }));
        EXPECT_EQ(game.GetBacklogCount(), 0);
        EXPECT_EQ(vars.GetValue("door"), 0) << "a new game starts from the list's values";
        choice = 0;
        int skips = 0, refused = 0, frames = 0;
        bool stoppedByItself = false;
        for (; frames < 3000 && !stoppedByItself; ++frames) {
            const int skipping = game.IsSkipMode();
            p.Frame();
            if (game.IsChoiceOpen() || game.IsMaskChoiceOpen()) {
                EXPECT_EQ(game.IsSkipMode(), 0) << "a menu ends skipping";
                p.Step(decide);
                continue;
            }
            if (skipping && !game.IsSkipMode()) {
                stoppedByItself = true;
                break;
            }
            if (game.GetMovieWait()) {
                p.Step(decide);
                continue;
            }
            if (game.GetPageWait() && !game.IsSkipMode()) {
                p.Key(VK_CONTROL);
                ++skips;
                if (!game.IsSkipMode()) {
                    ++refused;
                    p.Step(decide);
                }
            }
        }
        ASSERT_TRUE(stoppedByItself);
        EXPECT_TRUE(p.Until([&] { return game.GetPageWait() != 0; }));
        EXPECT_STREQ(game.GetScriptState().scriptName, "sound.txt");
        EXPECT_EQ(play.GetLeaf().IsLinked(), 1);
        EXPECT_GE(skips - refused, 5) << "runs of skipping";
        EXPECT_LE(refused, 6);
        EXPECT_LT(frames, 2000) << "skipping is quick";

        // The rest by clicks, to the end: the title, now with its appendix.
        for (int steps = 0; steps < 30 && !title.IsLinked(); ++steps)
            p.Step([&] { p.DecideFirst(); });
        ASSERT_TRUE(p.Until([&] { return title.IsLinked() && title.GetState() == CTitle::kMenu; }));
        EXPECT_FALSE(game.IsLinked());
        EXPECT_EQ(vars.GetValue("g_clear"), 1);
        EXPECT_TRUE(title.IsShown(4));
        EXPECT_EQ(music->IsPlaying(), 1);
        tools::Picture cleared = p.Look("playthrough-title-cleared.png");
        EXPECT_TRUE(Near(cleared.Pixel(450, 395), 0x2A, 0x33, 0x54)) << "the appendix item";
        EXPECT_NE(FileBytes(options), optionsBefore) << "the clear flag is kept in option.dat";
        // Every buffer of the plays was given back: only the title music's
        // is there, and plays.
        EXPECT_EQ(sound.Live(), liveAtTitle);
        EXPECT_EQ(sound.Playing(22050, 2), 1);
        // Every page of main.txt on the tour was read; the branch not
        // taken (page 10) was not.
        const ReadStateEntry& main = read.Entry(read.FindScript("main.txt"));
        ASSERT_EQ(main.pageFlags.size(), 25u);
        for (std::size_t i = 0; i < main.pageFlags.size(); ++i)
            EXPECT_EQ(main.pageFlags[i], i == 10 ? 0 : 1) << i;
    }));
    EXPECT_TRUE(runner.Boxes().empty());
    // The error log stays empty on the whole route.
    EXPECT_EQ(FileBytes(folder / "GameErrorLog.txt"), "");
}

} // namespace
