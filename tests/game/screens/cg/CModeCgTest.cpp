// The CG gallery on the screen harness: thumbnails locked and unlocked by
// the flags and the seen pictures, page tabs, the viewer's steps through an
// entry's pictures and its scrolling, the title music, and a replay that
// keeps the opener aside until play returns.
#include "game/screens/cg/CModeCg.h"
#include "tests/game/screens/extras/ExtrasScreenWorld.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace extrastest;

// Each source picture is one flat colour, so a single pixel tells which picture it was drawn from:
// the background, the sheet shared by locked entries, or a page's thumbnails.
const Colour kBackground{10, 20, 30};
const Colour kCommon{200, 40, 40};
const Colour kPage1{40, 180, 40};
const Colour kPage2{40, 40, 180};

// Builds the tail of a list line with a comma before each name: Names(2) gives ",ev0,ev1".
std::string Names(int count)
{
    std::string t;
    for (int i = 0; i < count; ++i)
        t += ",ev" + std::to_string(i);
    return t;
}

// Page 0: row 0 replays a script by flag, 1 shows any seen of ev0-ev4,
// 2 needs all of ev0-ev1, 3 an empty slot that g_a would unlock, 4 twenty
// seen pictures, 5 a picture larger than the screen. Page 1: row 0 by
// flag g_b.
const std::string kList = std::string("h1\r\nh2\r\nh3\r\n") + ",replay.txt,フラグ,g_a\r\n" +
                          ",一枚,ＣＳＶ参照,ev0,ev1,ev2,ev3,ev4\r\n" + ",全部二枚,ＣＳＶ参照,ev0,ev1\r\n" +
                          ",×空き,フラグ,g_a\r\n" + ",二十,ＣＳＶ参照" + Names(20) + "\r\n" + ",大きい,ＣＳＶ参照,big\r\n" +
                          "【2\r\n" + ",second.txt,フラグ,g_b\r\n";

// Supplies the pictures, layout and list before a test opens the gallery. A test that needs
// another list or set of pictures changes them between construction and OpenByTitle.
struct CgWorld : World {
    // As a member of the derived class the screen is destroyed before the World base, whose
    // services and links it was given.
    CModeCg screen;
    CgWorld()
    {
        pictures["CGviewer.bmp"] = {800, 600, kBackground};
        pictures["共通.bmp"] = {800, 600, kCommon};
        pictures["ＣＧサムネイル1.bmp"] = {500, 320, kPage1};
        pictures["ＣＧサムネイル2.bmp"] = {500, 320, kPage2};
        // The twenty pictures differ in colour, from {100, 60, 200} for ev0 to {195, 60, 105} for
        // ev19, so the viewer tests can tell which one is on the screen.
        for (int i = 0; i < 20; ++i)
            pictures["ev" + std::to_string(i)] = {800, 600, {100 + i * 5, 60, 200 - i * 5}};
        // Larger than the 800 by 600 screen by 224 and 168 pixels, which are the scroll limits
        // checked further down.
        pictures["big"] = {1024, 768, {90, 90, 90}};
        layoutText = ThumbnailLayout(5);
        listText = kList;
        screen.SetServices(RecordedServices());
        screen.SetLinks(Links());
    }
    // Fixes the argument of the World function to this gallery; the qualified call is needed
    // because this name hides the inherited one.
    int OpenByTitle() { return World::OpenByTitle(screen); }
    // Reads the middle of the screen unless a test asks for another point.
    Colour Screen(int x = 400, int y = 300) { return PixelOf(back, x, y); }
};

TEST(CModeCg, ThumbnailsLockedAndUnlockedByFlagsAndSeenPictures)
{
    struct Case {
        std::vector<const char*> flags;
        std::set<std::string> seen;
        std::array<bool, 3> unlocked; // rows 0-2
    };
    // The flag g_b belongs to page 1 and leaves row 0 locked here. One seen picture out of ev0 to
    // ev4 opens row 1, whichever it is, but row 2 needs both ev0 and ev1, so ev1 alone does not
    // open it.
    const Case cases[] = {
        {{}, {}, {false, false, false}},
        {{"g_a"}, {}, {true, false, false}},
        {{"g_b"}, {"ev3"}, {false, true, false}},
        {{}, {"ev1"}, {false, true, false}},
        {{}, {"ev0", "ev1"}, {false, true, true}},
    };
    for (const Case& c : cases) {
        CgWorld w;
        for (const char* f : c.flags)
            w.vars.SetValue(f, 1);
        w.seen = c.seen;
        ASSERT_EQ(w.OpenByTitle(), 1);
        ASSERT_TRUE(w.Until(w.screen, CMenuScreen::kInteract));
        w.Frame();
        for (int row = 0; row < 3; ++row) {
            // A locked entry is drawn from the shared sheet and an unlocked one from the page's
            // own, so the colour gives the state.
            const Colour expected = c.unlocked[static_cast<std::size_t>(row)] ? kPage1 : kCommon;
            EXPECT_TRUE(Near(w.Thumb(row), Darkened(expected))) << "row " << row;
        }
        EXPECT_EQ(w.Thumb(3), kBackground) << "an empty slot draws nothing, not even darkened";
        // The list fills rows 0 to 5 of this page. Row 7 has no line at all and shows as locked,
        // while row 3 has a line marking it as empty and shows nothing.
        EXPECT_EQ(w.Thumb(7), Darkened(kCommon)) << "an entry no line fills is locked";
        // The hovered thumbnail is not darkened.
        w.mouseX = CgWorld::ThumbX(1);
        w.mouseY = CgWorld::ThumbY(1);
        w.Frame();
        // Hovering reports the record number in the layout, where the thumbnails begin at
        // kFirstThumbnailRecord, and not the row.
        EXPECT_EQ(w.screen.GetHovered(), CgGallery::kFirstThumbnailRecord + 1);
        EXPECT_TRUE(Near(w.Thumb(1), c.unlocked[1] ? kPage1 : kCommon));
        // The empty slot is not there to click, even where g_a unlocks it.
        w.ClickAt(CgWorld::ThumbX(3), CgWorld::ThumbY(3));
        EXPECT_TRUE(w.screen.IsLinked());
        EXPECT_EQ(w.screen.GetState(), CMenuScreen::kInteract);
        EXPECT_FALSE(w.StartedAny());
    }
}

TEST(CModeCg, PageTabsLoadTheirThumbnailsOnce)
{
    CgWorld w;
    w.vars.SetValue("g_b", 1);
    w.OpenByTitle();
    ASSERT_TRUE(w.Until(w.screen, CMenuScreen::kInteract));
    EXPECT_EQ(w.screen.GetGallery().GetPages().GetPage(), 0);
    w.ClickAt(CgWorld::TabX(1), CgWorld::kTabY);
    // Pages count from 0 here while the thumbnail files count from 1, so index 1 goes with the
    // sheet numbered 2.
    EXPECT_EQ(w.screen.GetGallery().GetPages().GetPage(), 1);
    w.Frame();
    EXPECT_TRUE(Near(w.Thumb(0), Darkened(kPage2))) << "page 2's thumbnail, unlocked by g_b";
    EXPECT_EQ(w.Thumb(3), Darkened(kCommon)) << "the row that is an empty slot on page 1 is locked here";
    // Counts the loads so far, so that clicking the tab of the page already shown can be seen to
    // add none.
    const auto loads = std::count(w.loaded.begin(), w.loaded.end(), "ＣＧサムネイル2.bmp");
    w.ClickAt(CgWorld::TabX(1), CgWorld::kTabY);
    EXPECT_EQ(std::count(w.loaded.begin(), w.loaded.end(), "ＣＧサムネイル2.bmp"), loads) << "the page shown";
    w.ClickAt(CgWorld::TabX(0), CgWorld::kTabY);
    EXPECT_EQ(w.screen.GetGallery().GetPages().GetPage(), 0);
    // Back and quit.
    w.ClickAt(752, 572);
    // Quit is just requested: the gallery stays open, and the back button is clicked next.
    EXPECT_TRUE(w.Called("quit"));
    w.ClickAt(712, 572);
    // Leaving completes over a frame; after it the gallery is out of the task list and the title
    // has been resumed once.
    w.Frame();
    EXPECT_FALSE(w.screen.IsLinked());
    EXPECT_EQ(w.title.resumed, 1);
}

TEST(CModeCg, TheViewerStepsThroughTheSeenPicturesAndBack)
{
    struct Case {
        int row;
        std::set<std::string> seen;
        std::vector<std::string> shown;
        std::string missing = {}; // a picture that cannot be loaded
    };
    // Unseen pictures are skipped: ev1 and ev3 follow each other. A seen picture that cannot be
    // loaded ends the viewing instead: with ev2 missing, ev0 is shown and ev3 is not reached.
    const Case cases[] = {
        {1, {"ev1", "ev3"}, {"ev1", "ev3"}},
        {1, {"ev0", "ev2", "ev3"}, {"ev0"}, "ev2"},
        {1, {"ev4"}, {"ev4"}},
        {2, {"ev0", "ev1"}, {"ev0", "ev1"}},
        // Twenty names: the twentieth is the last (nothing is read past it).
        {4, {"ev0", "ev1", "ev2", "ev3", "ev4", "ev5", "ev6", "ev7", "ev8", "ev9", "ev10", "ev11", "ev12", "ev13", "ev14",
             "ev15", "ev16", "ev17", "ev18", "ev19"},
         {"ev0", "ev1", "ev2", "ev3", "ev4", "ev5", "ev6", "ev7", "ev8", "ev9", "ev10", "ev11", "ev12", "ev13", "ev14",
          "ev15", "ev16", "ev17", "ev18", "ev19"}},
    };
    for (const Case& c : cases) {
        CgWorld w;
        w.seen = c.seen;
        w.pictures.erase(c.missing);
        w.OpenByTitle();
        ASSERT_TRUE(w.Until(w.screen, CMenuScreen::kInteract));
        w.ClickAt(CgWorld::ThumbX(c.row), CgWorld::ThumbY(c.row));
        for (const std::string& name : c.shown) {
            // Waits anew for each picture, since a step does not have to reach the viewer state at
            // once.
            ASSERT_TRUE(w.Until(w.screen, CModeCg::kViewer)) << name;
            w.Frame();
            EXPECT_EQ(w.Screen(), w.pictures[name].colour) << name;
            // Press and release together step on to the next picture, or back to the list after
            // the last.
            w.Send(WM_LBUTTONDOWN);
            w.Send(WM_LBUTTONUP);
            w.Frame();
        }
        // After the last picture the list fades in again.
        ASSERT_TRUE(w.Until(w.screen, CMenuScreen::kInteract)) << "row " << c.row;
        w.Frame();
        // A point near the top edge, where the list shows its own background. A picture left on
        // the screen would give another colour there.
        EXPECT_EQ(w.Screen(400, 20), kBackground);
    }
}

TEST(CModeCg, RightClickLeavesTheViewerThenTheGallery)
{
    CgWorld w;
    w.seen = {"ev0", "ev1", "ev2"};
    w.OpenByTitle();
    ASSERT_TRUE(w.Until(w.screen, CMenuScreen::kInteract));
    w.ClickAt(CgWorld::ThumbX(1), CgWorld::ThumbY(1));
    ASSERT_TRUE(w.Until(w.screen, CModeCg::kViewer));
    // Both halves of the right click are answered as handled, though it is one action: it closes
    // the viewer and skips ev1 and ev2.
    EXPECT_EQ(w.Send(WM_RBUTTONDOWN), 1);
    EXPECT_EQ(w.Send(WM_RBUTTONUP), 1);
    ASSERT_TRUE(w.Until(w.screen, CMenuScreen::kInteract));
    w.Frame();
    EXPECT_EQ(w.Screen(400, 20), kBackground) << "the list's own background is back";
    // Closing the viewer must not count as leaving the gallery. It takes the next right release to
    // call the title back.
    EXPECT_EQ(w.title.resumed, 0);
    w.Send(WM_RBUTTONUP);
    w.Frame();
    EXPECT_EQ(w.title.resumed, 1);
    EXPECT_FALSE(w.Called("redraw play 1")) << "left to the title without a fade out";
}

TEST(CModeCg, ALargePictureScrollsWithTheMouseWithinItsBorders)
{
    CgWorld w;
    w.seen = {"big"};
    w.OpenByTitle();
    ASSERT_TRUE(w.Until(w.screen, CMenuScreen::kInteract));
    w.ClickAt(CgWorld::ThumbX(5), CgWorld::ThumbY(5));
    ASSERT_TRUE(w.Until(w.screen, CModeCg::kViewer));
    // The bottom right corner pushes the view right and down at once.
    w.mouseX = 799;
    w.mouseY = 599;
    w.Frame(10);
    // Ten frames move 100 pixels, so 10 a frame. Forty more would reach 500, but the view stops at
    // the picture's edge: 1024 - 800 = 224 and 768 - 600 = 168.
    EXPECT_EQ(w.screen.GetGallery().GetScrollX(), 100);
    EXPECT_EQ(w.screen.GetGallery().GetScrollY(), 100);
    w.Frame(40);
    EXPECT_EQ(w.screen.GetGallery().GetScrollX(), 224);
    EXPECT_EQ(w.screen.GetGallery().GetScrollY(), 168);
    w.mouseX = 400;
    w.mouseY = 300;
    w.Frame(3);
    EXPECT_EQ(w.screen.GetGallery().GetScrollX(), 224) << "the middle of the screen holds still";
    w.mouseX = 0;
    w.mouseY = 0;
    // At 10 pixels a frame, 40 frames are more than the 224 needed, so the view must stop at 0 and
    // not go negative.
    w.Frame(40);
    EXPECT_EQ(w.screen.GetGallery().GetScrollX(), 0);
    EXPECT_EQ(w.screen.GetGallery().GetScrollY(), 0);
}

TEST(CModeCg, TheTitleMusicStartsOnlyWhenChannelZeroIsSilent)
{
    for (int playing : {0, 1}) {
        CgWorld w;
        w.musicPlaying = playing;
        w.OpenByTitle();
        ASSERT_TRUE(w.Until(w.screen, CMenuScreen::kInteract));
        // Music that is already playing is left alone, so coming from the title does not restart
        // it.
        EXPECT_EQ(w.Called("music title_bgm.ogg"), playing == 0);
    }
}

TEST(CModeCg, AReplayKeepsTheOpenerAsideUntilPlayReturns)
{
    CgWorld w;
    w.vars.SetValue("g_a", 1);
    w.vars.SetValue("g_b", 1);
    // With music playing, opening the gallery records no music call, so the list of calls after
    // the click can be compared as a whole.
    w.musicPlaying = 1;
    w.OpenByTitle();
    ASSERT_TRUE(w.Until(w.screen, CMenuScreen::kInteract));
    w.ClickAt(CgWorld::TabX(1), CgWorld::kTabY);
    w.ClickAt(CgWorld::ThumbX(0), CgWorld::ThumbY(0));
    // The order matters: the music stops before the script starts, and the mode and menu calls
    // follow the start, which may still fail.
    EXPECT_EQ(w.calls, (std::vector<std::string>{"stop music", "start second.txt", "mode 1", "menu text 1",
                                                 "menu enabled 1"}));
    // The gallery leaves the task list during these frames. Its opener is not called back but set
    // aside for Resume.
    w.Frame(3);
    EXPECT_FALSE(w.screen.IsLinked());
    EXPECT_EQ(w.title.resumed, 0) << "the title does not start beside the replay";
    EXPECT_TRUE(w.screen.IsReplayKept());

    // Play returns in game mode 1.
    w.calls.clear();
    // Succeeds once per replay: it links the gallery again and gives it back the owner it had. A
    // further call is refused while the gallery runs, and also after it has been left normally.
    ASSERT_EQ(w.screen.Resume(), 1);
    EXPECT_EQ(w.screen.GetOwner(), &w.title);
    EXPECT_EQ(w.screen.Resume(), 0) << "it runs already";
    ASSERT_TRUE(w.Until(w.screen, CMenuScreen::kInteract));
    EXPECT_EQ(w.screen.GetGallery().GetPages().GetPage(), 1) << "the page it left";
    // The replay stopped the music, so coming back has to start the title piece again.
    EXPECT_TRUE(w.Called("music title_bgm.ogg"));
    EXPECT_TRUE(w.Called("menu text 0"));
    w.Send(WM_RBUTTONUP);
    w.Frame();
    EXPECT_EQ(w.title.resumed, 1) << "leaving calls the title back once";
    // More frames show that the callback is not repeated after the gallery has gone.
    w.Frame(5);
    EXPECT_EQ(w.title.resumed, 1);
    EXPECT_EQ(w.screen.Resume(), 0) << "nothing was left by a replay";
}

TEST(CModeCg, AReplayThatCannotStartLeavesTheGalleryAsItWas)
{
    CgWorld w;
    w.vars.SetValue("g_a", 1);
    // Replaces the list before opening with one row that g_a unlocks, naming a script that the
    // world refuses to start.
    w.listText = std::string("h1\r\nh2\r\nh3\r\n") + ",missing.txt,フラグ,g_a\r\n";
    w.OpenByTitle();
    ASSERT_TRUE(w.Until(w.screen, CMenuScreen::kInteract));
    w.calls.clear();
    w.ClickAt(CgWorld::ThumbX(0), CgWorld::ThumbY(0));
    // The music is already stopped when the start fails, so the gallery puts it back. No mode or
    // menu call may appear, as play did not begin.
    EXPECT_EQ(w.calls, (std::vector<std::string>{"stop music", "start missing.txt", "music title_bgm.ogg"}));
    w.Frame(2);
    EXPECT_TRUE(w.screen.IsLinked());
    EXPECT_EQ(w.screen.GetState(), CMenuScreen::kInteract);
    EXPECT_FALSE(w.screen.IsReplayKept());
    // A failed start leaves nothing to come back to, so Resume refuses.
    EXPECT_EQ(w.screen.Resume(), 0);
}

TEST(CModeCg, EmptyRecordsAndAnOpenQuestion)
{
    CgWorld w;
    w.vars.SetValue("g_a", 1);
    // Only the buttons and tabs: the thumbnails' records stay empty.
    w.layoutText = LayoutText({{700, 560, 24, 24, 0, 300}, {740, 560, 24, 24, 0, 330}});
    w.OpenByTitle();
    ASSERT_TRUE(w.Until(w.screen, CMenuScreen::kInteract));
    // The origin is where a record filled with zeros would lie, and row 0 is unlocked by g_a. If
    // empty records could be hit, this click would start its script.
    w.ClickAt(0, 0);
    EXPECT_EQ(w.screen.GetHovered(), 0) << "an empty record is no button at (0, 0)";
    EXPECT_FALSE(w.Called("start replay.txt"));

    // A release while the question is open lets go of the button, and
    // only the click waits.
    w.layoutText = ThumbnailLayout(5);
    CgWorld v;
    v.vars.SetValue("g_a", 1);
    v.OpenByTitle();
    ASSERT_TRUE(v.Until(v.screen, CMenuScreen::kInteract));
    v.mouseX = CgWorld::ThumbX(0);
    v.mouseY = CgWorld::ThumbY(0);
    v.Frame();
    v.Send(WM_LBUTTONDOWN);
    EXPECT_EQ(v.screen.GetHeld(), 1);
    // The question opens between press and release, so the release arrives while clicks are not
    // being taken.
    v.dialog = 1;
    v.Send(WM_LBUTTONUP);
    EXPECT_EQ(v.screen.GetHeld(), 0);
    EXPECT_EQ(v.Send(WM_RBUTTONUP), 0) << "not answered while the question is open";
    // Frames pass with the question still open, to show that the release did not start the script
    // late.
    v.Frame(2);
    EXPECT_FALSE(v.Called("start replay.txt"));
    EXPECT_TRUE(v.screen.IsLinked());
    v.dialog = 0;
    // No new press is sent: with the mouse still on row 0, the release alone starts the replay
    // once the question has closed.
    v.Send(WM_LBUTTONUP);
    v.Frame();
    EXPECT_TRUE(v.Called("start replay.txt"));
}

} // namespace
