// The interpreter played frame by frame: command results, the life of a
// request, waits, auto and skip, jumps and calls across files.
#include "PlayFixture.h"

#include "engine/util/StdRandom.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using play_test::Play;

// Two scripts show the two kinds of result. Mov hands reading on within the frame, while KW sets
// the page wait and ends it, so Y is not read and only X stands in the window.
TEST(GameMainResults, ShowStopsReadingAndStyleChangesReadOn)
{
    Play play({{"main.txt", "<Mov a,1>X<KW>Y\r\n"}});
    ASSERT_TRUE(play.Start());
    play.Frame();
    EXPECT_EQ(play.game->GetPageWait(), 1);
    EXPECT_EQ(play.Chars(), "X");
    EXPECT_EQ(play.Value("a"), 1);

    // WinFontSize does not end the frame either. It has to take effect before the next character
    // is placed, so both the current state and the first character carry size 30.
    Play style({{"main.txt", "<WinFontSize 30>abc<KW>\r\n"}});
    ASSERT_TRUE(style.Start());
    style.Frame();
    EXPECT_EQ(style.game->GetPageWait(), 1);
    EXPECT_EQ(style.Chars(), "abc");
    EXPECT_EQ(style.game->GetCurrentState().size, 30);
    EXPECT_EQ(style.Text().chars[0].size, 30);
}

TEST(GameMainResults, TimedWaitHoldsReadingForItsDuration)
{
    // The first frame reads A and starts the wait. Each later frame runs 33 ms after the one
    // before, so the third is at 99 ms, just short of 100, and the fourth at 132 ms reads on.
    Play play({{"main.txt", "A<TW 100>B<KW>\r\n"}});
    ASSERT_TRUE(play.Start());
    play.Frame();
    EXPECT_EQ(play.Chars(), "A");
    EXPECT_EQ(play.game->IsTimedWaitActive(), 1);
    play.Frame(3); // 33, 66 and 99 ms: still waiting
    EXPECT_EQ(play.Chars(), "A");
    play.Frame(); // 132 ms
    EXPECT_EQ(play.Chars(), "AB");
    EXPECT_EQ(play.game->GetPageWait(), 1);

    // A wait of zero may cost a frame but must not hang. Two frames are allowed, which leaves open
    // whether B comes in the first or the second.
    Play zero({{"main.txt", "A<TW 0>B<KW>\r\n"}});
    ASSERT_TRUE(zero.Start());
    zero.Frame(2);
    EXPECT_EQ(zero.Chars(), "AB");
}

TEST(GameMainResults, TheTagThatEndsTheFileRuns)
{
    // The closing tag has to run whether the file ends right behind it or with a line break. The
    // reader must not drop a tag because nothing follows it.
    for (const char* text : {"abc<KW>", "abc<KW>\r\n"}) {
        Play play({{"main.txt", text}});
        ASSERT_TRUE(play.Start());
        play.Frame();
        EXPECT_EQ(play.game->GetPageWait(), 1) << text;
        EXPECT_EQ(play.Chars(), "abc");
    }
    // Plain text at the end of a file with no line break must also come out once the page wait
    // before it is lifted.
    Play run({{"main.txt", "<KW>xyz"}});
    ASSERT_TRUE(run.Start());
    run.Frame();
    run.game->EndPageWait();
    run.Frame();
    EXPECT_EQ(run.Chars(), "xyz");
}

TEST(GameMainResults, AScriptThatNeverWaitsStillEndsTheFrame)
{
    // This loop has no command that stops reading, so the frame can only end through a limit in
    // the interpreter. The count above 1000 keeps that limit from being too tight for real
    // scripts, and the growth in the second frame shows that the loop goes on instead of being
    // abandoned.
    Play play({{"main.txt", "[l]<Inc n><Jump l>"}});
    ASSERT_TRUE(play.Start());
    play.Frame();
    EXPECT_GT(play.Value("n"), 1000);
    const int after = play.Value("n");
    play.Frame();
    EXPECT_GT(play.Value("n"), after);
}

TEST(GameMainRequest, DecideShowsAllThenEndsThePageWait)
{
    Play play({{"main.txt", "abcdefgh<KW>next<KW>\r\n"}});
    // Rate 0 reveals slowly enough that the eight characters are not all started after one frame.
    // The ASSERT_LT below guards this, since without a reveal in progress the first decide would
    // end the page at once.
    play.game->GetSettings()[SettingsBlock::kTextRate] = 0;
    ASSERT_TRUE(play.Start());
    play.Frame();
    ASSERT_LT(play.Text().nextReveal, play.Text().count);
    // The first decide is used up by completing the text: the request falls back to none and the
    // page wait stays. The second one ends the page wait, and the following text is read only in
    // the frame after that. The window is not cleared in between, so "next" is appended.
    EXPECT_EQ(play.game->Decide(0), 1);
    play.Frame();
    EXPECT_EQ(play.Text().nextReveal, play.Text().count);
    EXPECT_EQ(play.game->GetPageWait(), 1);
    EXPECT_EQ(play.game->GetRequest(), CGameMain::kRequestNone);
    play.game->Decide(0);
    play.Frame();
    EXPECT_EQ(play.game->GetPageWait(), 0);
    play.Frame();
    EXPECT_EQ(play.Chars(), "abcdefghnext");
}

TEST(GameMainRequest, RequestsWaitThroughATimedWait)
{
    Play play({{"main.txt", "<TW 100>A<KW>\r\n"}});
    ASSERT_TRUE(play.Start());
    play.Frame();
    // The press is kept as a click request while the timed wait runs. It turns to seen only after
    // the wait has passed, here in the frame at 132 ms.
    play.Send(WM_LBUTTONDOWN);
    EXPECT_EQ(play.game->GetRequest(), CGameMain::kRequestClick);
    play.Frame();
    EXPECT_EQ(play.game->GetRequest(), CGameMain::kRequestClick);
    play.Frame(3);
    EXPECT_EQ(play.game->GetRequest(), CGameMain::kRequestSeen);

    // A decide made during the wait is dropped by the mapping once the
    // wait is over: it does not end the page that follows.
    Play decide({{"main.txt", "<TW 100>A<KW>B<KW>\r\n"}});
    // At rate 10 the text is out at once, so a decide that survived the wait would have no reveal
    // left to complete and would end the page, letting B appear.
    decide.game->GetSettings()[SettingsBlock::kTextRate] = 10;
    ASSERT_TRUE(decide.Start());
    decide.Frame();
    decide.game->Decide(0);
    decide.Frame(4);
    EXPECT_EQ(decide.game->GetRequest(), CGameMain::kRequestNone);
    EXPECT_EQ(decide.Chars(), "A");
    EXPECT_EQ(decide.game->GetPageWait(), 1);
}

TEST(GameMainRequest, DialogRefusesInput)
{
    Play play({{"main.txt", "A<KW>\r\n"}});
    ASSERT_TRUE(play.Start());
    play.Frame();
    // Clicks, decides and arrow keys are all refused while the dialog is open. The left key is
    // sent then and the up key after closing, so the 3 can only come from the second press.
    play.dialogOpen = 1;
    play.Send(WM_LBUTTONDOWN);
    EXPECT_EQ(play.game->GetRequest(), CGameMain::kRequestNone);
    EXPECT_EQ(play.game->Decide(0), 0);
    play.Send(WM_KEYDOWN, VK_LEFT);
    EXPECT_EQ(play.game->GetArrowKey(), 0);
    play.dialogOpen = 0;
    play.Send(WM_KEYDOWN, VK_UP);
    EXPECT_EQ(play.game->GetArrowKey(), 3);
    play.Send(WM_KEYDOWN, VK_F7);
    EXPECT_EQ(play.closeRequests, 1);
}

// A setting word and the delay it stands for. The three cases lie on 5500 - 500 x word: 0 gives
// 5500 ms, 8 gives 1500 and 10 gives 500.
struct AutoCase {
    int delayWord;
    std::uint32_t delayMs;
};

class GameMainAuto : public ::testing::TestWithParam<AutoCase> {};

TEST_P(GameMainAuto, PageEndsOnlyAfterTheDelayIsExceeded)
{
    // The second start lies 256 ms before the 32-bit clock wraps. With a delay of 500 ms the limit
    // falls at 244, so the elapsed time must be an unsigned difference; comparing the times
    // directly would go wrong.
    for (const std::uint32_t start : {1000u, 0xFFFFFF00u}) {
        Play play({{"main.txt", "A<KW>B<KW>\r\n"}});
        play.clock.Set(start);
        auto& s = play.game->GetSettings();
        s[SettingsBlock::kTextRate] = 10;
        s[SettingsBlock::kAutoDelay] = GetParam().delayWord;
        ASSERT_TRUE(play.Start());
        play.game->GetSystemBar().groupVisible = 1;
        ASSERT_EQ(play.game->SetAutoMode(1), 1);
        play.Frame();
        // Every character was started in the first frame, at the start time.
        EXPECT_EQ(static_cast<std::uint32_t>(s[SettingsBlock::kLastAdvance]), start);
        // Exactly at the delay the page still stands, as the comparison is strict.
        play.clock.Set(start + GetParam().delayMs);
        play.Frame();
        EXPECT_EQ(play.Chars(), "A");
        // One millisecond later the page would end, but a playing voice holds it for as long as it
        // lasts.
        play.voicePlaying = 1;
        play.clock.Set(start + GetParam().delayMs + 1);
        play.Frame();
        EXPECT_EQ(play.Chars(), "A");
        play.voicePlaying = 0;
        // Frame moves the clock on after it has run, so the same instant is set again. The voice
        // is then the only difference from the frame before. Auto ends the page and reads B within
        // a single frame.
        play.clock.Set(start + GetParam().delayMs + 1);
        play.Frame();
        EXPECT_EQ(play.Chars(), "AB");
    }
}

INSTANTIATE_TEST_SUITE_P(Delays, GameMainAuto,
                         ::testing::Values(AutoCase{0, 5500}, AutoCase{8, 1500}, AutoCase{10, 500}));

TEST(GameMainAutoEmpty, EmptyWindowEndsThePageOnceTheDelayPassed)
{
    // The first page has no characters, so no reveal can mark when it was complete. The delay must
    // count all the same: 495 ms after the first frame is under 500, and the two frames after
    // that, at 528 and 561 ms, are past it.
    Play play({{"main.txt", "<KW><Mov a,1><KW>\r\n"}});
    play.game->GetSettings()[SettingsBlock::kAutoDelay] = 10;
    ASSERT_TRUE(play.Start());
    play.game->GetSystemBar().groupVisible = 1;
    play.Frame();
    ASSERT_EQ(play.game->SetAutoMode(1), 1);
    play.Frame(15); // 495 ms
    EXPECT_EQ(play.Value("a"), 0);
    play.Frame(2);
    EXPECT_EQ(play.Value("a"), 1);
}

TEST(GameMainSkip, RefusedUnlessEveryConditionHolds)
{
    // Each value breaks one condition and leaves the others good, so a refusal can be traced to
    // that condition alone. With kNone everything holds and skip must start, lighting the lamp
    // with it.
    enum Fault { kNone, kNotListed, kGroupHidden, kUnread, kChoice, kMask };
    for (int fault = kNone; fault <= kMask; ++fault) {
        Play play({{"main.txt", "A<KW>\r\n"}});
        ASSERT_TRUE(play.Start());
        play.Frame();
        play.game->GetSystemBar().groupVisible = fault != kGroupHidden;
        // The page shown has not been read before, so skipping may start on it only when unread
        // text is allowed.
        play.game->GetSettings()[SettingsBlock::kSkipUnread] = fault != kUnread;
        play.game->SetChoiceOpen(fault == kChoice);
        play.game->SetMaskChoiceOpen(fault == kMask);
        // Suspend and the purge of killed tasks together take the interpreter off the host's list.
        // Skip must then be refused although every other flag is good.
        if (fault == kNotListed)
            play.game->Suspend(1), play.host.tasks.RemoveKilled();
        EXPECT_EQ(play.game->SetSkipMode(1), fault == kNone ? 1 : 0) << fault;
        EXPECT_EQ(play.game->IsSkipMode(), fault == kNone ? 1 : 0) << fault;
        EXPECT_EQ(play.game->GetSystemBar().skipLamp, fault == kNone ? 1 : 0) << fault;
    }
}

TEST(GameMainSkip, UnreadPageStopsSkippingUnlessSkipUnreadIsOn)
{
    for (const int unread : {0, 1}) {
        Play play({{"main.txt", "[top]A<KW>B<KW>C<KW>D<KW>\r\n"}});
        ASSERT_TRUE(play.Start());
        play.game->GetSystemBar().groupVisible = 1;
        // The first two pages are read once.
        for (int i = 0; i < 2; ++i) {
            play.Frame();
            play.game->EndPageWait();
        }
        // The window is emptied so that Chars() counts from the second pass, and the page wait is
        // cleared so that reading can start at the label.
        play.game->ClearWindow();
        ASSERT_TRUE(play.game->JumpLabel("top"));
        play.game->SetPageWait(0);
        play.game->GetSettings()[SettingsBlock::kSkipUnread] = unread;
        // This succeeds even with unread text not allowed, because the page at the label was read
        // in the loop above.
        ASSERT_EQ(play.game->SetSkipMode(1), 1);
        // Read pages pass in a frame each; the unread third page stops
        // skipping unless unread text is skipped too.
        play.Frame(3);
        EXPECT_EQ(play.Chars(), "ABC");
        EXPECT_EQ(play.game->IsSkipMode(), unread);
        // The fourth frame tells the two cases apart: D is reached only if skipping is still on.
        play.Frame();
        EXPECT_EQ(play.Chars(), unread ? "ABCD" : "ABC");
    }
}

TEST(GameMainSkip, SkipEndsTimedWaitsAndPagesAtOnceAndStopsAtTheUnreadPage)
{
    // The 5000 ms wait is cut short in the next frame, and each page after it takes one frame.
    Play play({{"main.txt", "A<TW 5000>B<KW>C<KW>\r\n"}});
    play.game->GetSettings()[SettingsBlock::kSkipUnread] = 1;
    ASSERT_TRUE(play.Start());
    play.game->GetSystemBar().groupVisible = 1;
    play.Frame();
    ASSERT_EQ(play.game->SetSkipMode(1), 1);
    play.Frame();
    EXPECT_EQ(play.Chars(), "AB");
    play.Frame();
    EXPECT_EQ(play.Chars(), "ABC");

    Play stop({{"main.txt", "A<KW>B<kw>C<KW >D<KW>\r\n"}});
    ASSERT_TRUE(stop.Start());
    stop.game->GetSystemBar().groupVisible = 1;
    // Skip could not start on the unread first page without this. It is switched off again once
    // skipping runs, so the check is met at the next page.
    stop.game->GetSettings()[SettingsBlock::kSkipUnread] = 1;
    stop.Frame();
    ASSERT_EQ(stop.game->SetSkipMode(1), 1);
    stop.game->GetSettings()[SettingsBlock::kSkipUnread] = 0;
    stop.Frame();
    // "<kw>" is a page like "<KW>": unread, so skipping stops there.
    EXPECT_EQ(stop.Chars(), "AB");
    EXPECT_EQ(stop.game->IsSkipMode(), 0);
    EXPECT_EQ(stop.readState.PageCounter(), 2);
    stop.game->EndPageWait();
    stop.Frame();
    // "<KW >" waits but neither checks nor marks the page.
    EXPECT_EQ(stop.Chars(), "ABC");
    EXPECT_EQ(stop.readState.PageCounter(), 2);
}

TEST(GameMainInput, RightClickActions)
{
    Play play({{"main.txt", "A<KW>\r\n"}});
    ASSERT_TRUE(play.Start());
    play.game->GetSystemBar().groupVisible = 1;
    // The page is unread, so the skip action tested further down would be refused without this.
    play.game->GetSettings()[SettingsBlock::kSkipUnread] = 1;
    play.Frame();
    // 0: the windows hide and show again.
    EXPECT_EQ(play.Send(WM_RBUTTONUP), 1);
    EXPECT_EQ(play.game->IsWindowsHidden(), 1);
    EXPECT_EQ(play.game->GetSystemBar().groupVisible, 0);
    play.Send(WM_RBUTTONUP);
    EXPECT_EQ(play.game->IsWindowsHidden(), 0);
    // Hidden again, group 0 comes back only with the system icon on.
    EXPECT_EQ(play.game->GetSystemBar().groupVisible, 0);
    // Skip also needs group 0 visible, and hiding the windows has just cleared it.
    play.game->GetSystemBar().groupVisible = 1;
    // 2: skip toggles both ways.
    play.game->GetSettings()[SettingsBlock::kRightClick] = 2;
    play.Send(WM_RBUTTONUP);
    EXPECT_EQ(play.game->IsSkipMode(), 1);
    play.Send(WM_RBUTTONUP);
    EXPECT_EQ(play.game->IsSkipMode(), 0);
    // A dialog blocks the action but not the switching off.
    play.game->SetAutoMode(1);
    // The right-click setting is still 2. The click ends auto mode even so, but the dialog keeps
    // it from starting skip.
    play.dialogOpen = 1;
    play.Send(WM_RBUTTONUP);
    EXPECT_EQ(play.game->IsAutoMode(), 0);
    EXPECT_EQ(play.game->IsSkipMode(), 0);
}

TEST(GameMainInput, DecideWithHiddenWindowsShowsThem)
{
    Play play({{"main.txt", "A<KW>\r\n"}});
    ASSERT_TRUE(play.Start());
    play.Frame();
    play.game->HideWindow();
    // With the windows hidden, a decide is spent on showing them: it returns 0 and leaves no
    // request. Only the next one counts as a click.
    EXPECT_EQ(play.game->Decide(0), 0);
    EXPECT_EQ(play.game->IsWindowsHidden(), 0);
    EXPECT_EQ(play.game->GetRequest(), CGameMain::kRequestNone);
    EXPECT_EQ(play.game->Decide(1), 1);
    EXPECT_EQ(play.game->GetRequest(), CGameMain::kRequestClick);
}

TEST(GameMainInput, MessageDisplayPassesClicksWhileTheInterpreterIsOut)
{
    Play play({{"main.txt", "A<KW>\r\n"}});
    ASSERT_TRUE(play.Start());
    play.game->GetSystemBar().groupVisible = 1;
    play.Frame();
    play.game->SetAutoMode(1);
    // The interpreter leaves the task list while auto is still on. The press must still leave its
    // request and end auto mode.
    play.game->Suspend(1);
    play.host.tasks.RemoveKilled();
    // The interpreter's listener is gone; the display's passes the press on.
    EXPECT_EQ(play.Send(WM_LBUTTONDOWN), 0);
    EXPECT_EQ(play.game->GetRequest(), CGameMain::kRequestClick);
    EXPECT_EQ(play.game->IsAutoMode(), 0);
}

struct ArithmeticCase {
    const char* script;
    const char* variable;
    int expected;
};

class GameMainArithmetic : public ::testing::TestWithParam<ArithmeticCase> {};

TEST_P(GameMainArithmetic, Commands)
{
    // The fixed seed makes the Rnd rows repeatable. Rnd gives the low bound plus the next number
    // modulo (high - low): 41 % 10 is 1, and the second draw gives 100 + 18467 % 100 = 167.
    // Reversed bounds work out as 10 + 41 % -10 = 11. Equal bounds, whose span is zero, give the
    // bound itself.
    StdSrand(1);
    Play play({{"main.txt", std::string(GetParam().script) + "<KW>\r\n"}});
    ASSERT_TRUE(play.Start());
    play.Frame();
    EXPECT_EQ(play.Value(GetParam().variable), GetParam().expected) << GetParam().script;
}

// Mov takes a variable as its operand but Mul does not: 3 times b gives 0 although b is 4.
// Division truncates toward zero, so -7 gives -3 and remainder -1. A zero divisor leaves the value
// at 9. Overflow wraps in 32 bits: 65536 x 65536 gives 0, and the smallest number divided by -1
// stays as it is. The variable "small" is held within 0 to 10.
INSTANTIATE_TEST_SUITE_P(
    Table, GameMainArithmetic,
    ::testing::Values(ArithmeticCase{"<Mov a,5><Add a,b><Add a,3>", "a", 8},
                      ArithmeticCase{"<Mov b,4><Mov a,b><Sub a,1>", "a", 3},
                      ArithmeticCase{"<Mov a,3><Mov b,4><Mul a,b>", "a", 0},
                      ArithmeticCase{"<Mov a,3><Mul a,-4>", "a", -12},
                      ArithmeticCase{"<Mov a,-7><Div a,2>", "a", -3}, ArithmeticCase{"<Mov a,-7><Mod a,2>", "a", -1},
                      ArithmeticCase{"<Mov a,9><Div a,0><Mod a,c>", "a", 9},
                      ArithmeticCase{"<Mov n,-2147483648><Div n,-1>", "n", INT_MIN},
                      ArithmeticCase{"<Mov n,-2147483648><Mod n,-1>", "n", 0},
                      ArithmeticCase{"<Mov n,2147483647><Inc n>", "n", INT_MIN},
                      ArithmeticCase{"<Mov n,65536><Mul n,65536>", "n", 0},
                      ArithmeticCase{"<Mov small,50>", "small", 10}, ArithmeticCase{"<Mov small,-5>", "small", 0},
                      ArithmeticCase{"<Inc a><Inc a><Dec a>", "a", 1},
                      // The first numbers of the generator seeded with 1 are 41, 18467.
                      ArithmeticCase{"<Rnd a,0,10>", "a", 1}, ArithmeticCase{"<Rnd a,5,5>", "a", 5},
                      ArithmeticCase{"<Rnd a,0,10><Rnd a,100,200>", "a", 167},
                      ArithmeticCase{"<Rnd a,10,0>", "a", 11}));

TEST(GameMainStrings, MovAndAddOnStringVariables)
{
    // A number becomes its digits when moved into a string, a known variable contributes its
    // value, and a word that names no variable is taken literally, spaces included.
    Play play({{"main.txt", "<Mov a,42><Mov s,a><Add s,t><Add s,xyz><Mov DATE,unknown name><KW>\r\n"}});
    ASSERT_TRUE(play.Start());
    play.Frame();
    EXPECT_EQ(play.String("s"), "42abcxyz");
    EXPECT_EQ(play.String("DATE"), "unknown name");

    // 200 and 200 characters would make 400. The result is cut to 255 and the cut is reported
    // once.
    std::string longer = "<Mov s,";
    longer += std::string(200, 'x') + "><Add s," + std::string(200, 'y') + "><KW>\r\n";
    Play cut({{"main.txt", longer}});
    ASSERT_TRUE(cut.Start());
    cut.Frame();
    EXPECT_EQ(cut.String("s").size(), 255u);
    EXPECT_EQ(cut.errors.size(), 1u);
}

TEST(GameMainFlow, IfJumpsInTheSameFrameAndToAnotherFile)
{
    // The first condition needs both parts and the second only one: a==2 fails there, but b==0
    // holds as b was never set. Both jumps pass over a KW that would otherwise have ended the
    // frame.
    Play play({{"main.txt", "<Mov a,1><If yes,a==1,&,b==0>no<KW>[yes]yes<If sub.txt,s1,a==2,|,b==0>x<KW>\r\n"},
               {"sub.txt", "[s1]sub<KW>\r\n"}});
    ASSERT_TRUE(play.Start());
    play.Frame();
    EXPECT_EQ(play.Chars(), "yessub");
    EXPECT_STREQ(play.game->GetScriptState().scriptName, "sub.txt");
}

TEST(GameMainFlow, CallsAndReturnsAcrossThreeFiles)
{
    // The calls nest two deep and unwind in order: T in the innermost file, then S, then M, with
    // the text before each label passed over. File names match regardless of case, and the plain
    // Jump to t2 leaves the return stack alone, so depth ends at 0.
    Play play({{"main.txt", "<JumpR sub.txt,s1>M<KW>\r\n"},
               {"sub.txt", "x[s1]<JumpR SUB2.TXT,t1>S<Return>"},
               {"sub2.txt", "y[t1]<Mov a,5><Jump t2>z[t2]T<Return>"}});
    ASSERT_TRUE(play.Start());
    play.Frame();
    EXPECT_EQ(play.Chars(), "TSM");
    EXPECT_EQ(play.Value("a"), 5);
    EXPECT_STREQ(play.game->GetScriptState().scriptName, "main.txt");
    EXPECT_EQ(play.game->GetScriptState().returns.depth, 0);
}

TEST(GameMainFlow, FailedJumpsChangeNothing)
{
    // A call to a missing label must not push a return position, and a jump to a missing label in
    // another file must not switch the script. Return on an empty stack is passed over. Of these
    // commands that do nothing, only one reports an error.
    Play play({{"main.txt", "<JumpR nowhere>A<Jump sub.txt,missing>B<Return><JumpClear><Return>C<KW>\r\n"},
               {"sub.txt", "[s1]sub<KW>\r\n"}});
    ASSERT_TRUE(play.Start());
    play.Frame();
    EXPECT_EQ(play.Chars(), "ABC");
    EXPECT_STREQ(play.game->GetScriptState().scriptName, "main.txt");
    EXPECT_EQ(play.game->GetScriptState().returns.depth, 0);
    EXPECT_EQ(play.errors.size(), 1u);
}

TEST(GameMainFlow, TheHundredAndFirstCallIsRefused)
{
    // Each round increments a before calling itself. A hundred calls fill the stack; the next is
    // refused after a has reached 101, and reading goes on behind the tag to "end".
    Play play({{"main.txt", "[l]<Inc a><JumpR l>end<KW>\r\n"}});
    ASSERT_TRUE(play.Start());
    play.Frame();
    EXPECT_EQ(play.game->GetScriptState().returns.depth, 100);
    EXPECT_EQ(play.Value("a"), 101);
    EXPECT_EQ(play.Chars(), "end");
    EXPECT_EQ(play.errors.size(), 1u);
}

TEST(GameMainFlow, ReturnSetsTheCallersPageCounter)
{
    Play play({{"main.txt", "P<KW>\r\n<JumpR sub.txt,s1>Q<KW>\r\n"}, {"sub.txt", "[s1]A<KW>B<KW><Return>"}});
    ASSERT_TRUE(play.Start());
    // The three rounds pass the pages P, A and B; the frame after them returns and reads Q. The
    // counter then holds P and Q, while the two pages of sub.txt do not carry over into main.txt.
    for (int i = 0; i < 3; ++i) {
        play.Frame();
        play.game->EndPageWait();
    }
    play.Frame();
    EXPECT_STREQ(play.game->GetScriptState().scriptName, "main.txt");
    // Back in main.txt behind its first page.
    EXPECT_EQ(play.readState.PageCounter(), 2);
}

TEST(GameMainFlow, SceneSetAndSystemIcon)
{
    // The title is not plain ASCII and must come back unchanged from the tag.
    Play play({{"main.txt", "<SceneSet 第一話><SystemIcon ON>A<KW>\r\n"}});
    ASSERT_TRUE(play.Start());
    play.Frame();
    EXPECT_STREQ(play.game->GetSceneTitle(), "第一話");
    EXPECT_EQ(play.game->GetSystemIcon(), 1);
    EXPECT_EQ(play.game->GetSystemBar().groupVisible, 1);
    // SystemIcon stops reading for the frame.
    EXPECT_EQ(play.Chars(), "");
    play.Frame();
    EXPECT_EQ(play.Chars(), "A");
}

TEST(GameMainFlow, AutoSaveWritesOnlyInNormalPlay)
{
    // The number is stored in g_auto_id in both modes, but the save callback runs only in mode 0,
    // with the number 3 as part of the file name.
    for (const int mode : {0, 2}) {
        Play play({{"main.txt", "<AutoSave 3>A<KW>\r\n"}});
        std::vector<std::string> saved;
        play.game->GetLinks().saveGame = [&](std::string_view f) {
            saved.emplace_back(f);
            return 1;
        };
        play.game->SetGameMode(mode);
        ASSERT_TRUE(play.Start());
        play.Frame();
        EXPECT_EQ(play.Value("g_auto_id"), 3);
        EXPECT_EQ(saved, mode == 0 ? std::vector<std::string>{"flow_save3.sav"} : std::vector<std::string>{});
    }
}

} // namespace
