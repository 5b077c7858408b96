// The save and load screen in a task list of its own on the fake clock,
// with the real yes/no dialog, the real cross-fade and the engine's mouse;
// the save files are a table of the test's: saving into an empty slot,
// overwriting and loading through the questions, a damaged save, the page
// tabs, the page and slot the settings give, quitting and leaving.
#include "game/presentation/dialog/CYesNoHost.h"
#include "game/presentation/dialog/CYesNoManager.h"
#include "game/presentation/transition/CUpdateCross.h"
#include "game/screens/saveload/CSaveLoad.h"
#include "platform/time/Clock.h"
#include "tests/game/presentation/support/PlayFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

namespace {

// Fake time that passes after each frame, so a wait of 30 frames is 990 ms.
constexpr std::uint32_t kFrameMs = 33;

using Rgb = std::array<int, 3>;
// The common picture's parts: the empty slot, and each look of every
// button in a colour of its own.
constexpr Rgb kEmptySlot = {90, 90, 90};
// Indexed by look number. The colours lie far apart, so one pixel is enough to tell which look was
// drawn.
constexpr std::array<Rgb, 4> kLookColour = {Rgb{200, 0, 0}, Rgb{0, 0, 200}, Rgb{200, 200, 0}, Rgb{0, 200, 200}};
constexpr Rgb kBackground = {30, 40, 50};

// Buttons and tabs take their look L from (128 + 100 L, 0); slots sit in
// five columns and four rows.
std::string Line(int x, int y, int w, int h)
{
    // The place on the screen comes first, then four source positions, one for each look. For
    // kClose this gives b,c,680,552,96,32,128,0,228,0,328,0,428,0.
    std::string t = "b,c," + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," +
                    std::to_string(h);
    for (int look = 0; look < 4; ++look)
        t += "," + std::to_string(128 + 100 * look) + ",0";
    return t + "\r\n";
}

struct Rect {
    int x, y, w, h;
    int CentreX() const { return x + w / 2; }
    int CentreY() const { return y + h / 2; }
};
constexpr Rect kClose = {680, 552, 96, 32};
constexpr Rect kQuit = {576, 552, 96, 32};
// Page 2 gives x = 24 + 144 = 168, so its tab reaches from 168 to 232.
Rect Tab(int page) { return {24 + 72 * page, 16, 64, 32}; }
// The remainder picks the column and the quotient the row. Slot 7 is column 2, row 1, at (336,
// 182); slot 11 is column 1, row 2, at (192, 300).
Rect Slot(int k) { return {48 + 144 * (k % 5), 64 + 118 * (k / 5), 128, 96}; }

std::string FullLayout()
{
    // The lines carry no names, so their order alone tells the records apart: close, quit, five
    // tabs, twenty slots. That makes the 27 of the first line.
    std::string text = "セーブ,27\r\nheader\r\n";
    text += Line(kClose.x, kClose.y, kClose.w, kClose.h);
    text += Line(kQuit.x, kQuit.y, kQuit.w, kQuit.h);
    for (int p = 0; p < 5; ++p)
        text += Line(Tab(p).x, Tab(p).y, Tab(p).w, Tab(p).h);
    for (int k = 0; k < 20; ++k)
        text += Line(Slot(k).x, Slot(k).y, Slot(k).w, Slot(k).h);
    return text;
}

// What the real dialog asks of its surroundings. With confirm at 1 a question waits for an answer;
// at 0 the overwriting test gets its save without one. The screen pointer has to be set before the
// dialog draws.
class FakeDialogHost : public CYesNoHost {
public:
    int confirm = 1;
    CDirectDrawSurface* screen = nullptr;
    int GetConfirmSetting() override { return confirm; }
    int GetGameMode() override { return 0; }
    void StopSkipAndAuto() override {}
    CDirectDrawSurface* GetScreen() override { return screen; }
};

// Plays the task that opened the screen. The screen calls Resume when it hands control back; that
// links the task again and counts the call, so a test can tell one return from none or two.
class Opener : public CBaseTask {
public:
    explicit Opener(const char* name) { SetNames(name, name); }
    void Resume()
    {
        ++resumed;
        Start(kDefaultPriority);
    }
    int resumed = 0;
};

// A save of the table: its thumbnail colour, or damaged (it opens, but
// nothing can be read from it).
struct SaveFile {
    // Becomes the red part of the thumbnail, while green stays 100 and blue 50: a shade of 120
    // shows as (120, 100, 50).
    int shade = 0;
    bool damaged = false;
};

// Joins the screen to a real dialog and cross-fade, with files and settings held in plain members.
// The callbacks capture this, so a world must stay at the address where it was built. Member order
// counts: the clock exists before the scope that installs it, and the archive before the dialog
// that takes its files.
struct SaveLoadWorld {
    platform::ManualClock clock{1000};
    platform::ScopedClock scoped{clock};
    playtest::TestHost host;
    playtest::PictureArchive archive;
    FakeDialogHost dialogHost;
    CYesNoManager dialog{archive.Files(), dialogHost};
    CUpdateCross cross;
    CDirectDrawSurface back, work0, work1;
    Opener interpreter{"interpreter"}, title{"title"};
    CSaveLoad screen;
    std::string layoutText = FullLayout();
    // Keyed by bare file name. Tests fill it before opening the screen, because the opening
    // already asks for the page's files.
    std::map<std::string, SaveFile> files;
    // Layout loads, overlay switches, play redraws, saves, loads and quit requests, in the order
    // they came. Tests check both the order and the number of entries.
    std::vector<std::string> calls;
    std::vector<std::string> queried;
    std::vector<int> shown;
    // Stand for the stored settings: read through lastSlot, written through setLastSlot. A slot of
    // -1 means none.
    int lastPage = 0, lastSlot = -1;

    SaveLoadWorld()
    {
        archive.Open();
        for (CDirectDrawSurface* s : {&back, &work0, &work1})
            s->Create(800, 600, CDirectDrawSurface::kCapsSystemMemory, 8888);
        // The dialog draws on the same surface as the screen, so Pixel sees both together.
        dialogHost.screen = &back;
        MenuScreenServices services;
        services.back = &back;
        services.work[0] = &work0;
        services.work[1] = &work1;
        services.cross = &cross;
        services.interpreter = &interpreter;
        services.isYesNoOpen = [this] { return dialog.IsOpen(); };
        // The flag goes into the log text, so a redraw without windows is found as "redraw play
        // 0". The black fill gives the fade a known target.
        services.redrawPlay = [this](CDirectDrawSurface* target, int withWindows) {
            calls.push_back("redraw play " + std::to_string(withWindows));
            target->Fill(0, 0, 0);
        };
        services.suspendOverlays = [this](int flag) { calls.push_back("overlays " + std::to_string(flag)); };
        screen.SetServices(services);

        SaveLoadLinks links;
        links.loadPicture = [](std::string_view name, CDirectDrawSurface& surface) {
            if (name == CSaveLoad::kCommonPicture) {
                surface.Create(512, 256, CDirectDrawSurface::kCapsSystemMemory, 8888);
                // Green marks the parts of the sheet that hold no picture; none of the expected
                // colours is near it, so a draw from a wrong place shows up.
                surface.Fill(0, 255, 0);
                surface.FillRect(0, 0, 128, 96, kEmptySlot[0], kEmptySlot[1], kEmptySlot[2]);
                for (int look = 0; look < 4; ++look) {
                    const Rgb& c = kLookColour[static_cast<std::size_t>(look)];
                    surface.FillRect(128 + 100 * look, 0, 96, 32, static_cast<std::uint8_t>(c[0]),
                                     static_cast<std::uint8_t>(c[1]), static_cast<std::uint8_t>(c[2]));
                }
                return 1;
            }
            surface.Create(800, 600, CDirectDrawSurface::kCapsSystemMemory, 8888);
            surface.Fill(kBackground[0], kBackground[1], kBackground[2]);
            return 1;
        };
        links.loadLayout = [this](ScreenLayout& layout, std::string_view name) {
            calls.push_back("layout " + std::string(name));
            // The text is read at the time of the call, so a test can replace layoutText after
            // building the world, as long as it does so before opening the screen.
            layout.Parse(layoutText.data(), layoutText.size());
        };
        links.lastSlot = [this](int& page, int& slot) {
            page = lastPage;
            slot = lastSlot;
        };
        links.setLastSlot = [this](int page, int slot) {
            lastPage = page;
            lastSlot = slot;
        };
        // A damaged save still counts as existing here. Only the thumbnail and the date fail for
        // it, which lets a test tell a file that is there from one that can be read.
        links.saveExists = [this](std::string_view name) {
            queried.emplace_back(name);
            return files.count(std::string(name)) ? 1 : 0;
        };
        links.loadThumbnail = [this](std::string_view name, CDirectDrawSurface* surface, int x, int y, int w, int h) {
            auto it = files.find(std::string(name));
            // A missing and a damaged file fail alike, and the surface is left as it was.
            if (it == files.end() || it->second.damaged)
                return 0;
            surface->FillRect(x, y, w, h, static_cast<std::uint8_t>(it->second.shade), 100, 50);
            return 1;
        };
        links.drawDate = [this](std::string_view name, CDirectDrawSurface* surface, int x, int y) {
            auto it = files.find(std::string(name));
            if (it == files.end() || it->second.damaged)
                return 0;
            // A solid white block takes the place of the text, so a single pixel shows whether the
            // line is there. The alpha plane is filled over the same area to make the block
            // opaque.
            surface->FillRect(x, y, 320, 32, 255, 255, 255);
            surface->GetAlphaPlane().FillRect(x, y, 320, 32, 255);
            return 1;
        };
        links.saveGame = [this](std::string_view name) {
            calls.push_back("save " + std::string(name));
            // The new shade of 77 differs from the 120 and 150 that tests put in, so a slot's
            // colour tells a fresh save from an old one.
            files[std::string(name)] = SaveFile{77, false};
            return 1;
        };
        links.loadGame = [this](std::string_view name) {
            calls.push_back("load " + std::string(name));
            return 1;
        };
        links.showDialog = [this](int kind) {
            // The kind is noted before the dialog decides whether to ask. An entry in shown
            // therefore means that a question was requested, not that it appeared.
            shown.push_back(kind);
            dialog.Show(kind);
        };
        links.dialogAnswer = [this] { return dialog.GetAnswer(); };
        links.setDialogAnswer = [this](int answer) { dialog.SetAnswer(answer); };
        // Ends nothing; it opens the quit question and leaves a trace in both logs.
        links.requestQuit = [this] {
            calls.push_back("quit");
            shown.push_back(CYesNoManager::kQuit);
            dialog.Show(CYesNoManager::kQuit);
        };
        screen.SetLinks(links);
    }

    void Frame(int n = 1)
    {
        // The clock moves after the frame, so the first frame still sees the time at which the
        // world was built.
        for (int i = 0; i < n; ++i) {
            host.Frame();
            clock.Advance(kFrameMs);
        }
    }
    // Opened by owner, which ends itself as openers do; then frames until
    // the screen interacts.
    void OpenBy(Opener& owner, int mode)
    {
        // The owner is running when it opens the screen and ends only afterwards. Its later return
        // to the list can then come only from Resume.
        owner.Start(CBaseTask::kDefaultPriority);
        ASSERT_EQ(screen.Open(mode, &owner, CBaseTask::Resume(&Opener::Resume)), 1);
        owner.End();
        // At most 100 frames, so a screen that never gets as far as interacting fails the
        // assertion below instead of hanging the test.
        for (int i = 0; i < 100 && !(screen.IsLinked() && screen.GetState() == CMenuScreen::kInteract); ++i)
            Frame();
        ASSERT_TRUE(screen.IsLinked());
        // One more frame, so that the screen has also run once in its interacting state before a
        // test looks at pixels or moves the mouse.
        Frame();
    }
    void Point(int x, int y)
    {
        // The frame after the move lets the screen find what lies under the pointer; reading the
        // hovered slot without it would give the old one.
        host.MoveMouse(x, y);
        Frame();
    }
    void ClickAt(int x, int y)
    {
        // The pointer gets a frame of its own first, so the button is already hovered when the
        // click arrives.
        Point(x, y);
        host.Click(x, y);
        // The drawing takes the click; the next frame acts on an answer.
        Frame(2);
    }
    void ClickSlot(int k) { ClickAt(Slot(k).CentreX(), Slot(k).CentreY()); }
    // The dialog fades in, is answered on YES or NO, and fades out; then a
    // frame for the screen to act on the answer.
    void Answer(int answer)
    {
        ASSERT_TRUE(dialog.IsOpen());
        // Six frames are 198 ms of fake time, spent before the mouse goes to a button.
        Frame(6);
        // YES is clicked at x = 271 and NO at x = 421, both at y = 330. Slot 11 covers 192 to 320
        // and slot 12 covers 336 to 464 in that row, so each click also lies over a slot.
        const int x = answer == CYesNoManager::kYes ? 261 + 10 : 411 + 10;
        host.MoveMouse(x, 330);
        Frame();
        host.Click(x, 330);
        for (int i = 0; i < 20 && dialog.IsOpen(); ++i)
            Frame();
        ASSERT_FALSE(dialog.IsOpen());
        Frame();
    }
    Rgb Pixel(int x, int y)
    {
        // A pixel takes four bytes with blue first, hence the reversed indexes. The colour is
        // copied out before Unlock ends the use of the pointer.
        const std::uint8_t* p = back.Lock() + y * back.GetPitch() + x * 4;
        Rgb rgb{p[2], p[1], p[0]};
        back.Unlock();
        return rgb;
    }
    // Compares whole entries, unlike Called, which accepts any entry that begins with the given
    // text.
    int Count(const std::string& call) const { return static_cast<int>(std::count(calls.begin(), calls.end(), call)); }
    bool Called(const std::string& prefix) const
    {
        // Searching backwards from position 0 can only match at the start. The prefix "load" finds
        // "load save2.sav" but not "layout system5-1.lib".
        return std::any_of(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
    }
};

// Half-way toward black, as the unlit thumbnails are.
Rgb Darkened(Rgb c) { return {c[0] - c[0] / 2, c[1] - c[1] / 2, c[2] - c[2] / 2}; }
// Each channel may be off by up to 2, which leaves room for rounding when colours are blended.
bool Near(Rgb a, Rgb b)
{
    for (int i = 0; i < 3; ++i)
        if (std::abs(a[static_cast<std::size_t>(i)] - b[static_cast<std::size_t>(i)]) > 2)
            return false;
    return true;
}

// The number in the name is page * 20 + slot: page 1, slot 3 gives 23, and page 4, slot 19 gives
// 99, the last one.
TEST(SaveLoad, SlotsNameTheHundredFiles)
{
    struct Case {
        int page, slot;
        const char* name;
    };
    for (const Case& c : {Case{0, 0, "save0.sav"}, Case{0, 19, "save19.sav"}, Case{1, 3, "save23.sav"},
                          Case{4, 19, "save99.sav"}})
        EXPECT_EQ(CSaveLoad::SlotFileName(c.page, c.slot), c.name) << c.page << " " << c.slot;
}

TEST(SaveLoad, OpensWithItsPicturesLayoutAndTheStoredPage)
{
    SaveLoadWorld w;
    w.lastPage = 2;
    w.lastSlot = 4;
    // Page 2 begins at file 40, so save41.sav fills slot 1 and leaves slot 0 empty.
    w.files["save41.sav"] = SaveFile{120};
    w.OpenBy(w.interpreter, CSaveLoad::kSave);
    // The layout is the first thing logged, ahead of the overlays being switched off.
    EXPECT_EQ(w.calls.front(), "layout system5-1.lib");
    EXPECT_EQ(w.Count("overlays 1"), 1) << "the play's overlays go out on entering";
    EXPECT_EQ(w.screen.GetPage(), 2);
    EXPECT_TRUE(w.screen.IsSlotFilled(1));
    EXPECT_FALSE(w.screen.IsSlotFilled(0));
    EXPECT_EQ(w.queried.front(), "save40.sav");
    // The pointer off every slot: thumbnails darkened, no date line.
    w.Point(10, 300);
    EXPECT_TRUE(Near(w.Pixel(Slot(1).x + 5, Slot(1).y + 5), Darkened({120, 100, 50})));
    EXPECT_TRUE(Near(w.Pixel(Slot(0).x + 5, Slot(0).y + 5), Darkened(kEmptySlot)));
    EXPECT_TRUE(Near(w.Pixel(CSaveLoad::kInfoX + 5, CSaveLoad::kInfoY + 5), kBackground));
    // Tab 2 shows the page in look 1, the others in look 0.
    EXPECT_TRUE(Near(w.Pixel(Tab(2).x + 5, Tab(2).y + 5), kLookColour[1]));
    EXPECT_TRUE(Near(w.Pixel(Tab(0).x + 5, Tab(0).y + 5), kLookColour[0]));
    // On slot 1: lit with its date line.
    w.Point(Slot(1).CentreX(), Slot(1).CentreY());
    EXPECT_EQ(w.screen.GetHoveredSlot(), 1);
    EXPECT_TRUE(Near(w.Pixel(Slot(1).x + 5, Slot(1).y + 5), {120, 100, 50}));
    EXPECT_TRUE(Near(w.Pixel(CSaveLoad::kInfoX + 5, CSaveLoad::kInfoY + 5), {255, 255, 255}));
}

TEST(SaveLoad, TheStoredPageAndSlotAreKeptToTheHundredSlots)
{
    struct Case {
        int page, slot;
        int wantPage, wantSlot;
    };
    // A page outside 0 to 4 becomes 0 rather than the nearest page, and the slot is kept beside
    // it. A slot outside 0 to 19 becomes -1 without changing the page.
    for (const Case& c : {Case{7, 3, 0, 3}, Case{-1, 3, 0, 3}, Case{4, 19, 4, 19}, Case{1, 20, 1, -1},
                          Case{1, -2, 1, -1}, Case{1, -1, 1, -1}}) {
        SaveLoadWorld w;
        w.lastPage = c.page;
        w.lastSlot = c.slot;
        // No frame is run: the page, the hovered slot and the twenty file queries are all settled
        // inside Open.
        w.screen.Open(CSaveLoad::kSave, &w.interpreter, CBaseTask::Resume(&Opener::Resume));
        EXPECT_EQ(w.screen.GetPage(), c.wantPage) << c.page;
        EXPECT_EQ(w.screen.GetHoveredSlot(), c.wantSlot) << c.slot;
        // Every file asked after is one of the page's twenty.
        ASSERT_EQ(w.queried.size(), 20u);
        EXPECT_EQ(w.queried.front(), CSaveLoad::SlotFileName(c.wantPage, 0));
        EXPECT_EQ(w.queried.back(), CSaveLoad::SlotFileName(c.wantPage, 19));
    }
}

TEST(SaveLoad, SavingIntoAnEmptySlotAsksNothing)
{
    SaveLoadWorld w;
    w.OpenBy(w.interpreter, CSaveLoad::kSave);
    w.ClickSlot(5);
    EXPECT_TRUE(w.shown.empty());
    EXPECT_EQ(w.Count("save save5.sav"), 1);
    EXPECT_EQ(w.lastPage, 0);
    EXPECT_EQ(w.lastSlot, 5);
    EXPECT_TRUE(w.screen.IsSlotFilled(5)) << "the page shows the new save";
    // The click has been used up by now; further frames with the pointer still on the slot must
    // not repeat the save.
    w.Frame(5);
    EXPECT_EQ(w.Count("save save5.sav"), 1) << "one save for one click";
    EXPECT_EQ(w.screen.GetState(), CMenuScreen::kInteract);
    // The pointer has not left slot 5, so the new thumbnail is lit, not darkened.
    EXPECT_TRUE(Near(w.Pixel(Slot(5).x + 5, Slot(5).y + 5), {77, 100, 50}));
}

// The overwrite question, answered; the mouse on the dialog's buttons lies
// over slots 11 and 12, so a YES acted on after the screen had redrawn
// without the dialog would save there: the answer is taken in the frame
// after the dialog closed, while the clicked slot is still the hovered one.
TEST(SaveLoad, OverwritingAsksAndYesSavesIntoTheClickedSlot)
{
    struct Case {
        int confirm;
        int answer;
        bool asked;
        int saves;
    };
    // In the last case questions are switched off: the kind is still noted in shown, yet the save
    // follows at once and Answer is not called.
    for (const Case& c : {Case{1, CYesNoManager::kYes, true, 1}, Case{1, CYesNoManager::kNo, true, 0},
                          Case{0, CYesNoManager::kYes, false, 1}}) {
        SCOPED_TRACE(c.answer);
        SaveLoadWorld w;
        w.dialogHost.confirm = c.confirm;
        w.files["save5.sav"] = SaveFile{120};
        w.OpenBy(w.interpreter, CSaveLoad::kSave);
        w.ClickSlot(5);
        EXPECT_EQ(w.shown, (std::vector<int>{CSaveLoad::kOverwriteQuestion}));
        if (c.asked) {
            EXPECT_EQ(w.Count("save save5.sav"), 0) << "nothing before the answer";
            EXPECT_EQ(w.screen.GetPending(), CSaveLoad::kPendingSave);
            // A frame with the dialog open, to see that drawing under it does not change which
            // slot is hovered.
            w.Frame();
            EXPECT_EQ(w.screen.GetHoveredSlot(), 5) << "the clicked slot stays lit";
            EXPECT_EQ(w.screen.GetHoveredButton(), 0);
            w.Answer(c.answer);
        }
        EXPECT_EQ(w.Count("save save5.sav"), c.saves);
        EXPECT_FALSE(w.Called("save save11")) << "never the slot under the dialog's button";
        EXPECT_FALSE(w.Called("save save12"));
        EXPECT_FALSE(w.Called("save saveq"));
        EXPECT_EQ(w.screen.GetState(), CMenuScreen::kInteract) << "the screen stays open";
        if (c.saves == 0) {
            // A save would have turned the shade into 77.
            EXPECT_EQ(w.files["save5.sav"].shade, 120) << "the old save is kept";
            EXPECT_EQ(w.screen.GetPending(), CSaveLoad::kPendingSave) << "the save waits for a later YES";
        }
    }
}

// NO leaves the save pending without tying it to slot 5. The next click falls on the empty slot 8,
// which needs no question, and the save goes there.
TEST(SaveLoad, APendingSaveSurvivesANoAndGoesToTheNextSlotConfirmed)
{
    SaveLoadWorld w;
    w.files["save5.sav"] = SaveFile{120};
    w.OpenBy(w.interpreter, CSaveLoad::kSave);
    w.ClickSlot(5);
    w.Answer(CYesNoManager::kNo);
    w.ClickSlot(8);
    EXPECT_EQ(w.calls.back(), "save save8.sav");
    EXPECT_EQ(w.Count("save save5.sav"), 0);
}

TEST(SaveLoad, LoadingFromPlayAsksLoadsAndFadesBackToThePictures)
{
    for (int answer : {CYesNoManager::kYes, CYesNoManager::kNo}) {
        SCOPED_TRACE(answer);
        SaveLoadWorld w;
        w.files["save2.sav"] = SaveFile{120};
        w.OpenBy(w.interpreter, CSaveLoad::kLoad);
        w.ClickSlot(2);
        EXPECT_EQ(w.shown, (std::vector<int>{CSaveLoad::kLoadQuestion}));
        // Holds although the layout was logged, since "layout" does not begin with "load".
        EXPECT_FALSE(w.Called("load"));
        w.Answer(answer);
        if (answer == CYesNoManager::kNo) {
            EXPECT_FALSE(w.Called("load"));
            EXPECT_EQ(w.screen.GetState(), CMenuScreen::kInteract);
            continue;
        }
        EXPECT_EQ(w.Count("load save2.sav"), 1);
        EXPECT_EQ(w.Count("redraw play 0"), 1) << "the fade out shows the pictures without windows";
        // Gives the fade up to 30 frames and stops as soon as the opener is back.
        for (int i = 0; i < 30 && !w.interpreter.resumed; ++i)
            w.Frame();
        EXPECT_EQ(w.interpreter.resumed, 1);
        EXPECT_FALSE(w.screen.IsLinked());
        // Starts with text in it, so the check for an empty string proves that a refusal clears
        // the buffer.
        char buffer[32] = "junk";
        EXPECT_EQ(w.screen.GetChosenFile(buffer, sizeof buffer), 0) << "play loads itself; nothing is chosen";
        EXPECT_EQ(buffer[0], '\0');
        EXPECT_EQ(w.Count("load save2.sav"), 1);
    }
}

// With the title as owner, YES only records the file name. The title is resumed and can fetch the
// name with GetChosenFile, in a buffer or as a string.
TEST(SaveLoad, ALoadOnTheTitlesScreenIsChosenNotLoaded)
{
    SaveLoadWorld w;
    // Page 1 begins at file 20, so slot 3 is save23.sav.
    w.lastPage = 1;
    w.files["save23.sav"] = SaveFile{120};
    w.OpenBy(w.title, CSaveLoad::kLoad);
    w.ClickSlot(3);
    w.Answer(CYesNoManager::kYes);
    w.Frame();
    EXPECT_FALSE(w.screen.IsLinked()) << "left without a fade";
    EXPECT_EQ(w.title.resumed, 1);
    EXPECT_FALSE(w.Called("load"));
    EXPECT_FALSE(w.Called("redraw play"));
    char buffer[32];
    ASSERT_EQ(w.screen.GetChosenFile(buffer, sizeof buffer), 1);
    EXPECT_STREQ(buffer, "save23.sav");
    // The name has ten characters and needs eleven bytes with its terminator. On refusal all six
    // bytes are zeroed, so no part of the name is left behind.
    char small[6];
    EXPECT_EQ(w.screen.GetChosenFile(small, sizeof small), 0) << "a name that does not fit is refused";
    EXPECT_EQ(std::string(small, sizeof small), std::string(sizeof small, '\0'));
    EXPECT_EQ(w.screen.GetChosenFile(), "save23.sav");
    // The next opening forgets it.
    w.OpenBy(w.title, CSaveLoad::kLoad);
    EXPECT_EQ(w.screen.GetChosenFile(buffer, sizeof buffer), 0);
    EXPECT_EQ(w.screen.GetChosenFile(), "");
}

TEST(SaveLoad, AnEmptyOrDamagedSlotShowsEmptyAndCannotBeLoaded)
{
    SaveLoadWorld w;
    w.files["save7.sav"] = SaveFile{120, true};
    w.OpenBy(w.interpreter, CSaveLoad::kLoad);
    EXPECT_FALSE(w.screen.IsSlotFilled(7));
    // Slot 7 has a damaged file and slot 9 has none. Both must look and act the same: the empty
    // picture, no date line, no question and nothing pending after a click.
    for (int k : {7, 9}) {
        w.Point(Slot(k).CentreX(), Slot(k).CentreY());
        EXPECT_TRUE(Near(w.Pixel(Slot(k).x + 5, Slot(k).y + 5), kEmptySlot)) << k;
        EXPECT_TRUE(Near(w.Pixel(CSaveLoad::kInfoX + 5, CSaveLoad::kInfoY + 5), kBackground)) << "no date line";
        w.ClickSlot(k);
        EXPECT_TRUE(w.shown.empty()) << k;
        EXPECT_EQ(w.screen.GetPending(), CSaveLoad::kPendingNone);
    }
    w.Frame(3);
    EXPECT_FALSE(w.Called("load"));
    EXPECT_EQ(w.screen.GetState(), CMenuScreen::kInteract);
}

TEST(SaveLoad, PageTabsShowTheirPage)
{
    SaveLoadWorld w;
    w.files["save62.sav"] = SaveFile{150};
    w.OpenBy(w.interpreter, CSaveLoad::kSave);
    // Forgets the queries of the opening, so the twenty counted below come from the tab alone.
    w.queried.clear();
    w.ClickAt(Tab(3).CentreX(), Tab(3).CentreY());
    EXPECT_EQ(w.screen.GetPage(), 3);
    ASSERT_EQ(w.queried.size(), 20u);
    // Page 3 begins at file 60, which puts save62.sav in slot 2 and makes slot 4 save64.sav.
    EXPECT_EQ(w.queried.front(), "save60.sav");
    EXPECT_TRUE(w.screen.IsSlotFilled(2));
    // The tab of the page shown: look 1, and look 2 while pressed on it.
    w.Point(10, 300);
    EXPECT_TRUE(Near(w.Pixel(Tab(3).x + 5, Tab(3).y + 5), kLookColour[1]));
    EXPECT_TRUE(Near(w.Pixel(Tab(0).x + 5, Tab(0).y + 5), kLookColour[0]));
    w.Point(Tab(3).CentreX(), Tab(3).CentreY());
    // The press is sent without its release, as look 2 shows only while the button is held.
    w.host.Send(WM_LBUTTONDOWN);
    w.Frame();
    EXPECT_TRUE(Near(w.Pixel(Tab(3).x + 5, Tab(3).y + 5), kLookColour[2]));
    w.host.Send(WM_LBUTTONUP);
    w.Frame();
    // A save now goes to the page shown.
    w.ClickSlot(4);
    EXPECT_EQ(w.calls.back(), "save save64.sav");
    EXPECT_EQ(w.lastPage, 3);
}

TEST(SaveLoad, LeavesByTheCloseButtonOrARightClickAndQuitsByItsButton)
{
    // The first round clicks the close button, the second sends just the release of the right
    // button. Both must bring the opener back exactly once, with nothing saved.
    for (int how = 0; how < 2; ++how) {
        SaveLoadWorld w;
        w.OpenBy(w.interpreter, CSaveLoad::kSave);
        if (how == 0)
            w.ClickAt(kClose.CentreX(), kClose.CentreY());
        else
            w.host.Send(WM_RBUTTONUP);
        for (int i = 0; i < 30 && !w.interpreter.resumed; ++i)
            w.Frame();
        EXPECT_EQ(w.interpreter.resumed, 1) << how;
        EXPECT_FALSE(w.Called("save"));
    }
    // Quit: the application's question, over the screen.
    SaveLoadWorld w;
    w.OpenBy(w.interpreter, CSaveLoad::kSave);
    w.ClickAt(kQuit.CentreX(), kQuit.CentreY());
    EXPECT_EQ(w.Count("quit"), 1);
    EXPECT_TRUE(w.dialog.IsOpen());
    // The question is left unanswered, so the screen must go on interacting underneath it.
    EXPECT_EQ(w.screen.GetState(), CMenuScreen::kInteract);
    EXPECT_FALSE(w.Called("save"));
}

TEST(SaveLoad, WhileTheQuestionIsOpenNoButtonReactsAndReleasesLetGo)
{
    SaveLoadWorld w;
    w.files["save5.sav"] = SaveFile{120};
    w.OpenBy(w.interpreter, CSaveLoad::kSave);
    w.ClickSlot(5);
    ASSERT_TRUE(w.dialog.IsOpen());
    // The pointer goes to the close button, which would react if the dialog were not open. The
    // right release sent next would otherwise leave the screen.
    w.Point(kClose.CentreX(), kClose.CentreY());
    EXPECT_EQ(w.screen.GetHoveredButton(), 0);
    w.host.Send(WM_RBUTTONUP);
    w.host.Send(WM_LBUTTONDOWN);
    w.host.Send(WM_LBUTTONUP);
    w.Frame();
    EXPECT_EQ(w.screen.GetHeld(), 0) << "a release during the question lets go";
    EXPECT_EQ(w.screen.GetState(), CMenuScreen::kInteract);
    EXPECT_EQ(w.screen.GetHoveredSlot(), 5);
}

// Over the open question the slot that was clicked stays lit with its
// date line, and every other thumbnail is darkened, the one under the
// pointer too.
TEST(SaveLoad, WhileTheQuestionIsOpenOnlyTheClickedSlotIsLit)
{
    SaveLoadWorld w;
    w.files["save0.sav"] = SaveFile{120};
    w.files["save4.sav"] = SaveFile{120};
    w.OpenBy(w.interpreter, CSaveLoad::kSave);
    const Rgb background = w.Pixel(CSaveLoad::kInfoX + 5, CSaveLoad::kInfoY + 5);
    w.ClickSlot(0);
    ASSERT_TRUE(w.dialog.IsOpen());
    // Eight more frames let the dialog fade in before brightness is compared.
    w.Frame(8);
    w.Point(Slot(4).CentreX(), Slot(4).CentreY());
    ASSERT_EQ(w.screen.GetHoveredSlot(), 0);
    // The dialog dims the whole screen alike; the darkened thumbnail is
    // half as bright as the lit one under it.
    const Rgb lit = w.Pixel(Slot(0).x + 5, Slot(0).y + 5);
    const Rgb dark = w.Pixel(Slot(4).x + 5, Slot(4).y + 5);
    // The saved red is 120, and 60 once darkened. A value above 60 even under the dialog's dimming
    // shows that slot 0 is lit.
    EXPECT_GT(lit[0], 60);
    EXPECT_NEAR(dark[0], lit[0] / 2, 3) << "the pointer lights no other slot";
    const Rgb info = w.Pixel(CSaveLoad::kInfoX + 5, CSaveLoad::kInfoY + 5);
    EXPECT_GT(info[0], background[0] + 100) << "the clicked slot's date line stays";
}

// The dialog keeps its YES, so after one the settings' last page and slot
// follow the page shown and the slot under the pointer (-1 on none).
TEST(SaveLoad, AfterAYesTheStoredSlotFollowsThePointer)
{
    SaveLoadWorld w;
    w.OpenBy(w.interpreter, CSaveLoad::kSave);
    // Pointing at a slot before any YES must leave the stored slot alone.
    w.Point(Slot(7).CentreX(), Slot(7).CentreY());
    EXPECT_EQ(w.lastSlot, -1) << "nothing follows before a YES";
    // Slot 5 is empty, so no question appears, yet this save has the same effect on the stored
    // slot as an answered YES.
    w.ClickSlot(5);
    ASSERT_EQ(w.Count("save save5.sav"), 1);
    w.Point(Slot(7).CentreX(), Slot(7).CentreY());
    w.Frame();
    EXPECT_EQ(w.lastPage, 0);
    EXPECT_EQ(w.lastSlot, 7);
    // The tab's centre, (200, 32), lies above every slot, so the stored slot falls back to -1
    // while the page becomes 2.
    w.ClickAt(Tab(2).CentreX(), Tab(2).CentreY());
    w.Frame();
    EXPECT_EQ(w.lastPage, 2);
    EXPECT_EQ(w.lastSlot, -1);
    EXPECT_EQ(w.Count("save save5.sav"), 1) << "nothing is saved again";
    EXPECT_FALSE(w.Called("save saveq"));
}

TEST(SaveLoad, RecordsTheLayoutLeftEmptyAreNoButtons)
{
    SaveLoadWorld w;
    // Only the two buttons: every tab and slot record stays empty.
    w.layoutText = "セーブ,27\r\nheader\r\n" + Line(kClose.x, kClose.y, kClose.w, kClose.h) +
                   Line(kQuit.x, kQuit.y, kQuit.w, kQuit.h);
    w.OpenBy(w.interpreter, CSaveLoad::kSave);
    // The corner is where a record with all zeros would lie, so the click shows that an empty
    // record does not catch the pointer.
    w.ClickAt(0, 0);
    EXPECT_EQ(w.screen.GetHoveredButton(), 0);
    EXPECT_EQ(w.screen.GetHoveredSlot(), -1);
    w.Frame(2);
    EXPECT_FALSE(w.Called("save"));
    EXPECT_EQ(w.screen.GetPage(), 0);
}

TEST(SaveLoad, CloseEndsARunningScreenWithoutCallingBack)
{
    SaveLoadWorld w;
    w.OpenBy(w.interpreter, CSaveLoad::kSave);
    // Opening a running screen still returns 1, but the new mode and owner are ignored.
    EXPECT_EQ(w.screen.Open(CSaveLoad::kLoad, &w.title, CBaseTask::Resume(&Opener::Resume)), 1);
    EXPECT_EQ(w.screen.GetMode(), CSaveLoad::kSave) << "a second opening changes nothing";
    EXPECT_EQ(w.screen.Close(), 1);
    w.Frame(3);
    EXPECT_FALSE(w.screen.IsLinked());
    // Close drops the return call: neither the first opener nor the one refused later is resumed.
    EXPECT_EQ(w.interpreter.resumed, 0);
    EXPECT_EQ(w.title.resumed, 0);
    // Closing a screen that is already closed succeeds as well.
    EXPECT_EQ(w.screen.Close(), 1);
}

} // namespace
