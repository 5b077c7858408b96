// The scene replay on the screen harness: thumbnails unlocked by flags, a
// replay from a later page that ends the screen without calling the title,
// and the return that shows the same page with the title's callback and
// game mode 0 once the list has faded in.
#include "game/screens/scene/CModeScene.h"
#include "tests/game/screens/extras/ExtrasScreenWorld.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace extrastest;

// Flat, clearly different colours, so one sampled pixel tells which picture a thumbnail was drawn
// from.
const Colour kBackground{10, 20, 30};
const Colour kCommon{200, 40, 40};
const Colour kPage[3] = {{40, 180, 40}, {40, 40, 180}, {180, 180, 40}};

// Page 0: rows by g_a, g_b, an empty slot; page 2: a scene by g_b. A
// fourth page is not read.
const std::string kList = std::string("h1\r\nh2\r\nh3\r\n") + ",one.txt,フラグ,g_a\r\n" + ",two.txt,フラグ,g_b,g_a\r\n" +
                          ",×空き,フラグ,g_a\r\n" + "【2\r\n" + ",page2.txt,フラグ,g_b\r\n" + "【3\r\n" +
                          ",three.txt,フラグ,g_b\r\n" + "【4\r\n" + ",four.txt,フラグ,g_a\r\n";

// World is the base, so it is fully built before screen and destroyed after it. The pictures,
// layout and list are filled in before the screen gets its services and links.
struct SceneWorld : World {
    CModeScene screen;
    SceneWorld()
    {
        pictures["SceneReplay_BG.bmp"] = {800, 600, kBackground};
        pictures["共通.bmp"] = {800, 600, kCommon};
        // The file names count pages from 1: p 0 registers 回想サムネイル1.bmp in the colour kPage[0],
        // and p 2 registers 回想サムネイル3.bmp, whose loads the replay test counts.
        for (int p = 0; p < 3; ++p)
            pictures["回想サムネイル" + std::to_string(p + 1) + ".bmp"] = {500, 320, kPage[p]};
        layoutText = ThumbnailLayout(3);
        listText = kList;
        screen.SetServices(RecordedServices());
        screen.SetLinks(Links());
    }
    // This name hides the base's function of the same name, so the call has to be qualified with
    // World.
    int OpenByTitle() { return World::OpenByTitle(screen); }
    long Loads(const std::string& name) const { return std::count(loaded.begin(), loaded.end(), name); }
};

// Row 0 needs g_a, while row 1 lists g_b and g_a and opens with either one: g_b alone gives
// {false, true}, g_a alone {true, true}.
TEST(CModeScene, ThumbnailsUnlockedByTheirFlags)
{
    struct Case {
        std::vector<const char*> flags;
        std::array<bool, 2> unlocked;
    };
    for (const Case& c : {Case{{}, {false, false}}, Case{{"g_a"}, {true, true}}, Case{{"g_b"}, {false, true}}}) {
        // A new world for each case, so no flag or click carries over to the next.
        SceneWorld w;
        for (const char* f : c.flags)
            w.vars.SetValue(f, 1);
        ASSERT_EQ(w.OpenByTitle(), 1);
        ASSERT_TRUE(w.Until(w.screen, CMenuScreen::kInteract));
        w.Frame();
        // Locked rows show the common picture and unlocked ones the page's own. Both are expected
        // darkened because the mouse is on neither.
        for (int row = 0; row < 2; ++row)
            EXPECT_TRUE(Near(w.Thumb(row), Darkened(c.unlocked[static_cast<std::size_t>(row)] ? kPage[0] : kCommon)))
                << "row " << row;
        EXPECT_EQ(w.Thumb(2), kBackground) << "an empty slot draws nothing";
        // A locked thumbnail does nothing; the empty slot neither.
        w.ClickAt(SceneWorld::ThumbX(2), SceneWorld::ThumbY(2));
        // Row 0 is clicked only while locked; unlocked, it would start a replay and break the two
        // checks below.
        if (!c.unlocked[0])
            w.ClickAt(SceneWorld::ThumbX(0), SceneWorld::ThumbY(0));
        EXPECT_TRUE(w.screen.IsLinked());
        EXPECT_FALSE(w.StartedAny());
    }
}

TEST(CModeScene, AFourthPageIsNotRead)
{
    SceneWorld w;
    // Both flags are set, so a locked entry cannot be the reason that four.txt is absent.
    w.vars.SetValue("g_a", 1);
    w.vars.SetValue("g_b", 1);
    w.OpenByTitle();
    ASSERT_TRUE(w.Until(w.screen, CMenuScreen::kInteract));
    const ExtraList& list = w.screen.GetScenes().GetPages().GetList();
    // Finding three.txt shows that reading got as far as the third page. The loop then covers
    // every row of the three pages, in case the fourth page's entry had landed in one of them.
    EXPECT_EQ(list.Entry(2, 0).name, "three.txt");
    for (int page = 0; page < 3; ++page)
        for (int row = 0; row < ExtraList::kRows; ++row)
            EXPECT_NE(list.Entry(page, row).name, "four.txt");
}

TEST(CModeScene, AReplayFromPageThreeReturnsToPageThree)
{
    SceneWorld w;
    w.vars.SetValue("g_b", 1);
    w.OpenByTitle();
    ASSERT_TRUE(w.Until(w.screen, CMenuScreen::kInteract));
    EXPECT_TRUE(w.Called("music title_bgm.ogg"));
    w.ClickAt(SceneWorld::TabX(2), SceneWorld::kTabY);
    ASSERT_EQ(w.screen.GetScenes().GetPages().GetPage(), 2);
    // Emptied so that the comparison below covers the click alone: the whole log must match, in
    // order and with nothing extra.
    w.calls.clear();
    w.ClickAt(SceneWorld::ThumbX(0), SceneWorld::ThumbY(0));
    EXPECT_EQ(w.calls, (std::vector<std::string>{"stop music", "start three.txt", "mode 2", "menu text 1",
                                                 "menu enabled 1"}));
    w.Frame(5);
    EXPECT_FALSE(w.screen.IsLinked());
    EXPECT_EQ(w.title.resumed, 0) << "no callback while the scene replays";

    // The interpreter returns to the menu in game mode 2.
    w.calls.clear();
    // Taken before the return, so the later check compares against this count and proves that
    // Resume loads the picture no second time.
    const long thumbnailLoads = w.Loads("回想サムネイル3.bmp");
    ASSERT_EQ(w.screen.Resume(), 1);
    EXPECT_EQ(w.screen.Resume(), 0) << "it runs already";
    EXPECT_EQ(w.screen.GetOwner(), &w.title);
    EXPECT_EQ(w.Loads("回想サムネイル3.bmp"), thumbnailLoads) << "the page's thumbnails are still loaded";
    // The two menu calls of the replay's start are taken back at once, but mode 0 is not yet among
    // the calls; it comes with the fade's end.
    EXPECT_EQ(w.calls, (std::vector<std::string>{"menu text 0", "menu enabled 0"}));
    ASSERT_TRUE(w.Until(w.screen, CMenuScreen::kInteract));
    EXPECT_EQ(w.calls.back(), "mode 0") << "game mode 0 once the list has faded in";
    EXPECT_TRUE(w.Called("music title_bgm.ogg")) << "channel 0 was silent";
    EXPECT_EQ(w.screen.GetScenes().GetPages().GetPage(), 2);
    w.Frame();
    EXPECT_TRUE(Near(w.Thumb(0), kPage[2])) << "hovered, so not darkened";
    // Page three lists a single scene, yet its second row shows the locked picture: a row without
    // an entry looks locked, unlike the ×空き slot, which draws nothing.
    EXPECT_TRUE(Near(w.Thumb(1), Darkened(kCommon)));

    // The back button ends it and calls the title once.
    w.ClickAt(712, 572);
    w.Frame(3);
    EXPECT_FALSE(w.screen.IsLinked());
    // The count runs from the world's construction, so 1 also says that neither the replay nor the
    // return called the title.
    EXPECT_EQ(w.title.resumed, 1);
}

TEST(CModeScene, NoReturnWithoutAReplayAndNoneForAMissingScene)
{
    SceneWorld w;
    EXPECT_EQ(w.screen.Resume(), 0) << "never opened: nothing to return to";
    w.vars.SetValue("g_a", 1);
    w.listText = std::string("h1\r\nh2\r\nh3\r\n") + ",missing.txt,フラグ,g_a\r\n";
    w.OpenByTitle();
    ASSERT_TRUE(w.Until(w.screen, CMenuScreen::kInteract));
    w.calls.clear();
    w.ClickAt(SceneWorld::ThumbX(0), SceneWorld::ThumbY(0));
    // The music is stopped before the scene is tried, so a refused start has to bring it back. No
    // mode or menu call may follow.
    EXPECT_EQ(w.calls, (std::vector<std::string>{"stop music", "start missing.txt", "music title_bgm.ogg"}));
    w.Frame(2);
    EXPECT_TRUE(w.screen.IsLinked()) << "the list stays";
    w.Send(WM_RBUTTONUP);
    w.Frame();
    EXPECT_EQ(w.title.resumed, 1);
    EXPECT_EQ(w.screen.Resume(), 0) << "left by the back request, not by a replay";
}

TEST(CModeScene, OpenedAgainAfterItEndedStartsOnTheFirstPage)
{
    SceneWorld w;
    w.OpenByTitle();
    ASSERT_TRUE(w.Until(w.screen, CMenuScreen::kInteract));
    w.ClickAt(SceneWorld::TabX(1), SceneWorld::kTabY);
    // A second Start on a running screen is refused with 0 and must leave it usable for the steps
    // below.
    EXPECT_EQ(w.screen.Start(&w.interpreter, CBaseTask::Resume(&Opener::Resume)), 0) << "it runs";
    EXPECT_EQ(w.Send(WM_RBUTTONDOWN), 1);
    EXPECT_EQ(w.Send(WM_RBUTTONUP), 1);
    w.Frame();
    ASSERT_EQ(w.title.resumed, 1);
    ASSERT_EQ(w.OpenByTitle(), 1);
    ASSERT_TRUE(w.Until(w.screen, CMenuScreen::kInteract));
    // The second tab was clicked before the screen ended, so page 0 shows that a new opening
    // resets the page, where Resume keeps it.
    EXPECT_EQ(w.screen.GetScenes().GetPages().GetPage(), 0);
    w.Frame();
    EXPECT_TRUE(Near(w.Thumb(0), Darkened(kCommon)));
}

} // namespace
