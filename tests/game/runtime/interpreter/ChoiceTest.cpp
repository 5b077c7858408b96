// The choices played frame by frame: rows with gaps, hover by keys and
// mouse, the decided blink and what it leaves in the backlog and the
// read-state, timed choices and their countdown, mask choices by colour,
// and hit pictures that cannot be read.
#include "PlayFixture.h"

#include "engine/util/CLogFile.h"
#include "engine/util/CMouse.h"
#include "tools/picture/BmpWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>

namespace {

using play_test::Play;

// Rows are drawn 60 apart from y 104, so at 104, 164 and 224; adding 30 to a row's top samples its
// middle.
constexpr int kRowHeight = 60;

// The defaulted comparison lets EXPECT_EQ take whole colours, and the stream operator below makes
// a failure print them as numbers.
struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Rgb& c) { return os << c.r << "," << c.g << "," << c.b; }

constexpr Rgb kNormal{0, 0, 200};
constexpr Rgb kLit{200, 0, 0};

// Reads one pixel of a surface with four bytes per pixel stored blue, green, red, hence the
// reversed indices. Rows are stepped by the pitch, which may be wider than the picture. The colour
// is copied out before Unlock(), and x and y are not checked, so the caller must stay inside the
// surface.
Rgb PixelAt(CDirectDrawSurface& s, int x, int y)
{
    std::uint8_t* p = s.Lock();
    const std::uint8_t* px = p + y * s.GetPitch() + x * 4;
    const Rgb c{px[2], px[1], px[0]};
    s.Unlock();
    return c;
}

// Turns any surface into a w by h picture of one colour. The old contents are released first so
// the surface can be created again at the new size, and alpha is filled separately because
// FillRect() takes just the three colour parts.
void Solid(CDirectDrawSurface& s, int w, int h, Rgb c, int alpha = 255)
{
    s.Release();
    s.Create(w, h, CDirectDrawSurface::kCapsSystemMemory, 8888);
    s.FillRect(0, 0, w, h, c.r, c.g, c.b);
    s.GetAlphaPlane().Fill(static_cast<std::uint8_t>(alpha));
}

// Feeds the position in twice: through a CMouse, and as a window message to the game. The CMouse
// can be a short-lived local because the position belongs to the class, as the static ResetPos()
// in ChoicePlay shows. The hover follows in the next Frame(), not here.
void MoveMouse(Play& play, int x, int y)
{
    CMouse mouse;
    const LPARAM at = MAKELPARAM(x, y);
    mouse.OnMessage(nullptr, WM_MOUSEMOVE, 0, at);
    play.Send(WM_MOUSEMOVE, 0, at);
}

// Row pictures of 800x60 in two colours, hover pictures in a colour of
// their own, and hit pictures from BMP bytes the test keeps by name.
struct ChoicePlay : Play {
    // Starts from a reset mouse position, so one left by an earlier test cannot hover a row, then
    // replaces the game's picture loaders. The lambdas keep this pointer, so the object must stay
    // where it was built for as long as the game may load.
    explicit ChoicePlay(std::initializer_list<play_test::Scripts::value_type> scripts) : Play(scripts)
    {
        CMouse::ResetPos();
        GameMainLinks& links = game->GetLinks();
        // Returns 1 for a known name and 0 for any other, which the game sees as a picture that
        // cannot be read.
        links.loadPicture = [this](std::string_view name, CDirectDrawSurface& s) {
            if (name == "選択肢.bmp")
                Solid(s, 800, kRowHeight, kNormal);
            else if (name == "選択肢_ON.bmp")
                Solid(s, 800, kRowHeight, kLit);
            else if (name.substr(0, 5) == "hover")
                Solid(s, 100, 100, {0, 250, 0});
            else
                return 0;
            return 1;
        };
        // Looks the name up at load time, so a test can add or clear files after construction and
        // the next load sees the change.
        links.loadDib = [this](std::string_view name, CDIB& dib) {
            const auto found = files.find(std::string(name));
            if (found == files.end())
                return 0;
            // LoadBmp() reports success as 0 while the link reports it as 1, so the result is
            // turned round.
            return dib.LoadBmp(found->second.data(), 0, found->second.size()) == 0 ? 1 : 0;
        };
    }
    std::map<std::string, std::vector<std::uint8_t>> files;
};

// Each way out leaves its own number in a: 1 for left, 2 for right, and 9 if reading ran on past
// the menu into the Jump.
const char kTwoWay[] = "Which?<SltAdd 0,left,Left><SltAdd 1,right,Right><SltRun>\r\n"
                       "<Jump none>\r\n"
                       "[left]<Mov a,1>L<KW>\r\n"
                       "[right]<Mov a,2>R<KW>\r\n"
                       "[none]<Mov a,9>N<KW>\r\n";

TEST(ChoiceRows, RowsStandForTheValidSlotsInOrder)
{
    // Slot 4 is reported (only three rows exist) and shows as row 2.
    ChoicePlay play({{"main.txt", "<SltAdd 2,c,C><SltAdd 0,a,A><SltAdd 4,e,E><SltRun>\r\n[a]<Mov a,1>A<KW>\r\n"
                                  "[c]<Mov a,3>C<KW>\r\n[e]<Mov a,5>E<KW>\r\n"}});
    ASSERT_TRUE(play.Start());
    // The first frame runs the script up to SltRun, so the menu is open and drawn when it returns.
    play.Frame();
    ASSERT_EQ(play.game->IsChoiceOpen(), 1);
    EXPECT_EQ(play.game->RowCount(), 3);
    EXPECT_EQ(play.game->RowSlot(0), 0);
    EXPECT_EQ(play.game->RowSlot(1), 2);
    EXPECT_EQ(play.game->RowSlot(2), 4);
    // A row past the last one has no slot and gives -1.
    EXPECT_EQ(play.game->RowSlot(3), -1);
    ASSERT_EQ(play.errors.size(), 1u);
    EXPECT_NE(play.errors[0].find("SltAdd"), std::string::npos);
    // The row of slot 2 is drawn second.
    EXPECT_EQ(PixelAt(play.target, 10, 164 + 30), kNormal);
    EXPECT_EQ(PixelAt(play.target, 10, 224 + 30), kNormal);
    // The third row ends at 224 + 60 = 284, so y 289 is already background.
    EXPECT_EQ(PixelAt(play.target, 10, 224 + kRowHeight + 5), (Rgb{0, 0, 0}));

    // Only slot 2 valid: its one row jumps to slot 2's target.
    ChoicePlay gap({{"main.txt", "<SltAdd 2,c,C><SltRun>\r\n[c]<Mov a,3>C<KW>\r\n"}});
    ASSERT_TRUE(gap.Start());
    gap.Frame();
    EXPECT_EQ(gap.game->RowCount(), 1);
    // Row 0 is hit from 104 to 164, so y 110 hovers it although its choice sits in slot 2.
    MoveMouse(gap, 400, 110);
    gap.Frame();
    EXPECT_EQ(gap.game->GetChoiceState().menu.hoveredRow, 0);
    gap.game->Decide(0);
    // Forty frames of about 33 ms are some 1.3 s, enough for the blink of four 200 ms steps and
    // for the script at the target to run.
    gap.Frame(40);
    EXPECT_EQ(gap.Value("a"), 3);
}

TEST(ChoiceRows, SlotsOutsideTheTableAreRefused)
{
    ChoicePlay play({{"main.txt", "<SltAdd 5,a,A><SltAdd -1,a,A><SltDel 7><SltMaskAdd 10,a,1,2,3>"
                                  "<SltMaskOverSet -1,hover.bmp><SltMaskDel 99><SltRun><Mov a,1>\r\n"}});
    ASSERT_TRUE(play.Start());
    play.Frame();
    // One error for each of the six refused commands. Text slot 5 is the first past the end, since
    // slot 4 was accepted in the test above.
    EXPECT_EQ(play.errors.size(), 6u);
    // No valid slot: SltRun does nothing and reading goes on.
    EXPECT_EQ(play.game->IsChoiceOpen(), 0);
    EXPECT_EQ(play.Value("a"), 1);
}

// hoveredRow counts rows, not slots: slots 0, 2 and 3 are rows 0, 1 and 2. From -1, no row
// hovered, down enters at the first row and up at the last.
TEST(ChoiceHover, KeysMoveAmongTheRowsWithWrapAround)
{
    struct Case {
        int start;
        UINT key;
        int expected;
    };
    const Case cases[] = {
        {-1, VK_UP, 2}, {-1, VK_DOWN, 0}, {0, VK_UP, 2}, {2, VK_DOWN, 0}, {1, VK_UP, 0}, {1, VK_DOWN, 2},
    };
    for (const Case& c : cases) {
        // Slots 0, 2 and 3 (a gap): three rows.
        ChoicePlay play({{"main.txt", "<SltAdd 0,a,A><SltAdd 2,b,B><SltAdd 3,c,C><SltRun>\r\n"}});
        ASSERT_TRUE(play.Start());
        play.Frame();
        // Set directly so that each case starts from a known row without moving the mouse.
        play.game->GetChoiceState().menu.hoveredRow = c.start;
        play.Send(WM_KEYDOWN, c.key);
        play.Frame();
        EXPECT_EQ(play.game->GetChoiceState().menu.hoveredRow, c.expected) << c.start << " " << c.key;
        // The key is used up by the frame that moves the hover; left pending, it would move again
        // in the next one.
        EXPECT_EQ(play.game->GetArrowKey(), 0);
    }
    // While the windows are hidden the keys wait.
    ChoicePlay hidden({{"main.txt", kTwoWay}});
    ASSERT_TRUE(hidden.Start());
    hidden.Frame();
    hidden.game->SetWindowsHidden(1);
    hidden.Send(WM_KEYDOWN, VK_DOWN);
    hidden.Frame();
    EXPECT_EQ(hidden.game->GetChoiceState().menu.hoveredRow, -1);
    // The key is kept, not dropped: 4 is what VK_DOWN leaves pending while no frame takes it.
    EXPECT_EQ(hidden.game->GetArrowKey(), 4);
}

TEST(ChoiceHover, TheMouseHitsTheRowRectangles)
{
    // Rows hit at 104, 168 and 232, 60 high, edges included.
    const std::pair<int, int> cases[] = {{103, -1}, {104, 0}, {164, 0}, {166, -1}, {168, 1},
                                         {228, 1},  {229, -1}, {232, 2}, {292, 2}, {293, -1}};
    ChoicePlay play({{"main.txt", "<SltAdd 0,a,A><SltAdd 1,b,B><SltAdd 2,c,C><SltRun>\r\n"}});
    ASSERT_TRUE(play.Start());
    play.Frame();
    // The gaps are narrow: row 0 ends at 164 and row 1 begins at 168, so 166 hits neither. Going
    // down one menu also shows that a hover is taken back when the mouse leaves a row.
    for (const auto& [y, row] : cases) {
        MoveMouse(play, 400, y);
        play.Frame();
        EXPECT_EQ(play.game->GetChoiceState().menu.hoveredRow, row) << y;
    }
    // The hovered row is drawn lit.
    MoveMouse(play, 400, 170);
    play.Frame();
    // y 170 is inside the hit range of row 1, 168 to 228, so the picture drawn from 164 is lit and
    // the one above it stays normal.
    EXPECT_EQ(PixelAt(play.target, 10, 104 + 30), kNormal);
    EXPECT_EQ(PixelAt(play.target, 10, 164 + 30), kLit);
    // Only rows that exist are hit.
    ChoicePlay two({{"main.txt", kTwoWay}});
    ASSERT_TRUE(two.Start());
    two.Frame();
    // y 240 would be row 2, 232 to 292, but this menu has just two rows.
    MoveMouse(two, 400, 240);
    two.Frame();
    EXPECT_EQ(two.game->GetChoiceState().menu.hoveredRow, -1);
    // A decide without a hovered row does nothing.
    two.game->Decide(0);
    two.Frame();
    EXPECT_EQ(two.game->IsChoiceOpen(), 1);
}

TEST(ChoiceDecided, BlinksFourStepsThenJumpsAndFillsTheBacklog)
{
    ChoicePlay play({{"main.txt", kTwoWay}});
    ASSERT_TRUE(play.Start());
    play.Frame();
    ASSERT_EQ(play.game->IsChoiceOpen(), 1);
    // Marker 1 ties the second choice to its piece of the choice window's text; its name is
    // checked again in the backlog copy below.
    EXPECT_EQ(play.game->GetChoiceWindow().text.markers[1].used, 1);
    MoveMouse(play, 400, 170);
    play.Frame();
    // Releasing the key merely records a request; the next Frame() carries it out, closes the menu
    // and starts the blink.
    play.Send(WM_KEYUP, VK_RETURN);
    EXPECT_EQ(play.game->GetRequest(), CGameMain::kRequestDecide);
    play.Frame();
    EXPECT_EQ(play.game->IsChoiceOpen(), 0);
    ASSERT_EQ(play.game->IsDecidedChoiceRunning(), 1);
    // Steps every 200 ms: normal, lit, normal, lit, then the jump.
    std::vector<std::pair<int, Rgb>> looks;
    // The limit of 40 frames stops the loop if the blink never ends; four steps of 200 ms need
    // about 25 frames.
    for (int i = 0; i < 40 && play.game->IsDecidedChoiceRunning(); ++i) {
        const int step = play.game->GetChoiceState().decided.step;
        // Keeps the first look of each step, since one step lasts several frames.
        if (looks.empty() || looks.back().first != step)
            looks.emplace_back(step, PixelAt(play.target, 10, 164 + 30));
        EXPECT_EQ(PixelAt(play.target, 10, 104 + 30), kNormal);
        // The target must not run before the blink is over, so a stays 0 all the way through.
        EXPECT_EQ(play.Value("a"), 0);
        play.Frame();
    }
    const std::vector<std::pair<int, Rgb>> expected{{1, kNormal}, {2, kLit}, {3, kNormal}, {4, kLit}};
    EXPECT_EQ(looks, expected);
    EXPECT_EQ(play.game->GetChoiceState().decided.row, -1);
    // One more frame gives the script at the target time to run.
    play.Frame();
    EXPECT_EQ(play.Value("a"), 2);
    // The message window first, then the choice window.
    ASSERT_EQ(play.game->GetBacklogCount(), 2);
    // 'W' begins "Which?" and 'L' begins "Left", which tells the two windows apart.
    EXPECT_EQ(play.game->GetBacklog(0).text.chars[0].bytes[0], 'W');
    EXPECT_EQ(play.game->GetBacklog(1).text.chars[0].bytes[0], 'L');
    EXPECT_STREQ(play.game->GetBacklog(1).text.markers[1].name, "Right");
    // The choice window is emptied once its text is in the backlog, so the next menu starts
    // without old choices.
    EXPECT_EQ(play.game->GetChoiceWindow().text.count, 0);
    // The choice is taken.
    const ReadStateEntry& e = play.readState.Entry(play.readState.FindScript("main.txt"));
    // There is one flag for each of the script's two choices, and just the one for Right is set.
    ASSERT_EQ(e.choiceFlags.size(), 2u);
    EXPECT_EQ(e.choiceFlags[0], 0);
    EXPECT_EQ(e.choiceFlags[1], 1);
}

// The right-hand choice adds 1 to b and jumps back to the top, so the same menu opens a second
// time with one choice already taken.
TEST(ChoiceDecided, AChoiceTakenBeforeShowsInTheTakenColour)
{
    ChoicePlay play({{"main.txt", "[top]Which?<SltAdd 0,left,Left><SltAdd 1,right,Right><SltRun>\r\n"
                                  "[left]<Mov a,1>L<KW>\r\n[right]<Inc b><Jump top>\r\n"}});
    ASSERT_TRUE(play.Start());
    play.Frame();
    play.game->GetChoiceState().menu.hoveredRow = 1;
    play.game->Decide(0);
    play.Frame(40);
    // Back at the same menu: the taken choice is marked by its own number.
    ASSERT_EQ(play.Value("b"), 1);
    ASSERT_EQ(play.game->IsChoiceOpen(), 1);
    const ChoiceState& c = play.game->GetChoiceState();
    EXPECT_EQ(c.menu.records[0].read, 0);
    EXPECT_EQ(c.menu.records[1].read, 1);
    EXPECT_EQ(c.menu.records[1].id, 1);
    const MessageText& window = play.game->GetChoiceWindow().text;
    const MessageMarker& taken = window.markers[1];
    ASSERT_EQ(taken.used, 1);
    // The marker's start is an index into the window's characters, here the first letter of
    // "Right".
    const MessageChar& ch = window.chars[taken.start];
    EXPECT_EQ(ch.bytes[0], 'R');
    // A taken choice is written in (0, 255, 255), while the untaken one before it stays white.
    EXPECT_EQ((Rgb{ch.r, ch.g, ch.b}), (Rgb{0, 255, 255}));
    EXPECT_EQ(ch.size, 24);
    EXPECT_EQ((Rgb{window.chars[0].r, window.chars[0].g, window.chars[0].b}), (Rgb{255, 255, 255}));
    // Its backlog copy keeps the colour.
    play.game->GetChoiceState().menu.hoveredRow = 0;
    play.game->Decide(0);
    play.Frame(40);
    ASSERT_EQ(play.Value("a"), 1);
    // Each round leaves two entries, the message window and then the choice window, so two rounds
    // make 4 and index 3 is the second round's choice window.
    ASSERT_EQ(play.game->GetBacklogCount(), 4);
    const MessageText& copy = play.game->GetBacklog(3).text;
    EXPECT_EQ((Rgb{copy.chars[copy.markers[1].start].r, copy.chars[copy.markers[1].start].g,
                   copy.chars[copy.markers[1].start].b}),
              (Rgb{0, 255, 255}));
}

TEST(ChoiceDecided, AJumpThatFailsIsReported)
{
    // Row 0 names a label that the script lacks, row 1 a script that was never supplied. In both
    // cases the menu closes and reading goes on after SltRun, which sets a to 7.
    for (const int row : {0, 1}) {
        ChoicePlay play({{"main.txt", "<SltAdd 0,nowhere,A><SltAdd 1,other.txt,x,B><SltRun><Mov a,7>\r\n"}});
        ASSERT_TRUE(play.Start());
        play.Frame();
        play.game->GetChoiceState().menu.hoveredRow = row;
        play.game->Decide(0);
        play.Frame(40);
        EXPECT_FALSE(play.errors.empty()) << row;
        EXPECT_EQ(play.game->IsChoiceOpen(), 0);
        EXPECT_EQ(play.Value("a"), 7);
    }
}

// The whole seconds choose the picture, at most 4, and the rest of the second chooses one of its
// 30 ms cells, five to a row. For 4999 that is picture 4 and cell 999 / 30 = 33, so column 3 of
// row 6. For 5000 and 6000 the picture stays at 4 and the rest is 0, so cell 0.
TEST(ChoiceTimed, CountdownCellsFollowTheTimeLeft)
{
    struct Case {
        std::uint32_t remaining;
        int picture, column, row;
    };
    const Case cases[] = {
        {6000, 4, 0, 0}, {5000, 4, 0, 0}, {4999, 4, 3, 6}, {4000, 4, 0, 0},
        {3999, 3, 3, 6}, {1029, 1, 0, 0}, {29, 0, 0, 0},  {30, 0, 1, 0},
    };
    for (const Case& c : cases) {
        const CountdownCell cell = CountdownCellFor(c.remaining);
        EXPECT_EQ(cell.picture, c.picture) << c.remaining;
        EXPECT_EQ(cell.sx, 200 * c.column) << c.remaining;
        EXPECT_EQ(cell.sy, 150 * c.row) << c.remaining;
    }
}

// Countdown sheets of one colour each: picture i is (10 * (i + 1), 0, 0).
void CountdownSheets(Play& play)
{
    // 1000 by 1050 holds five columns and seven rows of 200 by 150 cells, so whichever cell is
    // drawn, its red value tells the picture: 50 for picture 4, down to 10 for picture 0.
    for (int i = 0; i < ChoiceState::kCountdownPictures; ++i)
        Solid(*play.game->GetCountdownSurface(i), 1000, 1050, {10 * (i + 1), 0, 0});
}

// The fallback can be given as a label in the running script or as a script and a label; both
// forms must end at the same place.
TEST(ChoiceTimed, TheFallbackFiresWhenTheTimeRunsOut)
{
    for (const char* run : {"<SltRunCD5 late>", "<SltRunCD5 main.txt,late>"}) {
        ChoicePlay play({{"main.txt", std::string("<SltAdd 0,left,Left><SltAdd 1,right,Right>") + run +
                                          "\r\n[left]<Mov a,1>L<KW>\r\n[right]<Mov a,2>R<KW>\r\n"
                                          "[late]<Mov a,5>T<KW>\r\n"}});
        CountdownSheets(play);
        ASSERT_TRUE(play.Start());
        // Taken before the first frame, so the times below include the frame that opens the menu.
        const std::uint32_t start = play.clock.NowMs();
        play.Frame();
        ASSERT_EQ(play.game->IsTimedChoice(), 1);
        // The first second shows カウントダウン5.bmp, the screen tinted.
        EXPECT_EQ(PixelAt(play.target, 400, 350), (Rgb{50, 0, 0}));
        // This point is clear of the rows and of the countdown picture, so it shows the tint
        // alone: a half-bright grey over black.
        const Rgb tinted = PixelAt(play.target, 10, 500);
        EXPECT_NEAR(tinted.r, 128, 1);
        EXPECT_EQ(tinted.g, tinted.r);
        std::vector<int> shown;
        // The 6000 ms limit ends the loop if the fallback never fires, a second after it is due.
        while (play.game->IsChoiceOpen() && play.clock.NowMs() - start < 6000) {
            const int r = PixelAt(play.target, 400, 350).r;
            if (shown.empty() || shown.back() != r)
                shown.push_back(r);
            play.Frame();
        }
        EXPECT_EQ(shown, (std::vector<int>{50, 40, 30, 20, 10})) << run;
        // Fired in the first frame drawn at or after the deadline.
        EXPECT_GE(play.clock.NowMs() - start, 5000u);
        // Two frames of 33 ms are allowed past the deadline, as it falls between frames.
        EXPECT_LT(play.clock.NowMs() - start, 5000u + 2 * 33);
        EXPECT_EQ(play.game->IsTimedChoice(), 0);
        play.Frame();
        EXPECT_EQ(play.Value("a"), 5) << run;
        EXPECT_EQ(play.game->GetBacklogCount(), 1);
    }
}

TEST(ChoiceTimed, ADecidedRowStopsTheCountdownEvenDuringTheBlink)
{
    // Decided at 1 s, and at 4.9 s, with the blink running past the deadline.
    for (const int decideAtFrame : {30, 148}) {
        ChoicePlay play({{"main.txt", "<SltAdd 0,left,Left><SltAdd 1,right,Right><SltRunCD5 late>\r\n"
                                      "[left]<Mov a,1>L<KW>\r\n[right]<Mov a,2>R<KW>\r\n[late]<Mov a,5>T<KW>\r\n"}});
        ASSERT_TRUE(play.Start());
        // At 33 ms a frame, 30 frames are 990 ms and 148 frames are 4884 ms. The second leaves 116
        // ms before the deadline, far less than the 800 ms of the blink.
        play.Frame(decideAtFrame);
        ASSERT_EQ(play.game->IsChoiceOpen(), 1);
        play.game->GetChoiceState().menu.hoveredRow = 0;
        play.game->Decide(0);
        play.Frame();
        EXPECT_EQ(play.game->IsTimedChoice(), 0);
        // No tint during the blink.
        EXPECT_EQ(PixelAt(play.target, 10, 500), (Rgb{0, 0, 0}));
        // 200 frames are 6.6 s, past the deadline in both cases, so a countdown still running
        // would have left 5 in a.
        play.Frame(200);
        EXPECT_EQ(play.Value("a"), 1) << decideAtFrame;
    }
}

TEST(ChoiceTimed, AFallbackThatCannotBeJumpedToLeavesTheMenu)
{
    ChoicePlay play({{"main.txt", "<SltAdd 0,left,Left><SltRunCD3 nowhere>\r\n[left]<Mov a,1>L<KW>\r\n"}});
    ASSERT_TRUE(play.Start());
    // 100 frames are about 3.3 s, so several frames are drawn after the 3 s deadline.
    play.Frame(100);
    EXPECT_EQ(play.game->IsChoiceOpen(), 1);
    EXPECT_EQ(play.game->IsTimedChoice(), 0);
    // A single error shows that the fallback is not tried again in each later frame: the menu has
    // become an untimed one.
    EXPECT_EQ(play.errors.size(), 1u);
}

// A hit picture of three flat colour bands over black: red from x 0, green
// from 200, blue from 400, each 200 wide and 600 high; black from 600.
std::vector<std::uint8_t> HitPicture(tools::BmpKind kind = tools::BmpKind::Rgb24)
{
    tools::Picture p(800, 600);
    // The loop stops at x 600; the pixels right of it are left as the picture starts out, which is
    // the black band.
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 600; ++x)
            p.SetPixel(x, y, x < 200 ? 255 : 0, x >= 200 && x < 400 ? 255 : 0, x >= 400 ? 255 : 0);
    return tools::EncodeBmp(p, kind);
}

// Three slots are filled, each with the colour it answers to; slot 1 has its target in another
// script. The unfilled slots keep the colour black, which the tests below rely on.
const char kMask[] = "<SltMaskHitSet hit.bmp>\r\n"
                     "<SltMaskOverSet 0,hover0.bmp>\r\n" // lost: SltMaskAdd clears the slot
                     "<SltMaskAdd 0,red,255,0,0>\r\n"
                     "<SltMaskAdd 1,other.txt,green,0,255,0>\r\n"
                     "<SltMaskAdd 2,blue,0,0,255>\r\n"
                     "<SltMaskOverSet 2,hover2.bmp>\r\n"
                     "<SltMaskRun>\r\n"
                     "[red]<Mov a,1>R<KW>\r\n"
                     "[blue]<Mov a,3>B<KW>\r\n";

TEST(ChoiceMask, TheColourUnderTheMouseChoosesTheSlot)
{
    for (const tools::BmpKind kind : {tools::BmpKind::Rgb24, tools::BmpKind::Rgba32}) {
        for (const auto& [x, slot, value] : {std::tuple{100, 0, 1}, std::tuple{300, 1, 2}, std::tuple{500, 2, 3}}) {
            ChoicePlay play({{"main.txt", kMask}, {"other.txt", "[green]<Mov a,2>G<KW>\r\n"}});
            play.files["hit.bmp"] = HitPicture(kind);
            ASSERT_TRUE(play.Start());
            play.Frame();
            ASSERT_EQ(play.game->IsMaskChoiceOpen(), 1);
            EXPECT_STREQ(play.game->GetChoiceState().mask.hitPicture, "hit.bmp");
            // SltMaskAdd for slot 0 came after its SltMaskOverSet and emptied the name, while slot
            // 2 had the two commands the other way round.
            EXPECT_EQ(play.game->GetMaskChoice(0)->hoverPicture[0], 0);
            EXPECT_STREQ(play.game->GetMaskChoice(2)->hoverPicture, "hover2.bmp");
            EXPECT_EQ(play.game->GetMaskChoice(10), nullptr);
            EXPECT_EQ(play.game->HitTestMaskChoice(x, 300), slot);
            MoveMouse(play, x, 300);
            play.game->Decide(0);
            // A mask choice has no blink: this frame closes the menu, and after the next one the
            // target has set a.
            play.Frame();
            EXPECT_EQ(play.game->IsMaskChoiceOpen(), 0);
            play.Frame();
            EXPECT_EQ(play.Value("a"), value) << x;
        }
    }
}

TEST(ChoiceMask, AClickOnBlackKeepsTheMenuOpen)
{
    ChoicePlay play({{"main.txt", kMask}});
    play.files["hit.bmp"] = HitPicture();
    ASSERT_TRUE(play.Start());
    play.Frame();
    // Black (and outside the picture) is the colour of the unused slot 3.
    EXPECT_EQ(play.game->HitTestMaskChoice(700, 300), 3);
    EXPECT_EQ(play.game->HitTestMaskChoice(900, 300), 3);
    MoveMouse(play, 700, 300);
    play.game->Decide(0);
    // A slot number from the hit test is not enough to close the menu: slot 3 was never added, so
    // the click leads nowhere and reports no error.
    play.Frame(3);
    EXPECT_EQ(play.game->IsMaskChoiceOpen(), 1);
    EXPECT_EQ(play.Value("a"), 0);
    EXPECT_TRUE(play.errors.empty());
}

TEST(ChoiceMask, TheHoverPictureFollowsTheMouse)
{
    ChoicePlay play({{"main.txt", kMask}});
    play.files["hit.bmp"] = HitPicture();
    ASSERT_TRUE(play.Start());
    play.Frame();
    CDirectDrawSurface& target = play.target;
    // x 500 is in the blue band of slot 2. Its 100 by 100 hover picture covers the point (50, 50)
    // that is checked.
    play.game->DrawMaskHover(&target, 500, 300);
    EXPECT_EQ(PixelAt(target, 50, 50), (Rgb{0, 250, 0}));
    // Cleared, or the green of the first call would still be there when the second one draws
    // nothing.
    target.Fill(0, 0, 0);
    // Slot 0 lost its hover picture to SltMaskAdd.
    play.game->DrawMaskHover(&target, 100, 300);
    EXPECT_EQ(PixelAt(target, 50, 50), (Rgb{0, 0, 0}));
}

TEST(ChoiceMask, ALoadReadsThePicturesAgainByTheirNames)
{
    ChoicePlay play({{"main.txt", kMask}});
    play.files["hit.bmp"] = HitPicture();
    ASSERT_TRUE(play.Start());
    play.Frame();
    // This copy stands for the menu kept in a saved game: it holds names and colours, not the
    // pictures themselves.
    MaskMenu stored = play.game->GetChoiceState().mask;
    // A stored name without its terminator is cut, not overrun.
    std::memset(stored.records[5].hoverPicture, 'h', sizeof stored.records[5].hoverPicture);
    play.game->ResetChoices();
    // After the reset each slot is black and so is each point, and the search from the lowest slot
    // stops at 0. With the three colours in place the first black slot is 3.
    EXPECT_EQ(play.game->HitTestMaskChoice(500, 300), 0);
    play.game->GetChoiceState().mask = stored;
    // Must come after the state is put back, because the names to load are taken from it.
    play.game->ReloadMaskPictures();
    EXPECT_EQ(play.game->HitTestMaskChoice(500, 300), 2);
    EXPECT_STREQ(play.game->GetChoiceState().mask.hitPicture, "hit.bmp");
    CDirectDrawSurface& target = play.target;
    target.Fill(0, 0, 0);
    play.game->DrawMaskHover(&target, 500, 300);
    EXPECT_EQ(PixelAt(target, 50, 50), (Rgb{0, 250, 0}));
    // The name cut from the run of 'h' matches no picture here, so the load fails and the slot
    // ends up without a name.
    EXPECT_EQ(play.game->GetMaskChoice(5)->hoverPicture[0], 0);
    // A hit picture gone from the archive leaves every point black.
    play.files.clear();
    play.game->ReloadMaskPictures();
    EXPECT_EQ(play.game->HitTestMaskChoice(500, 300), 3);
    // The name is cleared along with the picture, so the state does not go on naming one that is
    // not loaded.
    EXPECT_EQ(play.game->GetChoiceState().mask.hitPicture[0], 0);
}

TEST(ChoiceMask, DamagedHitPicturesAreRefusedWithALogLine)
{
    const std::vector<std::uint8_t> good = HitPicture();
    // The header still promises 800 * 600 * 3 = 1,440,000 bytes of pixels, but about half are
    // there.
    std::vector<std::uint8_t> truncated(good.begin(), good.begin() + good.size() / 2);
    // Twenty bytes end inside the BMP information header, which starts at byte 14.
    std::vector<std::uint8_t> header(good.begin(), good.begin() + 20);
    std::vector<std::uint8_t> eightBit = good;
    // Byte 28 begins the bits-per-pixel field; the pixel data itself stays as it was.
    eightBit[28] = 8;
    std::vector<std::uint8_t> offsetPast = good;
    // Bytes 10 to 13 hold the offset of the pixels, low byte first, so this sets it to 0x7FFFFFFF,
    // far beyond the end of the data.
    offsetPast[10] = 0xFF, offsetPast[11] = 0xFF, offsetPast[12] = 0xFF, offsetPast[13] = 0x7F;
    std::vector<std::uint8_t> huge = good;
    // Bytes 18 to 21 hold the width. At 0x7FFFFFFF pixels of three bytes, one row's size no longer
    // fits in 32 bits.
    huge[18] = 0xFF, huge[19] = 0xFF, huge[20] = 0xFF, huge[21] = 0x7F;
    const std::pair<const char*, std::vector<std::uint8_t>> cases[] = {
        {"truncated", truncated}, {"header", header}, {"8-bit", eightBit},
        {"offset", offsetPast},   {"width", huge},    {"empty", {}},
    };
    for (const auto& [what, bytes] : cases) {
        ChoicePlay play({{"main.txt", kMask}});
        play.files["hit.bmp"] = bytes;
        ASSERT_TRUE(play.Start());
        play.Frame();
        // A refused picture leaves no name behind, so a later reload has nothing to try again.
        EXPECT_EQ(play.game->GetChoiceState().mask.hitPicture[0], 0) << what;
        ASSERT_FALSE(play.errors.empty()) << what;
        EXPECT_NE(play.errors[0].find("SltMaskHitSet"), std::string::npos) << what;
        // Every point is black: the unused slot 3.
        EXPECT_EQ(play.game->HitTestMaskChoice(100, 300), 3) << what;
    }
}

} // namespace
