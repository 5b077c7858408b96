// The window commands, text runs with speakers, the backlog ring and the
// typing of a page frame by frame.
#include "PlayFixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using play_test::Play;

// Reads the windows straight after Start, before a frame has run, so the values are those the
// script's own commands have not touched.
TEST(WindowCommands, StylesAfterTheReset)
{
    Play play({{"main.txt", "<KW>\r\n"}});
    ASSERT_TRUE(play.Start());
    for (int i = 0; i < CGameMain::kWindowCount; ++i) {
        const MessageState& w = play.game->GetWindow(i);
        EXPECT_EQ(w.frameOff, 1);
        EXPECT_EQ(w.size, 24);
        EXPECT_EQ(w.defaultSizeSecond, 24);
        EXPECT_EQ(w.color[0], 255);
        EXPECT_EQ(w.align, 0);
        EXPECT_EQ(w.framePicture[0], '\0');
    }
}

TEST(WindowCommands, FieldsTheCommandsSet)
{
    // WinCurrent comes first because the commands after it act on the current window; the checks
    // below therefore read window 1.
    Play play({{"main.txt", "<WinCurrent 1><WinPos 10,20><WinMsgHome 30,40><WinDefFontColor 1,2,3>"
                            "<WinFontColor 9,8,7><WinDefFontSize 20><WinFontSize 30><WinMsgLength ON>"
                            "<WinAlign 右><WinFrame ON,ON><KW>\r\n"}});
    ASSERT_TRUE(play.Start());
    play.Frame();
    ASSERT_EQ(play.game->GetCurrentWindow(), 1);
    const MessageState& w = play.game->GetWindow(1);
    EXPECT_EQ(w.x, 10);
    EXPECT_EQ(w.y, 20);
    EXPECT_EQ(w.homeX, 30);
    EXPECT_EQ(w.homeY, 40);
    EXPECT_EQ(w.defaultColor[2], 3);
    EXPECT_EQ(w.color[0], 9);
    EXPECT_EQ(w.defaultSize, 20);
    EXPECT_EQ(w.defaultSizeSecond, 20);
    EXPECT_EQ(w.size, 30);
    EXPECT_EQ(w.sizeSecond, 30);
    // The writing direction is held by the window and by its text, and one command has to set
    // both.
    EXPECT_EQ(w.vertical, 1);
    EXPECT_EQ(w.text.vertical, 1);
    EXPECT_EQ(w.align, 2);
    // The flag is inverted: switching the frame on clears frameOff.
    EXPECT_EQ(w.frameOff, 0);
    // The fade of 255 is used up by the first drawn frame.
    EXPECT_EQ(w.frameFade, 0);

    // The closing tags bring back the defaults, here the colour 255 and size 24 that a window has
    // after the reset.
    Play restore({{"main.txt", "<WinFontColor 9,8,7><WinFontSize 30></WinFontColor></WinFontSize><KW>\r\n"}});
    ASSERT_TRUE(restore.Start());
    restore.Frame();
    const MessageState& r = restore.game->GetWindow(0);
    EXPECT_EQ(r.color[0], 255);
    EXPECT_EQ(r.size, 24);
    EXPECT_EQ(r.sizeSecond, 24);
}

TEST(WindowCommands, FrameFadeIsZeroInSkipModeAndWithEffectsOff)
{
    // -1 stands for no setting changed; the other two values are indexes into the settings.
    for (const int word : {-1, int{SettingsBlock::kEffectsOff}, int{SettingsBlock::kSkip}}) {
        Play play({{"main.txt", "<WinFrame ON,ON><WinOn ON>"}});
        if (word >= 0)
            play.game->GetSettings()[word] = 1;
        ASSERT_TRUE(play.Start());
        // The lines are run without drawing a frame, since the first drawn frame would use up the
        // 255 and make the three cases look alike.
        play.game->ExecLines();
        EXPECT_EQ(play.game->GetWindow(0).frameFade, word >= 0 ? 0 : 255) << word;
        EXPECT_EQ(play.game->GetSystemIcon(), 1);
    }
}

TEST(WindowCommands, WinImageThatFailsReleasesTheOldPictureAndKeepsItsName)
{
    Play play({{"main.txt", "<WinImage frame.bmp><KW><WinImage missing.bmp><KW>\r\n"}});
    // Stands in for the picture loader: one name gives a surface 100 pixels wide, and any other
    // name reports failure with 0 and leaves the surface alone.
    play.game->GetLinks().loadPicture = [](std::string_view name, CDirectDrawSurface& surface) {
        if (name != "frame.bmp")
            return 0;
        surface.Create(100, 50, CDirectDrawSurface::kCapsSystemMemory, 8888);
        return 1;
    };
    ASSERT_TRUE(play.Start());
    play.Frame();
    EXPECT_STREQ(play.game->GetWindow(0).framePicture, "frame.bmp");
    EXPECT_EQ(play.game->GetWindowFrame(0).picture.GetWidth(), 100);
    // Ending the first wait lets the script go on to the picture that fails to load.
    play.game->EndPageWait();
    play.Frame();
    EXPECT_STREQ(play.game->GetWindow(0).framePicture, "frame.bmp");
    // Width 0 shows that the old picture is gone, although the name still says frame.bmp.
    EXPECT_EQ(play.game->GetWindowFrame(0).picture.GetWidth(), 0);
}

TEST(MessageDisplay, NoWindowsDuringAMovieOrInCgReplay)
{
    // 0 is the plain case, 1 lists a movie and 2 sets game mode 1.
    for (const int which : {0, 1, 2}) {
        Play play({{"main.txt", "abc<KW>\r\n"}});
        play.game->GetSettings()[SettingsBlock::kTextRate] = 9;
        if (which == 1)
            play.display->SetMovieListed([] { return 1; });
        if (which == 2)
            play.game->SetGameMode(1);
        ASSERT_TRUE(play.Start());
        // Rate 9 starts one character a frame, so two frames reach 2 of the 3 characters when the
        // window is drawn.
        play.Frame(2);
        // The typing runs with the window drawing only.
        EXPECT_EQ(play.Text().nextReveal, which == 0 ? 2 : 0) << which;
    }
}

TEST(WindowCommands, OutOfRangeArgumentsAreScriptErrors)
{
    // A bad window number leaves the current window and its text as they were, while sizes and
    // coordinates too large are cut to the limit, on the negative side as well.
    Play play({{"main.txt", "A<WinCurrent 3><WinCurrent -1><WinClear 7><WinFontSize 0><WinDefFontSize 100000>"
                            "<WinPos 2147483647,-2147483648><WinMsgHome 40000,0><KW>\r\n"}});
    ASSERT_TRUE(play.Start());
    play.Frame();
    EXPECT_EQ(play.game->GetCurrentWindow(), 0);
    EXPECT_EQ(play.Chars(), "A");
    const MessageState& w = play.game->GetWindow(0);
    EXPECT_EQ(w.size, CGameMain::kMaxFontSize);
    EXPECT_EQ(w.sizeSecond, CGameMain::kMaxFontSize);
    EXPECT_EQ(w.x, CGameMain::kMaxCoordinate);
    EXPECT_EQ(w.y, -CGameMain::kMaxCoordinate);
    EXPECT_EQ(w.homeX, CGameMain::kMaxCoordinate);
    // Errors count by argument, not by command: WinPos gives two and each of the other six
    // commands one, 8 in all.
    EXPECT_EQ(play.errors.size(), 8u);
}

TEST(WindowText, SpeakerRunsAndVariableText)
{
    // The name in brackets goes to the speaker field and must not turn up among the page's
    // characters.
    Play play({{"main.txt", "【太郎】\r\nこんにちは<KW>\r\n"}});
    ASSERT_TRUE(play.Start());
    play.Frame();
    EXPECT_STREQ(play.Text().speaker, "太郎");
    EXPECT_EQ(play.Chars(), "こんにちは");

    // The slashes make empty results visible: an unknown variable prints nothing, as a number or
    // as a string, so two slashes meet after the first number. Full and Comma turn -1234 into wide
    // digits with a separator, while WinString gives it plainly.
    Play vars({{"main.txt", "<Mov a,-1234><WinNumber a,Full,Comma>/<WinNumber nothing>/<WinString t>/"
                            "<WinString a>/<WinString nothing>|<KW>\r\n"}});
    ASSERT_TRUE(vars.Start());
    vars.Frame();
    EXPECT_EQ(vars.Chars(), "－１，２３４//abc/-1234/|");
}

TEST(WindowText, RunsTakeTheCurrentWindowsStyleWhateverWasDrawnLast)
{
    // Window 1 gets its size before the wait and its text after it, so a frame is drawn in
    // between.
    Play play({{"main.txt", "<WinFontSize 30>big<WinCurrent 1><WinFontSize 12><KW>small<KW>\r\n"}});
    ASSERT_TRUE(play.Start());
    play.Frame(); // drawing window 0 last leaves its style in the formatter
    play.game->EndPageWait();
    play.Frame();
    ASSERT_EQ(play.Chars(1), "small");
    EXPECT_EQ(play.Text(1).chars[0].size, 12);
    EXPECT_EQ(play.Text(0).chars[0].size, 30);
}

TEST(WindowText, ClearWindowFeedsTheBacklogRing)
{
    // The first clear meets an empty window. The loop then writes a and clears, jumping back while
    // a is below 101, so the pages read "1" to "101".
    Play play({{"main.txt", "<WinClear>[p]<Inc a><WinString a><WinClear><If p,a<101><KW>\r\n"}});
    ASSERT_TRUE(play.Start());
    play.Frame();
    // An empty window pushes nothing; 101 pages fill the ring once over.
    EXPECT_EQ(play.game->GetBacklogCount(), CGameMain::kBacklogMaxCount);
    // Page 101 wrapped round into slot 0, so the next write goes to slot 1.
    EXPECT_EQ(play.game->GetBacklogWriteIndex(), 1);
    const MessageText& newest = play.game->GetBacklog(0).text;
    ASSERT_EQ(newest.count, 3);
    EXPECT_EQ(std::string(newest.chars[0].bytes, 1), "1");
    EXPECT_EQ(std::string(newest.chars[2].bytes, 1), "1");
    EXPECT_EQ(newest.chars[0].size, 18);
    // GetBacklog counts by slot, not by age: slot 1 still holds page "2", one character long,
    // whereas the page before the newest would have three.
    EXPECT_EQ(play.game->GetBacklog(1).text.count, 1);
    EXPECT_EQ(play.Text().count, 0);
}

TEST(WindowText, BacklogCopiesSitAtTheOriginInSize18)
{
    Play play({{"main.txt", "<WinPos 5,6><WinFontSize 30>ab<WinFontSize 12>c<WinClear><KW>\r\n"}});
    ASSERT_TRUE(play.Start());
    play.Frame();
    ASSERT_EQ(play.game->GetBacklogCount(), 1);
    const MessageState& e = play.game->GetBacklog(0);
    EXPECT_EQ(e.x, 0);
    EXPECT_EQ(e.y, 0);
    for (int i = 0; i < e.text.count; ++i)
        EXPECT_EQ(e.text.chars[i].size, 18) << i;
    // Only the copy is moved to the origin; the window itself keeps its position.
    EXPECT_EQ(play.game->GetWindow(0).x, 5);
}

struct RateCase {
    int rate;
    int framesToStartAll; // for a page of 10 characters
};

class TypingRate : public ::testing::TestWithParam<RateCase> {};

TEST_P(TypingRate, FramesUntilEveryCharacterStarted)
{
    Play play({{"main.txt", "0123456789<KW>\r\n"}});
    play.game->GetSettings()[SettingsBlock::kTextRate] = GetParam().rate;
    ASSERT_TRUE(play.Start());
    int frames = 0;
    // The bound of 200 ends the loop if typing stalls, so the test fails on the count instead of
    // hanging.
    while (play.Text().nextReveal < 10 && frames < 200) {
        play.Frame();
        ++frames;
    }
    EXPECT_EQ(frames, GetParam().framesToStartAll);
    // Nine more frames until the last character is fully shown.
    const bool instant = GetParam().rate == 10;
    // Eight frames must still leave the page unfinished and the ninth must finish it, which pins
    // the fade from both sides. At rate 10 the frame that starts the characters also shows them
    // fully.
    for (int i = 0; i < (instant ? 0 : 8); ++i) {
        play.Frame();
        EXPECT_EQ(play.formatter.IsAllShown(play.Text()), 0) << i;
    }
    if (!instant)
        play.Frame();
    EXPECT_EQ(play.formatter.IsAllShown(play.Text()), 1);
}

// A character takes 9 - rate frames, but at least one: rate 7 needs 2 each, 20 for the page, and
// rate 0 needs 9 each, 90 in all. Rates 9 and 8 therefore come out the same, and rate 10 starts
// the whole page at once.
INSTANTIATE_TEST_SUITE_P(Rates, TypingRate,
                         ::testing::Values(RateCase{10, 1}, RateCase{9, 10}, RateCase{8, 10}, RateCase{7, 20},
                                           RateCase{4, 50}, RateCase{0, 90}));

TEST(PageIcon, ShownOnlyWhileWaitingOnAFullyShownPage)
{
    struct Case {
        int skip, hidden, mode;
        int shown;
    };
    // Skip mode, hidden windows and game mode 1 each keep the icon away on their own; mode 2 does
    // not.
    for (const Case c : {Case{0, 0, 0, 1}, Case{1, 0, 0, 0}, Case{0, 1, 0, 0}, Case{0, 0, 1, 0}, Case{0, 0, 2, 1}}) {
        Play play({{"main.txt", "A<KW>\r\n"}});
        play.game->GetSettings()[SettingsBlock::kTextRate] = 10;
        play.game->GetSettings()[SettingsBlock::kSkipUnread] = 1;
        play.game->SetGameMode(c.mode);
        ASSERT_TRUE(play.Start());
        play.game->GetSystemBar().groupVisible = 1;
        play.Frame(2);
        // Skipping and hiding are switched on only after two frames, once the page has been typed.
        if (c.skip)
            play.game->SetSkipMode(1);
        if (c.hidden)
            play.game->SetWindowsHidden(1);
        // The wait is set by hand right before drawing, so every case is drawn as a waiting page
        // and differs only in its flags.
        play.game->SetPageWait(1);
        play.game->DrawWindow(&play.target, 0);
        EXPECT_EQ(play.game->IsPageIconShown(), c.shown) << c.skip << c.hidden << c.mode;
    }
}

TEST(PageIcon, AdvancesEveryThirdDrawnFrame)
{
    Play play({{"main.txt", "A<KW>\r\n"}});
    play.game->GetSettings()[SettingsBlock::kTextRate] = 10;
    ASSERT_TRUE(play.Start());
    play.Frame(); // all started; shown from the next draw on
    const int first = play.game->GetPageIconFrame();
    // Eight icon frames of three draws each make 24, a full round back to the first, wherever in
    // its three draws the count began.
    play.Frame(3 * 8);
    EXPECT_EQ(play.game->GetPageIconFrame(), first);
    play.Frame(3);
    // The remainder covers a start at frame 7, which is followed by 0.
    EXPECT_EQ(play.game->GetPageIconFrame(), (first + 1) % 8);
}

} // namespace
