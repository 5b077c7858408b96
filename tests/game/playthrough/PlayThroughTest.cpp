// The whole sample game played as a player plays it, in the real
// application frame by frame on the fake clock, with the real fonts and
// the real yes/no dialog: the logo skipped by a click, the title, a new
// game through every scene up to the rain (on the way, in the sound
// scene, the configuration from the button bar to turn the music and the
// voices down and set the text to show whole, the backlog by the wheel to
// hear a page's voices again, and a save into a slot of the save screen),
// a quick save and a quick load, back to the title, the slot loaded from
// the title's load screen and back, a new game again that skips the pages
// already read, the end of the scenario, and the title with its appendix:
// the flow chart, the scene replay, the CG gallery and the music room,
// each opened from the appendix menu and left again.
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
#include "tests/support/PixelProbe.h"
#include "tests/support/RecordingSoundDevice.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstring>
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
using pixelprobe::Near;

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
// The title's load item (つづきから) and appendix item, and in the
// appendix menu its music, gallery, scene and flow-chart items.
constexpr int kLoadX = 400, kLoadY = 363;
constexpr int kAppendixX = 400, kAppendixY = 408;
constexpr int kMusicItemY = 318, kCgItemY = 363, kSceneItemY = 408, kFlowChartItemY = 453;
// The system-button bar under the page: the middles of its バックログ,
// セーブ and コンフィグ buttons.
constexpr int kBarY = 384 + 4 + 12;
constexpr int kBarSaveX = 290 + 217 + 32, kBarConfigX = 290 + 359 + 32;
// The configuration's slider rows, and a slider's x for value v.
constexpr int kTextRateRow = 122, kBgmRow = 362, kVoiceRow = 442;
constexpr int SliderX(int v) { return 557 + 20 * v; }
// Slot k of the save screen and thumbnail k of a list screen: five columns
// of 128 x 96 from (48, 64), 144 apart, rows 118 apart.
constexpr int ThumbX(int k) { return 48 + 144 * (k % 5) + 64; }
constexpr int ThumbY(int k) { return 64 + 118 * (k / 5) + 48; }
// The music room's tracks (three columns) and its back button.
constexpr int TrackX(int k) { return 50 + (k % 3) * 240 + 110; }
constexpr int TrackY(int k) { return 120 + (k / 3) * 76 + 22; }
constexpr int kRoomBackX = 728, kRoomBackY = 568;
// The flow chart's prologue route on its route selection, and the chips
// of the prologue's first four scenes.
constexpr int kRouteX = 356, kRouteY = 130;
constexpr int kChipX = 316;
constexpr int kChipY[] = {114, 181, 247, 312};
constexpr int kChipDark[] = {0x30, 0x38, 0x48};
constexpr int kChipLit[] = {0xF0, 0xC0, 0x60};

double RealSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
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

bool Looks(tools::Picture& p, int x, int y, const int (&rgb)[3]) { return Near(p.Pixel(x, y), rgb[0], rgb[1], rgb[2]); }

bool Interacting(CMenuScreen& screen) { return screen.IsLinked() && screen.GetState() == CMenuScreen::kInteract; }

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
    void RightClick()
    {
        r.Post(WM_RBUTTONDOWN, MK_RBUTTON);
        Settle();
        r.Post(WM_RBUTTONUP);
        Settle();
    }
    // A wheel turn away from the player (delta 120) over the page.
    void Wheel(int delta)
    {
        r.Post(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<std::int16_t>(delta))),
               MAKELPARAM(kPageX, kPageY));
        Settle();
    }
    // A slider taken at x on its row, held a moment, let go.
    void Drag(int x, int rowY)
    {
        const LPARAM at = MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(rowY + 4));
        Move(x, rowY + 4);
        r.Post(WM_LBUTTONDOWN, MK_LBUTTON, at);
        Settle();
        Frame();
        Frame();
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
        const auto playOnUntil = [&](const std::function<bool()>& there) {
            for (int steps = 0; steps < 400 && p.Ready() && !there(); ++steps)
                p.Step(decide);
            return there();
        };
        const auto inScript = [&](const char* name) { return std::strcmp(game.GetScriptState().scriptName, name) == 0; };

        // The sound scene's first page, its music faded in: the bar's
        // configuration button; the music turned down there is heard at
        // once, the voices turned down, the text set to show whole.
        ASSERT_TRUE(playOnUntil([&] { return inScript("sound.txt") && game.GetPageWait(); }));
        CSoundProcess* bgm = game.GetSoundChannels().GetScriptChannel(0);
        ASSERT_TRUE(p.Until([&] { return game.IsPageIconShown() && !bgm->IsFadingIn(); }, 300));
        // The level the music (22,050 Hz stereo, the only such sound
        // playing) is given on the sound device.
        const auto musicHeardAt = [&] {
            int playing = 0;
            LONG level = 0;
            for (const framerunner::RecordingSoundDevice::Buffer& b : sound.Buffers())
                if (b.playing && b.rate == 22050 && b.channels == 2) {
                    ++playing;
                    level = b.volume;
                }
            EXPECT_EQ(playing, 1);
            return level;
        };
        EXPECT_EQ(musicHeardAt(), -1000) << "BGM 9 of the defaults";
        const SettingsBlock& settings = game.GetSettings();
        CConfig& config = play.GetConfig();
        p.ClickAt(kBarConfigX, kBarY);
        ASSERT_TRUE(p.Until([&] { return Interacting(config); }, 100));
        EXPECT_FALSE(game.IsLinked()) << "play waits behind the screen";
        p.Drag(SliderX(5), kBgmRow);
        EXPECT_EQ(musicHeardAt(), -5000) << "the level is heard as the slider moves";
        p.Drag(SliderX(6), kVoiceRow);
        p.Drag(SliderX(10), kTextRateRow);
        p.RightClick();
        ASSERT_TRUE(p.Until([&] { return game.IsLinked() && !config.IsLinked(); }, 200));
        EXPECT_EQ(settings[SettingsBlock::kBgmVolume], 5);
        EXPECT_EQ(settings[SettingsBlock::kVoiceVolume], 6);
        EXPECT_EQ(settings[SettingsBlock::kTextRate], 10);
        EXPECT_EQ(bgm->IsPlaying(), 1);
        EXPECT_EQ(musicHeardAt(), -5000);
        {
            // The next page is there whole two frames after the click that
            // leaves this one (at the default rate, a character a frame).
            const int write = game.GetBacklogWriteIndex();
            p.ClickAt(kPageX, kPageY);
            ASSERT_TRUE(p.Until([&] { return game.GetBacklogWriteIndex() != write; }, 100));
            p.Frame();
            p.Frame();
            const MessageText& t = game.GetWindow(0).text;
            EXPECT_GT(t.count, 10);
            EXPECT_GE(t.nextReveal, t.count);
        }

        // On past the page of three voices: the wheel opens the backlog on
        // it, and its voice button plays the three again.
        ASSERT_TRUE(playOnUntil([&] {
            const int newest = (game.GetBacklogWriteIndex() + CGameMain::kBacklogSize - 1) % CGameMain::kBacklogSize;
            return game.GetPageWait() && game.GetBacklogCount() > 0 &&
                   std::strcmp(game.GetBacklogVoice(newest, 0), "voice01.ogg") == 0;
        }));
        CHistory& history = play.GetHistory();
        p.Wheel(120);
        ASSERT_TRUE(p.Until([&] { return Interacting(history); }, 100));
        EXPECT_FALSE(game.IsLinked());
        EXPECT_EQ(history.GetPosition(), history.GetCount() - 1) << "open on the newest page";
        const CHistory::Entry& top = history.GetEntry(0);
        ASSERT_NE(top.voiceX, 0) << "the voice page has its voice button";
        EXPECT_STREQ(top.voices[2], "voice03.ogg");
        // Voices (22,050 Hz mono) on buffers made from here on: the page's
        // own last voice may still be heard on its buffer.
        const std::size_t madeBefore = sound.Buffers().size();
        const auto voicesPlayingSince = [&] {
            const std::vector<framerunner::RecordingSoundDevice::Buffer> all = sound.Buffers();
            int n = 0;
            for (std::size_t i = madeBefore; i < all.size(); ++i)
                if (all[i].playing && all[i].rate == 22050 && all[i].channels == 1) {
                    ++n;
                    EXPECT_EQ(all[i].volume, -4000) << "at the voice level set";
                }
            return n;
        };
        p.ClickAt(top.voiceX + 10, top.voiceY + 10);
        p.Frame();
        EXPECT_EQ(voicesPlayingSince(), 3) << "the three voices reach the sound device again";
        const char* voiceFiles[] = {"voice01.ogg", "voice02.ogg", "voice03.ogg"};
        for (int i = 0; i < 3; ++i)
            EXPECT_STREQ(play.GetSoundChannels().GetSystemChannel(CHistory::kFirstVoiceChannel + i)->GetFileName(),
                         voiceFiles[i]);
        // A right click leaves; the voices stop with the screen.
        p.RightClick();
        ASSERT_TRUE(p.Until([&] { return game.IsLinked() != 0; }, 200));
        EXPECT_FALSE(history.IsLinked());
        EXPECT_EQ(voicesPlayingSince(), 0);

        // The bar's save button: the save screen, an empty slot saved into
        // without a question, and back to play.
        CSaveLoad& saveLoad = play.GetSaveLoad();
        constexpr int kSlot = 6;
        const fs::path slotFile = folder / "save" / "save6.sav";
        const std::int32_t slotAt = game.GetReadPosition();
        const std::string slotSpeaker = game.GetWindow(0).text.speaker;
        const int slotChars = game.GetWindow(0).text.count;
        p.ClickAt(kBarSaveX, kBarY);
        ASSERT_TRUE(p.Until([&] { return Interacting(saveLoad); }, 100));
        EXPECT_EQ(saveLoad.GetMode(), CSaveLoad::kSave);
        EXPECT_FALSE(fs::exists(slotFile));
        p.ClickAt(ThumbX(kSlot), ThumbY(kSlot));
        p.Frame();
        EXPECT_FALSE(r.App().GetYesNoDialog().IsOpen()) << "an empty slot asks nothing";
        EXPECT_TRUE(fs::exists(slotFile));
        EXPECT_TRUE(saveLoad.IsSlotFilled(kSlot));
        EXPECT_EQ(settings[SettingsBlock::kLastSaveSlot], kSlot);
        p.RightClick();
        ASSERT_TRUE(p.Until([&] { return game.IsLinked() && !saveLoad.IsLinked(); }, 200));
        EXPECT_EQ(game.GetReadPosition(), slotAt) << "play goes on where it was";

        // On to the rain.
        ASSERT_TRUE(playOnUntil([&] { return game.GetWeatherSettings().rain.on && game.GetPageWait(); }));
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
        EXPECT_EQ(vars.GetValue("g_clear"), 0);
        EXPECT_FALSE(title.IsShown(4));

        // The title's load item: the load screen, the slot saved into, its
        // question, and play again on the page of the save.
        p.ClickAt(kLoadX, kLoadY);
        ASSERT_TRUE(p.Until([&] { return Interacting(saveLoad); }, 200));
        EXPECT_EQ(saveLoad.GetMode(), CSaveLoad::kLoad);
        EXPECT_EQ(saveLoad.GetOwner(), &title);
        EXPECT_FALSE(title.IsLinked());
        p.ClickAt(ThumbX(kSlot), ThumbY(kSlot));
        ASSERT_TRUE(p.AnswerYes());
        ASSERT_TRUE(p.Until([&] { return game.IsLinked() && game.GetPageWait() == 1; }));
        EXPECT_FALSE(saveLoad.IsLinked());
        EXPECT_FALSE(title.IsLinked());
        EXPECT_STREQ(game.GetScriptState().scriptName, "sound.txt");
        EXPECT_EQ(game.GetReadPosition(), slotAt);
        EXPECT_STREQ(game.GetWindow(0).text.speaker, slotSpeaker.c_str());
        EXPECT_EQ(game.GetWindow(0).text.count, slotChars);
        EXPECT_EQ(vars.GetValue("scene_no"), 10);
        EXPECT_EQ(vars.GetValue("door"), 2) << "the variables of the save";
        EXPECT_EQ(settings[SettingsBlock::kTextRate], 10) << "the settings are the player's, not the save's";
        EXPECT_STREQ(game.GetSoundChannels().GetRecord(0)->fileName, "bgm01.ogg") << "the scene's music with it";
        // Back to the title the same way.
        p.Key(VK_F12);
        ASSERT_TRUE(p.AnswerYes());
        ASSERT_TRUE(p.Until([&] { return title.IsLinked() && title.GetState() == CTitle::kMenu; }));
        EXPECT_EQ(sound.Live(), liveAtTitle);
        const std::string optionsBefore = FileBytes(options);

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

        // The appendix menu, and from it each extras screen in turn.
        const auto menu = [&] { return title.IsLinked() && title.GetState() == CTitle::kMenu; };
        const auto appendix = [&] { return menu() && title.GetSubMenu() == CTitle::kAppendix; };
        p.ClickAt(kAppendixX, kAppendixY);
        ASSERT_TRUE(p.Until(appendix, 200));

        // The flow chart: the prologue route, its chips of the scenes the
        // ending marked lit, the others dark; a right click back to the
        // routes, another back to the appendix menu.
        CFlowChart& chart = play.GetFlowChart();
        p.ClickAt(kRowX, kFlowChartItemY);
        ASSERT_TRUE(p.Until([&] { return Interacting(chart); }, 200));
        EXPECT_EQ(chart.GetMode(), 0);
        EXPECT_EQ(chart.GetPage(), 0);
        p.ClickAt(kRouteX, kRouteY);
        ASSERT_TRUE(p.Until([&] { return Interacting(chart) && chart.GetPage() == 1; }, 200));
        {
            tools::Picture prologue = p.Look();
            for (int i = 0; i < 3; ++i)
                EXPECT_TRUE(Looks(prologue, kChipX, kChipY[i], kChipLit)) << "g_Prologue-0" << i + 1;
            EXPECT_TRUE(Looks(prologue, kChipX, kChipY[3], kChipDark)) << "g_Prologue-04";
        }
        p.RightClick();
        ASSERT_TRUE(p.Until([&] { return Interacting(chart) && chart.GetPage() == 0; }, 200));
        p.RightClick();
        ASSERT_TRUE(p.Until(appendix, 200));
        EXPECT_FALSE(chart.IsLinked());

        // The scene replay: its second scene plays in the interpreter and,
        // clicked through, comes back to the list; a right click leaves.
        CModeScene& scenes = play.GetModeScene();
        p.ClickAt(kRowX, kSceneItemY);
        ASSERT_TRUE(p.Until([&] { return Interacting(scenes); }, 200));
        EXPECT_EQ(scenes.IsUnlocked(0, 1), 1) << "by the clear flag";
        EXPECT_EQ(game.IsCgSeen("ev_last_train.bmp"), 0) << "the last train is not on the tour";
        p.ClickAt(ThumbX(1), ThumbY(1));
        ASSERT_TRUE(p.Until([&] { return game.IsLinked() && game.GetPageWait() == 1; }));
        EXPECT_STREQ(game.GetScriptState().scriptName, "replay_memory.txt");
        EXPECT_EQ(game.GetGameMode(), 2);
        EXPECT_FALSE(title.IsLinked()) << "the title waits for the list";
        for (int steps = 0; steps < 10 && game.IsLinked(); ++steps)
            p.Step([&] { p.DecideFirst(); });
        ASSERT_TRUE(p.Until([&] { return Interacting(scenes); }));
        EXPECT_FALSE(game.IsLinked());
        EXPECT_EQ(game.GetGameMode(), 0);
        EXPECT_EQ(game.IsCgSeen("ev_last_train.bmp"), 1) << "seen in the replay";
        EXPECT_EQ(scenes.GetOwner(), &title);
        p.RightClick();
        ASSERT_TRUE(p.Until(appendix, 200));
        EXPECT_FALSE(scenes.IsLinked());

        // The CG gallery: the night station, seen on the tour, unlocked;
        // its viewer shows the picture whole, a click closes it.
        CModeCg& gallery = play.GetModeCg();
        p.ClickAt(kRowX, kCgItemY);
        ASSERT_TRUE(p.Until([&] { return Interacting(gallery); }, 200));
        EXPECT_EQ(gallery.IsUnlocked(0, 0), 1) << "the night station";
        EXPECT_EQ(gallery.IsUnlocked(0, 4), 0) << "an empty place";
        EXPECT_EQ(gallery.IsUnlocked(1, 0), 1) << "the last train, seen in the replay";
        p.ClickAt(ThumbX(0), ThumbY(0));
        ASSERT_TRUE(p.Until([&] { return gallery.IsLinked() && gallery.GetState() == CModeCg::kViewer; }, 200));
        EXPECT_EQ(gallery.GetViewPicture().GetWidth(), 800);
        p.ClickAt(kPageX, kPageY);
        ASSERT_TRUE(p.Until([&] { return Interacting(gallery); }, 200));
        p.RightClick();
        ASSERT_TRUE(p.Until(appendix, 200));
        EXPECT_FALSE(gallery.IsLinked());

        // The music room: a track selected, then played on its channel and
        // heard; the back button brings the title and its music again.
        CModeSound& room = play.GetMusicRoom();
        CSoundProcess* track = play.GetSoundChannels().GetSystemChannel(1);
        p.ClickAt(kRowX, kMusicItemY);
        ASSERT_TRUE(p.Until([&] { return Interacting(room); }, 200));
        ASSERT_TRUE(p.Until([&] { return !music->IsPlaying(); }, 200)) << "the title music fades out";
        EXPECT_EQ(sound.Playing(22050, 2), 0);
        p.ClickAt(TrackX(0), TrackY(0));
        EXPECT_EQ(room.GetSelectedTrack(), 0);
        p.ClickAt(TrackX(0), TrackY(0));
        p.Frame();
        EXPECT_STREQ(track->GetFileName(), "bgm01.ogg");
        EXPECT_EQ(track->IsPlaying(), 1);
        EXPECT_EQ(musicHeardAt(), -5000) << "at the BGM level the player set";
        p.ClickAt(kRoomBackX, kRoomBackY);
        ASSERT_TRUE(p.Until(menu, 200));
        EXPECT_FALSE(room.IsLinked());
        EXPECT_EQ(music->IsPlaying(), 1);
        EXPECT_TRUE(p.Until([&] { return !track->IsPlaying(); }, 200)) << "the room's music fades out";
        EXPECT_STREQ(music->GetFileName(), "title_bgm.ogg");
        EXPECT_EQ(musicHeardAt(), -5000) << "only the title music, at the player's level";
    }));
    EXPECT_TRUE(runner.Boxes().empty());
    // The error log stays empty on the whole route.
    EXPECT_EQ(FileBytes(folder / "GameErrorLog.txt"), "");
}

} // namespace
