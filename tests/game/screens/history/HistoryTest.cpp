// The backlog screen on the fake clock over a ring of our own: which ring
// entries a position lists and where, the arrows, the wheel and the thumb,
// the voice buttons and their channels, leaving by right click or by the
// wheel past the newest page, and the input while a question is open.
#include "engine/graphics/CDirectDrawSurface.h"
#include "game/presentation/transition/CUpdateCross.h"
#include "game/runtime/interpreter/MessageState.h"
#include "game/screens/history/CHistory.h"
#include "platform/time/Clock.h"
#include "platform/win/WinMessages.h"
#include "tests/game/screens/support/ScreenHarness.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using screentest::kFrameMs;
using screentest::Opener;

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

void PrintTo(const Rgb& c, std::ostream* os) { *os << "(" << c.r << ", " << c.g << ", " << c.b << ")"; }

// The colour a fake page of ring entry e is drawn in.
Rgb PageColour(int e) { return {40 + e * 2, 255 - e * 2, 100}; }

// The parts picture: each part in a colour of its own.
constexpr Rgb kTrack{10, 20, 30};
constexpr Rgb kVoice{200, 0, 0}, kVoicePressed{255, 80, 80};
constexpr Rgb kDown{0, 200, 0}, kDownPressed{80, 255, 80};
constexpr Rgb kUp{0, 0, 200}, kUpPressed{80, 80, 255};
constexpr Rgb kThumb{220, 220, 0};
constexpr Rgb kBack{200, 100, 50};

void FillPart(CDirectDrawSurface& s, int x, int y, int w, int h, Rgb c) { s.FillRect(x, y, w, h, c.r, c.g, c.b); }

struct World : screentest::MenuWorld {
    CHistory screen;
    int mx = 400, my = 300;
    // The ring: 100 pages, their voices, the count and the write index.
    std::unique_ptr<MessageState[]> ring{new MessageState[100]()};
    char voices[100][3][32] = {};
    int count = 0, writeIndex = 0;
    int pictureDraws = 0;
    int renders = 0;

    World()
    {
        back.Fill(kBack.r, kBack.g, kBack.b);
        screen.SetServices(RecordedServices());

        HistoryLinks links;
        links.loadPicture = [this](std::string_view name, CDirectDrawSurface& s) {
            calls.push_back("load " + std::string(name));
            s.Create(72, 568, CDirectDrawSurface::kCapsSystemMemory, 8888);
            s.Fill(0, 0, 0);
            FillPart(s, 0, 0, 24, 568, kTrack);
            FillPart(s, 24, 0, 20, 20, kVoice);
            FillPart(s, 48, 0, 20, 20, kVoicePressed);
            FillPart(s, 24, 24, 20, 18, kDown);
            FillPart(s, 48, 24, 20, 18, kDownPressed);
            FillPart(s, 24, 48, 20, 14, kUp);
            FillPart(s, 48, 48, 20, 14, kUpPressed);
            FillPart(s, 24, 64, 18, 26, kThumb);
            return 1;
        };
        links.backlogCount = [this] { return count; };
        links.backlogWriteIndex = [this] { return writeIndex; };
        links.backlogPage = [this](int e) -> const MessageState* { return e >= 0 && e < 100 ? &ring[e] : nullptr; };
        links.backlogVoice = [this](int e, int slot) -> const char* { return voices[e][slot]; };
        links.drawPictures = [this](CDirectDrawSurface*) { ++pictureDraws; };
        // A page is a bar in its entry's colour, 10 rows high, opaque.
        links.renderPage = [this](const MessageText& page, CDirectDrawSurface* target, int x, int y) {
            ++renders;
            int e = 0;
            std::sscanf(page.speaker, "P%d", &e);
            const Rgb c = PageColour(e);
            target->FillRect(x, y, 600, 10, c.r, c.g, c.b);
            target->GetAlphaPlane().FillRect(x, y, 600, 10, 255);
        };
        links.playSound = [this](int channel, std::string_view name) {
            calls.push_back("play " + std::to_string(channel) + " " + std::string(name));
        };
        links.stopChannel = [this](int channel) { calls.push_back("stop " + std::to_string(channel)); };
        links.mousePosition = [this](int& x, int& y) {
            x = mx;
            y = my;
        };
        screen.SetLinks(std::move(links));
    }
    // Every ring entry named after itself, each lineHeight pixels of
    // `lines` lines high.
    void FillRing(int pages, int write, int lineHeight = 30, int lines = 2)
    {
        count = pages;
        writeIndex = write;
        for (int e = 0; e < 100; ++e) {
            MessageText& t = ring[e].text;
            std::snprintf(t.speaker, sizeof t.speaker, "P%d", e);
            t.count = 1;
            for (int l = 0; l < MessageText::kMaxLines; ++l)
                t.lineHeights[l] = l < lines ? lineHeight : 0;
        }
    }
    int Open()
    {
        interpreter.Start(CBaseTask::kDefaultPriority);
        const int answer = screen.Open(&interpreter, CBaseTask::Resume(&Opener::Resume));
        if (answer)
            interpreter.End();
        return answer;
    }
    // Open and frames until the screen interacts.
    void OpenAndEnter()
    {
        ASSERT_EQ(Open(), 1);
        for (int i = 0; i < 100 && !(screen.IsLinked() && screen.GetState() == CMenuScreen::kInteract); ++i)
            Frame();
        ASSERT_EQ(screen.GetState(), CMenuScreen::kInteract);
        Frame();
    }
    LRESULT Send(UINT msg, WPARAM wParam = 0) { return host.receivers.Dispatch(nullptr, msg, wParam, 0); }
    void Wheel(int delta) { Send(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<std::int16_t>(delta)))); }
    // A click at (x, y): the pointer there, a press, a frame, a release and a frame.
    void ClickAt(int x, int y)
    {
        mx = x;
        my = y;
        Send(WM_LBUTTONDOWN);
        Frame();
        Send(WM_LBUTTONUP);
        Frame();
    }
    Rgb Pixel(int x, int y)
    {
        const std::uint8_t* p = back.Lock() + static_cast<std::ptrdiff_t>(y) * back.GetPitch() + x * 4;
        const Rgb c{p[2], p[1], p[0]};
        back.Unlock();
        return c;
    }
    // The ring entries of the listed pages, top to bottom, and their tops.
    std::vector<int> ListedTops()
    {
        std::vector<int> tops;
        for (int i = 0; i < screen.GetEntryCount(); ++i)
            tops.push_back(screen.GetEntry(i).y);
        return tops;
    }
    // Ends the run: the screen left, its fade over.
    void LeaveFully()
    {
        for (int i = 0; i < 30 && !interpreter.resumed; ++i)
            Frame();
    }
};

TEST(History, RingEntryOfAPosition)
{
    struct Case {
        int count, write, position, entry;
    };
    const Case cases[] = {
        {3, 3, 0, 0},   {3, 3, 2, 2},   {98, 98, 97, 97}, {99, 42, 0, 43}, {99, 42, 56, 99},
        {99, 42, 57, 0}, {99, 42, 98, 41}, {99, 99, 0, 0},   {99, 0, 0, 1},   {99, 99, 98, 98},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CHistory::RingEntry(c.count, c.write, c.position), c.entry)
            << c.count << " pages, written at " << c.write << ", position " << c.position;
}

TEST(History, AnEmptyBacklogDoesNotOpen)
{
    World w;
    w.interpreter.Start(CBaseTask::kDefaultPriority);
    EXPECT_EQ(w.screen.Open(&w.interpreter, CBaseTask::Resume(&Opener::Resume)), 0);
    EXPECT_FALSE(w.screen.IsLinked());
    EXPECT_TRUE(w.interpreter.IsLinked()) << "play goes on";
    EXPECT_TRUE(w.calls.empty());
}

TEST(History, OpensOnTheNewestPageOverTheDarkenedPlayScreen)
{
    World w;
    w.FillRing(3, 3);
    w.OpenAndEnter();
    EXPECT_EQ(w.calls[0], "load backlog.bmp");
    EXPECT_EQ(w.calls[1], "overlays 1");
    EXPECT_EQ(w.pictureDraws, 1);
    EXPECT_EQ(w.screen.GetCount(), 3);
    EXPECT_EQ(w.screen.GetPosition(), 2);
    EXPECT_EQ(w.ListedTops(), (std::vector<int>{40}));
    EXPECT_EQ(w.Pixel(300, 45), PageColour(2));
    EXPECT_EQ(w.Pixel(300, 155), w.Pixel(10, 300)) << "nothing below the newest page";
    const Rgb dark = w.Pixel(10, 300);
    EXPECT_NEAR(dark.r, kBack.r / 2, 2) << "the play screen, half dark";
    EXPECT_NEAR(dark.g, kBack.g / 2, 2);
    EXPECT_NEAR(dark.b, kBack.b / 2, 2);
    EXPECT_EQ(w.Pixel(765, 300), kTrack);
    // The thumb of position 2 of 3: 2 * 500 / 3 + 34 = 367.
    EXPECT_EQ(w.Pixel(770, 370), kThumb);
    EXPECT_EQ(w.Pixel(770, 360), kTrack);
}

TEST(History, ArrowsPageThroughAFewPages)
{
    World w;
    w.FillRing(3, 3);
    w.OpenAndEnter();
    // Each page is 50 + 2 * 30 = 110 high.
    w.ClickAt(770, 20);
    EXPECT_EQ(w.screen.GetPosition(), 1);
    EXPECT_EQ(w.ListedTops(), (std::vector<int>{40, 150}));
    w.ClickAt(770, 20);
    EXPECT_EQ(w.screen.GetPosition(), 0);
    EXPECT_EQ(w.ListedTops(), (std::vector<int>{40, 150, 260}));
    EXPECT_EQ(w.Pixel(300, 45), PageColour(0));
    EXPECT_EQ(w.Pixel(300, 155), PageColour(1));
    EXPECT_EQ(w.Pixel(300, 265), PageColour(2));
    w.ClickAt(770, 20);
    EXPECT_EQ(w.screen.GetPosition(), 0) << "no page before the oldest";

    // Down to the newest, then to the empty list; no further.
    for (int i = 0; i < 3; ++i)
        w.ClickAt(770, 570);
    EXPECT_EQ(w.screen.GetPosition(), 3);
    EXPECT_EQ(w.screen.GetEntryCount(), 0);
    w.ClickAt(770, 570);
    EXPECT_EQ(w.screen.GetPosition(), 3);
    EXPECT_EQ(w.screen.GetState(), CMenuScreen::kInteract) << "the down arrow never leaves";
}

TEST(History, ArrowLooksFollowTheHeldButton)
{
    World w;
    w.FillRing(3, 3);
    w.OpenAndEnter();
    w.mx = 770;
    w.my = 20;
    w.Frame();
    EXPECT_EQ(w.Pixel(764, 18), kUp) << "hovered without the button: normal";
    EXPECT_EQ(w.Pixel(764, 564), kDown);
    w.Send(WM_LBUTTONDOWN);
    w.Frame();
    EXPECT_EQ(w.Pixel(764, 18), kUpPressed);
    EXPECT_EQ(w.Pixel(764, 564), kDown);
    // With a question open the pointer counts as (0, 0): nothing lights.
    w.dialog = 1;
    w.Frame();
    EXPECT_EQ(w.Pixel(764, 18), kUp);
    w.Send(WM_LBUTTONUP);
    w.Frame();
    EXPECT_EQ(w.screen.GetHeld(), 0) << "the release lets go even while a question is open";
    w.dialog = 0;
    w.Frame();
    EXPECT_EQ(w.screen.GetPosition(), 2) << "the release during the question was no click";
}

TEST(History, TheWheelScrollsAndLeavesPastTheNewestPage)
{
    World w;
    w.FillRing(3, 3);
    w.voices[2][0][0] = 'v';
    w.OpenAndEnter();
    w.Wheel(120);
    EXPECT_EQ(w.screen.GetPosition(), 1);
    EXPECT_EQ(w.ListedTops(), (std::vector<int>{40, 150}));
    w.Wheel(120);
    w.Wheel(120);
    EXPECT_EQ(w.screen.GetPosition(), 0);
    w.Wheel(-120);
    EXPECT_EQ(w.screen.GetPosition(), 1);

    // A question open: the wheel does nothing.
    w.dialog = 1;
    w.Wheel(-120);
    EXPECT_EQ(w.screen.GetPosition(), 1);
    w.dialog = 0;

    w.Wheel(-120);
    w.Wheel(-120);
    EXPECT_EQ(w.screen.GetPosition(), 3);
    EXPECT_EQ(w.screen.GetEntryCount(), 0);
    w.Frame();
    EXPECT_EQ(w.screen.GetState(), CMenuScreen::kInteract);
    w.calls.clear();
    w.Wheel(-120);
    EXPECT_EQ(w.screen.GetState(), CMenuScreen::kLeave);
    w.Frame();
    EXPECT_EQ(w.calls, (std::vector<std::string>{"stop 4", "stop 5", "stop 6", "redraw play 1"}));
    w.LeaveFully();
    EXPECT_EQ(w.interpreter.resumed, 1);
    EXPECT_FALSE(w.screen.IsLinked());
}

TEST(History, AFullRingStartsAfterItsNewestPage)
{
    World w;
    w.FillRing(99, 42);
    w.OpenAndEnter();
    EXPECT_EQ(w.screen.GetPosition(), 98);
    EXPECT_EQ(w.Pixel(300, 45), PageColour(41)) << "the newest page was written last, at 41";
    // The thumb of position 98 of 99: 98 * 500 / 99 + 34 = 528.
    EXPECT_EQ(w.Pixel(770, 530), kThumb);
    for (int i = 0; i < 98; ++i)
        w.Wheel(120);
    w.Frame();
    EXPECT_EQ(w.screen.GetPosition(), 0);
    EXPECT_EQ(w.Pixel(300, 45), PageColour(43)) << "the oldest page follows the newest";
    EXPECT_EQ(w.Pixel(300, 155), PageColour(44));
    // Pages of 110 from y 40: five fit, the sixth reaches past 600 and ends the list.
    EXPECT_EQ(w.ListedTops(), (std::vector<int>{40, 150, 260, 370, 480, 590}));
    EXPECT_EQ(w.Pixel(300, 595), PageColour(48)) << "the last page is drawn, cut by the edge";
    w.Wheel(120);
    EXPECT_EQ(w.screen.GetPosition(), 0);
}

TEST(History, APageTallerThanTheScreenIsListedAlone)
{
    World w;
    w.FillRing(5, 5, 30, 20); // 50 + 600
    w.OpenAndEnter();
    w.Wheel(120);
    w.Frame();
    EXPECT_EQ(w.ListedTops(), (std::vector<int>{40}));
    EXPECT_EQ(w.screen.GetEntry(0).h, 650);
    EXPECT_EQ(w.Pixel(300, 45), PageColour(3));
}

TEST(History, NoMoreEntriesThanTheTwentyRecords)
{
    World w;
    // Pages whose line heights sum to -50 take no room at all: only the
    // twenty records bound the list.
    w.FillRing(99, 10, -50, 1);
    w.OpenAndEnter();
    for (int i = 0; i < 98; ++i)
        w.Wheel(120);
    EXPECT_EQ(w.screen.GetEntryCount(), CHistory::kEntries);
    EXPECT_EQ(w.screen.GetEntry(CHistory::kEntries - 1).y, 40);
}

TEST(History, TheThumbFollowsTheHeldButton)
{
    World w;
    w.FillRing(10, 10);
    w.OpenAndEnter();
    // Position 9 of 10: thumb at 9 * 50 + 34 = 484.
    EXPECT_EQ(w.Pixel(770, 490), kThumb);
    w.mx = 770;
    w.my = 490;
    w.Send(WM_LBUTTONDOWN);
    w.Frame();
    EXPECT_EQ(w.screen.GetDragging(), 1);
    // v = y + 50 / 2 - 34; position = 10 * v / 500.
    struct Step {
        int x, y, position;
    };
    const Step steps[] = {
        {770, 9, 0},   {770, 34, 0},  {770, 83, 1},  {400, 283, 5}, // off the track, still dragging
        {10, 500, 9}, {770, 508, 9}, {770, 509, 10}, {770, 590, 10},
    };
    for (const Step& s : steps) {
        w.mx = s.x;
        w.my = s.y;
        w.Frame();
        EXPECT_EQ(w.screen.GetPosition(), s.position) << "at " << s.x << ", " << s.y;
    }
    EXPECT_EQ(w.screen.GetEntryCount(), 0) << "position count lists nothing";
    w.Send(WM_LBUTTONUP);
    w.Frame();
    EXPECT_EQ(w.screen.GetDragging(), 0);
    w.my = 100;
    w.Frame();
    EXPECT_EQ(w.screen.GetPosition(), 10) << "let go: the thumb stays";

    // Held on the track away from the thumb: the thumb jumps there.
    w.mx = 770;
    w.my = 283;
    w.Send(WM_LBUTTONDOWN);
    w.Frame();
    EXPECT_EQ(w.screen.GetPosition(), 5);
    w.Send(WM_LBUTTONUP);
    w.Frame();
}

// The pages are rendered again only for a new position: a thumb held still
// or a scroll past either end renders nothing, a move renders the new list.
TEST(History, PagesAreRenderedOnlyWhenThePositionChanges)
{
    World w;
    w.FillRing(10, 10);
    w.OpenAndEnter();
    ASSERT_EQ(w.renders, 1) << "the newest page on entering";
    w.mx = 770;
    w.my = 490;
    w.Send(WM_LBUTTONDOWN);
    w.Frame(5);
    ASSERT_EQ(w.screen.GetDragging(), 1);
    EXPECT_EQ(w.screen.GetPosition(), 9);
    EXPECT_EQ(w.renders, 1) << "held still";
    w.my = 283;
    w.Frame(3);
    EXPECT_EQ(w.screen.GetPosition(), 5);
    EXPECT_EQ(w.renders, 1 + 5) << "one new list of five pages";
    w.Send(WM_LBUTTONUP);
    w.Frame();

    World top;
    top.FillRing(1, 1);
    top.OpenAndEnter();
    ASSERT_EQ(top.screen.GetPosition(), 0);
    top.Wheel(120);
    top.ClickAt(770, 20);
    EXPECT_EQ(top.screen.GetPosition(), 0);
    EXPECT_EQ(top.renders, 1) << "nothing before the oldest page";
    EXPECT_EQ(top.screen.GetEntryCount(), 1) << "still listed";
}

TEST(History, AReleaseDuringAQuestionEndsTheDrag)
{
    World w;
    w.FillRing(10, 10);
    w.OpenAndEnter();
    w.mx = 770;
    w.my = 490;
    w.Send(WM_LBUTTONDOWN);
    w.Frame();
    ASSERT_EQ(w.screen.GetDragging(), 1);
    w.dialog = 1;
    w.my = 100;
    w.Frame();
    EXPECT_EQ(w.screen.GetPosition(), 9) << "no scrolling while the question is open";
    w.Send(WM_LBUTTONUP);
    w.dialog = 0;
    w.mx = 400;
    w.my = 100;
    w.Frame(2);
    EXPECT_EQ(w.screen.GetDragging(), 0);
    EXPECT_EQ(w.screen.GetHeld(), 0);
    EXPECT_EQ(w.screen.GetPosition(), 9) << "the thumb does not follow after the question";
}

TEST(History, VoiceButtonsReplayTheirPagesVoices)
{
    World w;
    w.FillRing(3, 3);
    std::strcpy(w.voices[1][0], "voice01.ogg");
    std::strcpy(w.voices[1][1], "voice02.ogg");
    // A name that fills its whole field without an end: cut to 31 bytes.
    std::memset(w.voices[2][2], 'a', 32);
    w.OpenAndEnter();
    w.Wheel(120);
    w.Wheel(120);
    w.Frame();
    ASSERT_EQ(w.ListedTops(), (std::vector<int>{40, 150, 260}));
    EXPECT_EQ(w.screen.GetEntry(0).voiceX, 0) << "a page without voices has no button";
    EXPECT_EQ(w.screen.GetEntry(1).voiceX, 82);
    EXPECT_EQ(w.screen.GetEntry(1).voiceY, 158);
    EXPECT_EQ(w.Pixel(90, 50), w.Pixel(10, 300));
    EXPECT_EQ(w.Pixel(90, 165), kVoice);
    EXPECT_EQ(w.Pixel(90, 275), kVoice);
    EXPECT_EQ(std::strlen(w.screen.GetEntry(2).voices[2]), 31u);

    w.calls.clear();
    w.mx = 90;
    w.my = 165;
    w.Send(WM_LBUTTONDOWN);
    w.Frame();
    EXPECT_EQ(w.Pixel(90, 165), kVoicePressed);
    w.Send(WM_LBUTTONUP);
    w.Frame();
    EXPECT_EQ(w.calls, (std::vector<std::string>{"play 4 voice01.ogg", "play 5 voice02.ogg"}));

    // The cleared records are no buttons, not even at (0, 0).
    w.calls.clear();
    w.ClickAt(0, 0);
    EXPECT_TRUE(w.calls.empty());

    w.ClickAt(90, 275);
    EXPECT_EQ(w.calls, (std::vector<std::string>{"play 6 " + std::string(31, 'a')}));

    // Right click: both halves kept from later receivers; the voices stop.
    w.calls.clear();
    EXPECT_EQ(w.Send(WM_RBUTTONDOWN), 1);
    EXPECT_EQ(w.Send(WM_RBUTTONUP), 1);
    w.Frame();
    EXPECT_EQ(w.calls, (std::vector<std::string>{"stop 4", "stop 5", "stop 6", "redraw play 1"}));
    w.LeaveFully();
    EXPECT_EQ(w.interpreter.resumed, 1);
}

TEST(History, ARightClickDuringAQuestionStays)
{
    World w;
    w.FillRing(3, 3);
    w.OpenAndEnter();
    w.dialog = 1;
    EXPECT_EQ(w.Send(WM_RBUTTONUP), 0);
    w.Frame();
    EXPECT_EQ(w.screen.GetState(), CMenuScreen::kInteract);
    w.dialog = 0;
    EXPECT_EQ(w.Send(WM_RBUTTONUP), 1);
    w.Frame();
    w.LeaveFully();
    EXPECT_EQ(w.interpreter.resumed, 1);
    // Opened again, it starts at the newest page again.
    w.FillRing(4, 4);
    w.OpenAndEnter();
    EXPECT_EQ(w.screen.GetPosition(), 3);
}

} // namespace
