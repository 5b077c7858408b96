/*
 * Drives the CG gallery and the scene replay without a window: clicks go in as layout record
 * numbers, and requests come back that say what to do next. Both sit on ThumbnailPages, which
 * holds the parsed list, the current page and the mapping from records to tabs and rows. A list
 * must be parsed and a page selected before thumbnail clicks mean anything. Flags come from a
 * CVariableTable and seen pictures from an ICgSeen, both passed in with each call, so a test can
 * change them between clicks.
 */
#include "game/runtime/data/CEventCgList.h"
#include "game/runtime/script/CVariableTable.h"
#include "game/screens/extras/CgGallery.h"
#include "game/screens/extras/CgSeenBits.h"
#include "game/screens/extras/SceneReplay.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

namespace {

const std::string kHeader = "h1\r\nh2\r\nh3\r\n";

// Answers from a plain set and keeps each question in order. The log is mutable because IsCgSeen
// is const, and the viewer test reads it to prove that no name outside the entry was asked about.
struct FakeSeen : ICgSeen {
    std::set<std::string> seen;
    mutable std::vector<std::string> asked;
    int IsCgSeen(std::string_view picture) const override
    {
        asked.emplace_back(picture);
        return seen.count(std::string(picture)) ? 1 : 0;
    }
};

// Declares three flags at 0 and sets the named ones to 1. g_c has a maximum of 5, unlike the other
// two, so it can also hold values above 1.
CVariableTable Flags(std::initializer_list<const char*> set)
{
    CVariableTable vars;
    vars.LoadText("type,name,value,min,max\r\nNUM,g_a,0,0,1\r\nNUM,g_b,0,0,1\r\nNUM,g_c,0,0,5\r\n");
    for (const char* name : set)
        vars.SetValue(name, 1);
    return vars;
}

// Each name gets a leading comma, so the result can be appended straight after the kind field:
// Names(0, 3) gives ",ev0,ev1,ev2".
std::string Names(int from, int count)
{
    std::string t;
    for (int i = from; i < from + count; ++i)
        t += ",ev" + std::to_string(i);
    return t;
}

// Row 0 flags, 1 seen-any, 2 全部, 3 全部 without names, 4 × unlocked by
// flag, 5 seen-any with all twenty names, 6 全部 with twenty, 7 a flag
// entry with no script.
CgGallery Gallery()
{
    // The name field doubles as script name and as marker: a 全部 prefix asks for all pictures
    // instead of one, and × marks an empty slot.
    const std::string text = kHeader + ",replay.txt,フラグ,g_a,g_b\r\n" + ",一枚,ＣＳＶ参照,ev0,ev1,ev2,ev3,ev4,ev5\r\n" +
                             ",全部見る,ＣＳＶ参照,ev0,ev1,ev2\r\n" + ",全部空,ＣＳＶ参照\r\n" + ",×空き,フラグ,g_a\r\n" +
                             ",二十,ＣＳＶ参照" + Names(0, 20) + "\r\n" + ",全部二十,ＣＳＶ参照" + Names(0, 20) + "\r\n" +
                             ",,フラグ,g_a\r\n";
    CgGallery g;
    g.GetPages().GetList().Parse(text.data(), text.size());
    // Reset comes before the page selection, and selecting page 0 must then answer true. The
    // returned gallery is ready for thumbnail clicks.
    g.Reset();
    EXPECT_TRUE(g.GetPages().SelectPage(0));
    return g;
}

constexpr int kThumb = CgGallery::kFirstThumbnailRecord;

TEST(CgGallery, UnlockingByFlagsAndSeenPictures)
{
    CgGallery g = Gallery();
    struct Row {
        std::initializer_list<const char*> flags;
        std::set<std::string> seen;
        std::array<int, 4> unlocked; // rows 0-3
    };
    // One flag of the two is enough for row 0, and one picture of six for row 1. Row 2 needs all
    // three, so ev0 with ev2 still leaves it locked. Row 3 has no names to miss and is unlocked in
    // each case. g_c and ev9 belong to none of these rows and change nothing.
    const Row rows[] = {
        {{}, {}, {0, 0, 0, 1}},
        {{"g_b"}, {}, {1, 0, 0, 1}},
        {{"g_c"}, {"ev9"}, {0, 0, 0, 1}},
        {{}, {"ev4"}, {0, 1, 0, 1}},
        {{}, {"ev0", "ev2"}, {0, 1, 0, 1}},
        {{}, {"ev0", "ev1", "ev2"}, {0, 1, 1, 1}},
    };
    for (const Row& r : rows) {
        CVariableTable vars = Flags(r.flags);
        FakeSeen seen;
        seen.seen = r.seen;
        for (int row = 0; row < 4; ++row)
            EXPECT_EQ(g.IsUnlocked(0, row, vars, seen), r.unlocked[static_cast<std::size_t>(row)])
                << "row " << row << " with " << r.seen.size() << " seen";
    }
    // A value other than 1 does not unlock.
    CVariableTable vars = Flags({});
    vars.SetValue("g_c", 2);
    FakeSeen none;
    EXPECT_EQ(g.IsUnlocked(1, 0, vars, none), 0) << "an empty entry stays locked";
}

TEST(CgGallery, ClicksAskForTheReplayOrTheViewerAndSkipEmptySlots)
{
    CgGallery g = Gallery();
    CVariableTable vars = Flags({"g_a"});
    FakeSeen seen;
    // For row 1 this leaves gaps before, between and after nothing else: its names run from ev0 to
    // ev5, and the viewer has to skip the four unseen ones.
    seen.seen = {"ev2", "ev5"};

    CgGalleryRequest r = g.OnClick(kThumb + 0, vars, seen);
    EXPECT_EQ(r.kind, CgGalleryRequest::kReplay);
    EXPECT_EQ(r.script, "replay.txt");
    EXPECT_EQ(r.gameMode, 1);
    // g_a unlocks rows 4 and 7 as well, so these two refusals come from the name field and not
    // from the lock. Row 2 is refused because just one of its three pictures has been seen.
    EXPECT_EQ(g.OnClick(kThumb + 4, vars, seen).kind, CgGalleryRequest::kNone) << "× slots are not clickable";
    EXPECT_EQ(g.OnClick(kThumb + 7, vars, seen).kind, CgGalleryRequest::kNone) << "no script, nothing to replay";
    EXPECT_EQ(g.OnClick(kThumb + 2, vars, seen).kind, CgGalleryRequest::kNone) << "locked";
    EXPECT_EQ(g.OnClick(kThumb + 19, vars, seen).kind, CgGalleryRequest::kNone) << "empty row";

    // The first seen picture, then the later seen ones in order, once each.
    r = g.OnClick(kThumb + 1, vars, seen);
    EXPECT_EQ(r.kind, CgGalleryRequest::kView);
    EXPECT_EQ(r.picture, "ev2");
    EXPECT_EQ(g.GetSelectedRow(), 1);
    // The index is where the next search begins, one past the picture shown: ev2 is name 2, so it
    // reads 3. NextImage then passes over ev3 and ev4 and finds ev5.
    EXPECT_EQ(g.GetImageIndex(), 3);
    EXPECT_EQ(g.NextImage(seen), "ev5");
    EXPECT_EQ(g.NextImage(seen), "");
    EXPECT_EQ(g.NextImage(seen), "") << "stays at the end";

    EXPECT_EQ(g.OnClick(ThumbnailPages::kBackRecord, vars, seen).kind, CgGalleryRequest::kLeave);
    EXPECT_EQ(g.OnClick(ThumbnailPages::kQuitRecord, vars, seen).kind, CgGalleryRequest::kQuit);
    // Tabs begin at record 3, so this is tab 4. OnClick changes the page itself before it returns
    // the request, which is why the same click repeated asks for nothing.
    r = g.OnClick(3 + 4, vars, seen);
    EXPECT_EQ(r.kind, CgGalleryRequest::kLoadPage);
    EXPECT_EQ(r.page, 4);
    EXPECT_EQ(g.GetPages().GetPage(), 4);
    EXPECT_EQ(g.OnClick(3 + 4, vars, seen).kind, CgGalleryRequest::kNone) << "the page already loaded";
    EXPECT_EQ(g.OnClick(0, vars, seen).kind, CgGalleryRequest::kNone);
    // Pages count from 0 but picture files from 1, so page 4 uses number 5.
    EXPECT_EQ(g.GetPages().ThumbnailPictureName(4), "ＣＧサムネイル5.bmp");
}

TEST(CgGallery, ViewerStepsStopAtTheTwentiethName)
{
    CgGallery g = Gallery();
    CVariableTable vars = Flags({});
    FakeSeen all;
    for (int i = 0; i < 20; ++i)
        all.seen.insert("ev" + std::to_string(i));

    // Row 5 unlocks by any picture and row 6 by all. Both fill all twenty name slots, so there is
    // no empty name to end the walk and the count itself must stop it.
    for (int row : {5, 6}) {
        CgGalleryRequest r = g.OnClick(kThumb + row, vars, all);
        ASSERT_EQ(r.kind, CgGalleryRequest::kView) << "row " << row;
        std::vector<std::string> shown{r.picture};
        // The click already delivered the first picture, so this adds nineteen more. An empty
        // string is the end mark, and the assignment in the condition tests it before anything is
        // pushed.
        for (std::string p; !(p = g.NextImage(all)).empty();)
            shown.push_back(p);
        ASSERT_EQ(shown.size(), 20u) << "row " << row;
        EXPECT_EQ(shown.back(), "ev19");
        EXPECT_EQ(g.GetImageIndex(), 20);
        EXPECT_EQ(g.NextImage(all), "");
        // A read past the twentieth name would show here as a question that does not begin with
        // ev.
        for (const std::string& a : all.asked)
            EXPECT_EQ(a.rfind("ev", 0), 0u) << "only names of the entry are asked about";
    }
    // A 全部 entry shows every name in order.
    CgGalleryRequest r = g.OnClick(kThumb + 2, vars, all);
    EXPECT_EQ(r.picture, "ev0");
    EXPECT_EQ(g.NextImage(all), "ev1");
    EXPECT_EQ(g.NextImage(all), "ev2");
    EXPECT_EQ(g.NextImage(all), "");
    // One without names unlocks but has nothing to show.
    EXPECT_EQ(g.OnClick(kThumb + 3, vars, all).kind, CgGalleryRequest::kNone);
}

TEST(CgGallery, ViewerScrollsLargePicturesWithinTheirBorders)
{
    // Scrolling needs no list or page, since the picture's size is passed with each call.
    CgGallery g;
    // The furthest scroll is the picture less the 800×600 screen: 1024 - 800 = 224 and 768 - 600 =
    // 168. A call moves 10 pixels, so 40 calls would reach 400 and the result shows the clamp.
    for (int i = 0; i < 40; ++i)
        g.Scroll(700, 500, 1024, 768);
    EXPECT_EQ(g.GetScrollX(), 224);
    EXPECT_EQ(g.GetScrollY(), 168);
    g.Scroll(400, 300, 1024, 768);
    EXPECT_EQ(g.GetScrollX(), 224) << "the middle of the screen holds still";
    // One step back on both axes: 224 becomes 214 and 168 becomes 158.
    g.Scroll(299, 199, 1024, 768);
    EXPECT_EQ(g.GetScrollX(), 214);
    EXPECT_EQ(g.GetScrollY(), 158);
    for (int i = 0; i < 40; ++i)
        g.Scroll(0, 0, 1024, 768);
    EXPECT_EQ(g.GetScrollX(), 0);
    EXPECT_EQ(g.GetScrollY(), 0);
    g.Scroll(799, 599, 800, 600);
    EXPECT_EQ(g.GetScrollX(), 0) << "a picture the screen's size never scrolls";
    // The picture is 10 pixels wider than the screen and no taller, so one step reaches the right
    // border and the vertical scroll stays at 0.
    g.Scroll(799, 599, 810, 600);
    EXPECT_EQ(g.GetScrollX(), 10);
    EXPECT_EQ(g.GetScrollY(), 0);
    g.ResetScroll();
    EXPECT_EQ(g.GetScrollX(), 0);
}

TEST(ThumbnailPages, LooksOfTabsAndThumbnails)
{
    CgGallery g = Gallery();
    const ThumbnailPages& p = g.GetPages();
    // The arguments are the record, the record under the pointer (0 for none) and whether the
    // button is down. Look 2 needs both pointer and button on the record, look 1 the pointer alone
    // or the current page's tab, and anything else gets 0. A button held elsewhere does not change
    // a record.
    EXPECT_EQ(p.LookOf(3, 0, false), 1) << "the current page's tab";
    EXPECT_EQ(p.LookOf(3, 3, false), 1);
    EXPECT_EQ(p.LookOf(3, 3, true), 2);
    EXPECT_EQ(p.LookOf(4, 0, true), 0);
    EXPECT_EQ(p.LookOf(4, 4, false), 1);
    EXPECT_EQ(p.LookOf(1, 1, true), 2);
    // Records 3 to 7 are the five tabs and 8 to 27 the twenty thumbnails. With back and quit
    // before them that makes the capacity of 27. A record outside its group maps to -1.
    EXPECT_EQ(p.RowOf(8), 0);
    EXPECT_EQ(p.RowOf(27), 19);
    EXPECT_EQ(p.RowOf(28), -1);
    EXPECT_EQ(p.TabOf(7), 4);
    EXPECT_EQ(p.TabOf(8), -1);
    EXPECT_EQ(p.GetLayout().GetCapacity(), 27);

    // The second argument says whether the entry is unlocked and the third whether the pointer is
    // on it. The × entry is passed as unlocked, so it is the marker that keeps it from being
    // drawn.
    const ThumbnailPages::Thumbnail slot = ThumbnailPages::DescribeThumbnail(p.EntryAt(4), true, false);
    EXPECT_FALSE(slot.drawn) << "× draws nothing, not even the locked picture";
    const ThumbnailPages::Thumbnail locked = ThumbnailPages::DescribeThumbnail(p.EntryAt(0), false, false);
    EXPECT_TRUE(locked.drawn);
    EXPECT_FALSE(locked.unlocked);
    EXPECT_TRUE(locked.darkened);
    const ThumbnailPages::Thumbnail hovered = ThumbnailPages::DescribeThumbnail(p.EntryAt(0), true, true);
    EXPECT_TRUE(hovered.unlocked);
    EXPECT_FALSE(hovered.darkened);
}

TEST(CgSeenBits, BitsOfTheEventCgList)
{
    CEventCgList list;
    // Numbering starts after three heading lines, and blank lines keep their numbers: ev0 is 0,
    // ev1 is 1, seven blanks take 2 to 8, and ev9 is 9.
    const std::string text = "a\r\nb\r\nc\r\nev0\r\nev1\r\n" + std::string(7, '\n') + "ev9\r\n";
    list.LoadFromBuffer(text.data(), text.size());
    // The bits set below rest on this number, so the test stops here if it is wrong.
    ASSERT_EQ(list.Find("ev9"), 9);
    std::array<std::uint8_t, 126> bits{};
    bits[0] = 0x02; // ev1
    // Picture n is bit n % 8 of byte n / 8, lowest bit first. For 9 that is byte 1, bit 1, hence
    // 0x02.
    bits[1] = 0x02; // ev9
    const CgSeenBits seen(list, bits);
    EXPECT_EQ(seen.IsCgSeen("ev0"), 0);
    EXPECT_EQ(seen.IsCgSeen("EV1"), 1) << "names compare without regard to case";
    EXPECT_EQ(seen.IsCgSeen("ev9"), 1);
    EXPECT_EQ(seen.IsCgSeen("absent"), 0);
    // One byte covers pictures 0 to 7. Number 9 lies past it and must be answered without reading
    // the byte behind the span.
    const CgSeenBits shortBits(list, std::span<const std::uint8_t>(bits.data(), 1));
    EXPECT_EQ(shortBits.IsCgSeen("ev9"), 0) << "a bit past the set reads unseen";
}

TEST(SceneReplay, UnlockedScenesAskForTheirReplay)
{
    // Two separators in a row leave page 1 empty and put late.txt on page 2. The third would open
    // a page the scene list does not have, so fourth.txt must not replace late.txt.
    const std::string text = kHeader + ",s0.txt,フラグ,g_a\r\n,s1.txt,ＣＳＶ参照,g_b\r\n,×空き,フラグ,g_a\r\n,,フラグ,g_a\r\n" +
                             "【\r\n【\r\n,late.txt,フラグ,g_a\r\n【\r\n,fourth.txt,フラグ,g_a\r\n";
    SceneReplay s;
    s.GetPages().GetList().Parse(text.data(), text.size());
    ASSERT_TRUE(s.GetPages().SelectPage(0));
    CVariableTable vars = Flags({"g_a", "g_b"});
    constexpr int kRow = SceneReplay::kFirstThumbnailRecord;
    SceneReplayRequest r = s.OnClick(kRow + 0, vars);
    EXPECT_EQ(r.kind, SceneReplayRequest::kReplay);
    EXPECT_EQ(r.script, "s0.txt");
    EXPECT_EQ(r.gameMode, 2);
    // The kind field says seen pictures, but g_b is looked up as a flag all the same.
    EXPECT_EQ(s.OnClick(kRow + 1, vars).script, "s1.txt") << "every scene unlocks by flags";
    EXPECT_EQ(s.OnClick(kRow + 2, vars).kind, SceneReplayRequest::kNone) << "×";
    EXPECT_EQ(s.OnClick(kRow + 3, vars).kind, SceneReplayRequest::kNone) << "no script";
    CVariableTable none = Flags({});
    EXPECT_EQ(s.OnClick(kRow + 0, none).kind, SceneReplayRequest::kNone) << "locked";

    // There are three tabs, records 3 to 5, so thumbnails begin at 6 here and not at 8 as in the
    // gallery. The capacity is 2 + 3 + 20 = 25.
    r = s.OnClick(3 + 2, vars);
    EXPECT_EQ(r.kind, SceneReplayRequest::kLoadPage);
    EXPECT_EQ(r.page, 2);
    EXPECT_EQ(s.GetPages().ThumbnailPictureName(2), "回想サムネイル3.bmp");
    // The record clicked first in this test now finds the entry of page 2, because the tab click
    // has changed the page.
    EXPECT_EQ(s.OnClick(kRow + 0, vars).script, "late.txt");
    EXPECT_EQ(s.OnClick(6, vars).kind, SceneReplayRequest::kReplay) << "record 6 is the first thumbnail, not a tab";
    EXPECT_EQ(s.OnClick(kRow + 20, vars).kind, SceneReplayRequest::kNone);
    EXPECT_EQ(s.OnClick(ThumbnailPages::kBackRecord, vars).kind, SceneReplayRequest::kLeave);
    EXPECT_EQ(s.OnClick(ThumbnailPages::kQuitRecord, vars).kind, SceneReplayRequest::kQuit);
    EXPECT_STREQ(SceneReplay::ReturnToMenuText(), "メニューに戻る(&M)");
    EXPECT_EQ(s.GetPages().GetLayout().GetCapacity(), 25);
}

} // namespace
