// The music room on the fake clock with the sample game's pictures, layout
// and track list and a recorded sound and movie backend: selecting and
// playing tracks on channel 1, the play time, the movie entry (the room
// kept open under it), the script entry and the room's return after it,
// and leaving with the title music back on channel 0.
#include "engine/graphics/CDirectDrawSurface.h"
#include "game/presentation/transition/CUpdateCross.h"
#include "game/runtime/files/ArchiveConfig.h"
#include "game/runtime/files/CFileAccess.h"
#include "game/screens/music/CModeSound.h"
#include "platform/time/Clock.h"
#include "platform/win/WinMessages.h"
#include "tests/game/screens/support/ScreenHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using screentest::kFrameMs;
using screentest::Opener;
using Calls = std::vector<std::string>;

// The centre of a layout record's rectangle in the sample's system6-3.
struct Point {
    int x, y;
};
constexpr Point kBack{728, 568}, kQuit{624, 568};
constexpr Point Track(int k) { return {50 + (k % 3) * 240 + 110, 120 + (k / 3) * 76 + 22}; }
// The sample's tracks.
constexpr int kBgm = 0, kVoice = 1, kMovie = 2, kScript = 3;

struct World : screentest::FrameWorld {
    CUpdateCross cross;
    CFileAccess files;
    CDirectDrawSurface back, work0, work1;
    Opener title;
    CModeSound room;
    int dialog = 0;
    int movieListed = 0;
    bool movieStarts = true;
    int startAnswer = 1;
    std::uint32_t position = 0;
    int mouseX = 0, mouseY = 0;
    Calls calls;

    World()
    {
        files.SetReportSink([](std::string_view, std::string_view) {});
        const std::string dir = MORIHA2_SAMPLE_DIR;
        files.OpenArchive(kArchivePicture, dir + "/gra.arc", kDataArchiveKey);
        files.OpenArchive(kArchiveData, dir + "/dat.arc", kDataArchiveKey);
        files.OpenArchive(kArchiveSystem, dir + "/system.arc", kSystemArchiveKey);
        files.SetSurfaceFormat(8888);
        for (CDirectDrawSurface* s : {&back, &work0, &work1})
            s->Create(800, 600, CDirectDrawSurface::kCapsSystemMemory, 8888);
        MenuScreenServices services;
        services.back = &back;
        services.work[0] = &work0;
        services.work[1] = &work1;
        services.cross = &cross;
        services.isYesNoOpen = [this] { return dialog; };
        room.SetServices(services);

        ModeSoundLinks links;
        links.files = &files;
        links.mousePosition = [this](int& x, int& y) {
            x = mouseX;
            y = mouseY;
        };
        links.playSystemSound = [this](int channel, std::string_view name, int loop, std::uint32_t fadeMs) {
            calls.push_back("play " + std::to_string(channel) + " " + std::string(name) + " loop " +
                            std::to_string(loop) + " fade " + std::to_string(fadeMs));
            return 1;
        };
        links.stopSystemChannel = [this](int channel, std::uint32_t fadeMs) {
            calls.push_back("stop " + std::to_string(channel) + " " + std::to_string(fadeMs));
            return 1;
        };
        links.systemChannelPos = [this](int channel) { return channel == 1 ? position : 0u; };
        links.applyVolumes = [this] { calls.push_back("volumes"); };
        links.playMovie = [this](std::string_view path) {
            calls.push_back("movie " + std::string(path));
            if (movieStarts)
                movieListed = 1;
            return movieStarts;
        };
        links.isMovieListed = [this] { return movieListed; };
        links.startGame = [this](std::string_view script, std::string_view save) {
            calls.push_back("start " + std::string(script) + (save.empty() ? "" : " " + std::string(save)));
            return startAnswer;
        };
        links.setGameMode = [this](int mode) { calls.push_back("mode " + std::to_string(mode)); };
        links.requestQuit = [this] { calls.push_back("quit"); };
        links.setTitleMenuText = [this](int which) { calls.push_back("menu text " + std::to_string(which)); };
        links.enableTitleMenu = [this](int on) { calls.push_back("menu enabled " + std::to_string(on)); };
        room.SetLinks(std::move(links));
    }
    // Opened from the title, which ends itself as it does.
    int Open()
    {
        title.Start(CBaseTask::kDefaultPriority);
        const int answer = room.Start(&title, CBaseTask::Resume(&Opener::Resume));
        if (answer)
            title.End();
        return answer;
    }
    void UntilInteracting()
    {
        for (int i = 0; i < 100 && !(room.IsLinked() && room.GetState() == CMenuScreen::kInteract); ++i)
            Frame();
        Frame();
    }
    LRESULT Send(UINT msg) { return host.receivers.Dispatch(nullptr, msg, 0, 0); }
    // The pointer there, a frame for the hit test, then a click, taken in
    // the next frame; one frame more for what the click asked.
    void ClickAt(Point p)
    {
        mouseX = p.x;
        mouseY = p.y;
        Frame();
        Send(WM_LBUTTONDOWN);
        Frame();
        Send(WM_LBUTTONUP);
        Frame(2);
    }
    // The calls since the last look.
    Calls Take()
    {
        Calls out;
        out.swap(calls);
        return out;
    }
    // The back surface's pixel as 0xRRGGBB.
    std::uint32_t Pixel(CDirectDrawSurface& s, int x, int y)
    {
        std::uint32_t out = 0;
        if (const std::uint8_t* bits = s.Lock()) {
            const std::uint8_t* p = bits + y * s.GetPitch() + x * 4;
            out = (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
            s.Unlock();
        }
        return out;
    }
};

// The looks of the sample's track buttons (their inside, clear of the
// frame and the marks) and of the back button.
constexpr std::uint32_t kTrackNormal = 0x283048, kTrackHover = 0x4868B0, kTrackPressed = 0xF0C060;

TEST(ModeSound, OpensOverTheTitleMusicFadingOutAndDrawsItsButtons)
{
    World w;
    ASSERT_EQ(w.Open(), 1);
    EXPECT_EQ(w.Take(), (Calls{"stop 0 1000"})) << "the title music fades out over a second";
    EXPECT_EQ(w.room.Start(&w.title, CBaseTask::Resume(&Opener::Resume)), 0) << "a second opening is refused";
    w.UntilInteracting();
    EXPECT_EQ(w.title.resumed, 0);
    EXPECT_EQ(w.room.GetSelectedTrack(), -1);
    for (int k = 0; k < MusicRoom::kButtons; ++k)
        EXPECT_EQ(w.Pixel(w.back, Track(k).x + 60, Track(k).y), kTrackNormal) << "track " << k;
    EXPECT_EQ(w.Pixel(w.back, kBack.x, kBack.y - 10), 0x283048u) << "the back button";
    EXPECT_TRUE(w.Take().empty());
}

TEST(ModeSound, FirstClickSelectsSecondPlaysOnChannelOneOnce)
{
    World w;
    w.Open();
    w.UntilInteracting();
    w.Take();
    struct Step {
        int track;
        Calls calls;
        int selected;
    };
    const Step steps[] = {
        {kBgm, {}, kBgm},
        {kBgm, {"stop 1 0", "play 1 bgm01.ogg loop 0 fade 0"}, kBgm},
        {kVoice, {}, kVoice}, // selected, the music plays on
        {kVoice, {"stop 1 0", "play 1 voice01.ogg loop 0 fade 0"}, kVoice},
        {kVoice, {"stop 1 0", "play 1 voice01.ogg loop 0 fade 0"}, kVoice},
        {7, {}, 7},
        {7, {}, 7}, // no track in the list there
    };
    for (const Step& s : steps) {
        w.ClickAt(Track(s.track));
        EXPECT_EQ(w.Take(), s.calls) << "track " << s.track;
        EXPECT_EQ(w.room.GetSelectedTrack(), s.selected);
    }
    // The selected track stays lit in its hover look; pressed while held.
    w.mouseX = 10;
    w.mouseY = 10;
    w.Frame(2);
    EXPECT_EQ(w.Pixel(w.back, Track(7).x + 60, Track(7).y), kTrackHover);
    EXPECT_EQ(w.Pixel(w.back, Track(kVoice).x + 60, Track(kVoice).y), kTrackNormal);
    w.mouseX = Track(7).x;
    w.mouseY = Track(7).y;
    w.Send(WM_LBUTTONDOWN);
    w.Frame(2);
    EXPECT_EQ(w.Pixel(w.back, Track(7).x + 60, Track(7).y), kTrackPressed);
    w.mouseX = Track(kBgm).x;
    w.mouseY = Track(kBgm).y;
    w.Frame(2);
    EXPECT_EQ(w.Pixel(w.back, Track(kBgm).x + 60, Track(kBgm).y), kTrackPressed) << "hovered and held";
}

TEST(ModeSound, PlayTimeOfChannelOneInDigitsStoppingAt9959)
{
    World w;
    w.Open();
    w.UntilInteracting();
    CDirectDrawSurface background, tracks;
    ASSERT_EQ(w.files.LoadSurface(MusicRoom::BackgroundName(), &background), 1);
    ASSERT_EQ(w.files.LoadSurface(MusicRoom::TrackPictureName(), &tracks), 1);
    struct Row {
        std::uint32_t ms;
        int digits[4];
    };
    const Row rows[] = {{0, {0, 0, 0, 0}},
                        {185'400, {0, 3, 0, 5}},
                        {3'599'000, {5, 9, 5, 9}},
                        {6'000'000, {9, 9, 5, 9}},
                        {0xFFFFFFFFu, {9, 9, 5, 9}}};
    constexpr int kX[4] = {384, 400, 432, 448};
    for (const Row& r : rows) {
        w.position = r.ms;
        w.Frame();
        CDirectDrawSurface expected;
        expected.Create(800, 600, CDirectDrawSurface::kCapsSystemMemory, 8888);
        expected.Blt(0, 0, 800, 600, &background, 0, 0, 0);
        for (int i = 0; i < 4; ++i)
            expected.Blt(kX[i], 24, 16, 32, &tracks, r.digits[i] * 16, 704, 2);
        for (int i = 0; i < 4; ++i)
            for (int y = 24; y < 56; ++y)
                for (int x = kX[i]; x < kX[i] + 16; ++x)
                    ASSERT_EQ(w.Pixel(w.back, x, y), w.Pixel(expected, x, y))
                        << r.ms << " ms, digit " << i << " at " << x << "," << y;
    }
}

TEST(ModeSound, TheMovieEntryPlaysToTheScreenAndTheRoomStaysUnderIt)
{
    World w;
    w.Open();
    w.UntilInteracting();
    w.Take();
    w.ClickAt(Track(kMovie));
    w.ClickAt(Track(kMovie));
    EXPECT_EQ(w.Take(), (Calls{"stop 1 0", "volumes", "movie movie\\op.mpg"}));
    ASSERT_EQ(w.movieListed, 1);

    // Neither the back nor the quit button nor a right click leaves while
    // it plays; the right release goes on to the movie's own handler.
    w.ClickAt(kBack);
    w.ClickAt(kQuit);
    EXPECT_EQ(w.Send(WM_RBUTTONUP), 0);
    w.Frame(3);
    EXPECT_TRUE(w.room.IsLinked());
    EXPECT_EQ(w.room.GetState(), CMenuScreen::kInteract);
    w.ClickAt(Track(kMovie));
    w.ClickAt(Track(kBgm));
    w.ClickAt(Track(kBgm));
    EXPECT_TRUE(w.Take().empty()) << "nothing plays over the movie";

    // Once it is over the room is as it was.
    w.movieListed = 0;
    w.ClickAt(Track(kBgm));
    EXPECT_EQ(w.Take(), (Calls{"stop 1 0", "play 1 bgm01.ogg loop 0 fade 0"}));
    EXPECT_EQ(w.Send(WM_RBUTTONUP), 1);
    w.Frame();
    EXPECT_EQ(w.title.resumed, 1);

    // A movie that does not start leaves the room as it is.
    World v;
    v.movieStarts = false;
    v.Open();
    v.UntilInteracting();
    v.ClickAt(Track(kMovie));
    v.ClickAt(Track(kMovie));
    v.ClickAt(kBack);
    EXPECT_EQ(v.title.resumed, 1);
}

TEST(ModeSound, LeavingFadesItsMusicOutAndTheTitleMusicInWithoutAFade)
{
    struct Case {
        const char* how;
        bool byButton;
    };
    for (const Case c : {Case{"back button", true}, Case{"right click", false}}) {
        World w;
        w.Open();
        w.UntilInteracting();
        w.ClickAt(Track(kBgm));
        w.ClickAt(Track(kBgm));
        w.Take();
        if (c.byButton) {
            w.ClickAt(kBack);
        } else {
            EXPECT_EQ(w.Send(WM_RBUTTONDOWN), 1) << c.how;
            EXPECT_EQ(w.Send(WM_RBUTTONUP), 1) << c.how;
            w.Frame();
        }
        EXPECT_EQ(w.Take(), (Calls{"stop 4 0", "stop 5 0", "stop 6 0", "stop 1 1000",
                                   "play 0 title_bgm.ogg loop 1 fade 1000"}))
            << c.how;
        EXPECT_FALSE(w.room.IsLinked()) << c.how;
        EXPECT_EQ(w.title.resumed, 1) << "in the same frame: " << c.how;
        w.Frame(10);
        EXPECT_EQ(w.title.resumed, 1) << c.how;
        EXPECT_TRUE(w.Take().empty()) << c.how;
    }
    World w;
    w.Open();
    w.UntilInteracting();
    w.Take();
    w.ClickAt(kQuit);
    EXPECT_EQ(w.Take(), (Calls{"quit"}));
    EXPECT_TRUE(w.room.IsLinked());
}

TEST(ModeSound, AScriptEntryKeepsTheOpenerAsideUntilTheRoomIsLeftForGood)
{
    World w;
    w.Open();
    w.UntilInteracting();
    w.Take();
    w.ClickAt(Track(kScript));
    w.ClickAt(Track(kScript));
    EXPECT_EQ(w.Take(), (Calls{"stop 0 0", "stop 1 0", "start replay_station.txt", "mode 3", "menu text 1",
                               "menu enabled 1"}));
    w.Frame(3);
    EXPECT_FALSE(w.room.IsLinked());
    EXPECT_EQ(w.title.resumed, 0) << "the title does not start beside the script";

    // The interpreter's return in game mode 3.
    ASSERT_EQ(w.room.Resume(), 1);
    EXPECT_EQ(w.room.Resume(), 0) << "once";
    EXPECT_EQ(w.Take(), (Calls{"mode 0", "menu text 0", "menu enabled 0"}));
    EXPECT_EQ(w.room.GetOwner(), &w.title);
    w.mouseX = w.mouseY = 10;
    w.UntilInteracting();
    EXPECT_EQ(w.Pixel(w.back, Track(kScript).x + 60, Track(kScript).y), kTrackNormal) << "the room drawn again";
    w.ClickAt(kBack);
    EXPECT_EQ(w.title.resumed, 1);
    w.Frame(5);
    EXPECT_EQ(w.title.resumed, 1);
    w.Take();
    EXPECT_EQ(w.room.Resume(), 0) << "left for good: no opener to hand back to";
    EXPECT_FALSE(w.room.IsLinked());
    EXPECT_TRUE(w.Take().empty());

    // Never opened, nothing to come back to.
    World u;
    EXPECT_EQ(u.room.Resume(), 0);
    EXPECT_FALSE(u.room.IsLinked());

    // A script that cannot start leaves the room open for its opener.
    World v;
    v.startAnswer = 0;
    v.Open();
    v.UntilInteracting();
    v.ClickAt(Track(kScript));
    v.ClickAt(Track(kScript));
    v.Frame();
    EXPECT_TRUE(v.room.IsLinked());
    v.ClickAt(kBack);
    EXPECT_EQ(v.title.resumed, 1);
}

TEST(ModeSound, UnfilledButtonsAndTheQuestionTakeNoClicks)
{
    // Without its layout every record is empty: not even (0, 0) hits one.
    World w;
    w.Open();
    w.UntilInteracting();
    w.room.ReadButtonLayout("missing.lib");
    w.Take();
    w.ClickAt({0, 0});
    EXPECT_EQ(w.room.GetHovered(), 0);
    EXPECT_TRUE(w.Take().empty());
    EXPECT_TRUE(w.room.IsLinked());

    // While the question is open nothing is hovered or clicked, and a
    // release still lets go of the button.
    World q;
    q.Open();
    q.UntilInteracting();
    q.mouseX = kBack.x;
    q.mouseY = kBack.y;
    q.Frame();
    EXPECT_EQ(q.room.GetHovered(), MusicRoom::kBackRecord);
    q.Send(WM_LBUTTONDOWN);
    q.dialog = 1;
    q.Frame();
    EXPECT_EQ(q.room.GetHovered(), 0);
    EXPECT_EQ(q.Send(WM_RBUTTONUP), 0);
    q.Send(WM_LBUTTONUP);
    EXPECT_EQ(q.room.GetHeld(), 0);
    q.Frame(2);
    EXPECT_TRUE(q.room.IsLinked());
    q.dialog = 0;
    q.Frame();
    EXPECT_EQ(q.room.GetHovered(), MusicRoom::kBackRecord);
    EXPECT_EQ(q.Pixel(q.back, kBack.x, kBack.y - 10), 0x4868B0u) << "hovered, not pressed";
}

TEST(ModeSound, InputHandlerAnswersByQuestionAndMovie)
{
    // What the room keeps from later receivers: the right press always;
    // the right release only when it leaves, which neither a question nor
    // a movie lets it do; the left button never.
    struct Row {
        const char* what;
        UINT msg;
        int dialog, movie;
        LRESULT answer;
        bool leaves;
    };
    const Row rows[] = {
        {"right press", WM_RBUTTONDOWN, 0, 0, 1, false},
        {"right press, question", WM_RBUTTONDOWN, 1, 0, 1, false},
        {"right press, movie", WM_RBUTTONDOWN, 0, 1, 1, false},
        {"right release, question", WM_RBUTTONUP, 1, 0, 0, false},
        {"right release, movie", WM_RBUTTONUP, 0, 1, 0, false},
        {"right release, both", WM_RBUTTONUP, 1, 1, 0, false},
        {"left press", WM_LBUTTONDOWN, 0, 0, 0, false},
        {"left release", WM_LBUTTONUP, 0, 0, 0, false},
        {"right release", WM_RBUTTONUP, 0, 0, 1, true},
    };
    for (const Row& row : rows) {
        World w;
        w.Open();
        w.UntilInteracting();
        w.mouseX = w.mouseY = 10;
        w.Frame();
        w.dialog = row.dialog;
        w.movieListed = row.movie;
        EXPECT_EQ(w.Send(row.msg), row.answer) << row.what;
        w.Frame(3);
        EXPECT_EQ(w.room.IsLinked(), !row.leaves) << row.what;
        EXPECT_EQ(w.title.resumed, row.leaves ? 1 : 0) << row.what;
    }

    // Unlike the flow chart's, the room's left press is taken while a
    // question is open.
    World q;
    q.Open();
    q.UntilInteracting();
    q.dialog = 1;
    q.Send(WM_LBUTTONDOWN);
    EXPECT_EQ(q.room.GetHeld(), 1);
}

} // namespace
