// The sample game's yes/no dialog and system-button bar in the real
// application, frame by frame on the fake clock: the quit question through
// the menu, the close box and F7, answered by hovering and clicking; the
// bar's buttons running their actions; the letterbox scene.
#include "game/presentation/button/CSystemButtonManager.h"
#include "game/presentation/dialog/CYesNoManager.h"
#include "game/runtime/interpreter/CGamePlay.h"
#include "game/screens/panic/CPanicManager.h"
#include "platform/font/FakeGlyphSource.h"
#include "platform/win/WinMessages.h"
#include "game/runtime/files/ArchiveConfig.h"
#include "tests/support/FrameRunner.h"
#include "tools/archive/ArcWriter.h"
#include "tools/text/Cp932Text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using framerunner::FrameRunner;

LPARAM At(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

// The middle of YES and of NO on the screen.
constexpr int kYesX = 261 + 64, kNoX = 411 + 64, kButtonY = 320 + 20;
// The middle of bar button i (0: オート ... 6: ウィンドウ消去).
int BarX(int i) { return 290 + 4 + 71 * i + 32; }
constexpr int kBarY = 384 + 4 + 12;

class SampleOverlay : public ::testing::Test {
protected:
    SampleOverlay()
    {
        m_play.SetGlyphSource(&m_glyphs);
        m_runner.App().SetPlayServices(&m_play);
    }
    CYesNoManager& Dialog() { return m_runner.App().GetYesNoDialog(); }
    CSystemButtonManager& Bar() { return m_runner.App().GetSystemButtons(); }
    CGameMain& Game() { return m_play.GetGameMain(); }

    // One message, then one frame.
    void Send(FrameRunner& r, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        r.Post(msg, wParam, lParam);
        r.Frame();
    }
    // Frames until the dialog stands fully shown; the alphas it passed.
    std::vector<int> OpenFully(FrameRunner& r)
    {
        std::vector<int> alphas;
        for (int i = 0; i < 10 && Dialog().GetAlpha() < 255; ++i) {
            alphas.push_back(Dialog().GetAlpha());
            r.Frame();
        }
        return alphas;
    }
    // Hover (x, y), then a click there; frames until the dialog has gone.
    int AnswerAt(FrameRunner& r, int x, int y)
    {
        Send(r, WM_MOUSEMOVE, 0, At(x, y));
        Send(r, WM_LBUTTONDOWN, MK_LBUTTON, At(x, y));
        Send(r, WM_LBUTTONUP, 0, At(x, y));
        int frames = 0;
        while (r.Running() && Dialog().IsOpen() && frames < 20) {
            r.Frame();
            ++frames;
        }
        return frames;
    }

    FrameRunner m_runner;
    platform::FakeGlyphSource m_glyphs;
    CGamePlay m_play{m_runner.App()};
};

TEST_F(SampleOverlay, QuitThroughTheMenuFadesInAnswersByHoverAndYesEnds)
{
    ASSERT_TRUE(m_runner.Run([&](FrameRunner& r) {
        r.Frames(3);
        tools::Picture before = r.BackPicture();
        r.Command(CAdvApp::kCommandQuit);
        ASSERT_EQ(Dialog().IsOpen(), 1);
        EXPECT_EQ(m_runner.App().GetQuitPending(), 1);
        EXPECT_EQ(OpenFully(r).size(), 5u) << "0, 50 ... 200 and then 250 lead to 255";
        r.Frame();
        // Fully shown: the screen behind is dimmed by a quarter, the
        // question stands at (250, 220).
        tools::Picture shown = r.BackPicture();
        const std::uint8_t* plain = before.Pixel(700, 500);
        const std::uint8_t* dim = shown.Pixel(700, 500);
        EXPECT_LT(dim[0] + dim[1] + dim[2], plain[0] + plain[1] + plain[2]);

        // The mouse over NO, then over empty space: the answer stays NO,
        // and a click there is forgotten.
        Send(r, WM_MOUSEMOVE, 0, At(kNoX, kButtonY));
        EXPECT_EQ(Dialog().GetAnswer(), CYesNoManager::kNo);
        Send(r, WM_MOUSEMOVE, 0, At(100, 100));
        Send(r, WM_LBUTTONDOWN, MK_LBUTTON, At(100, 100));
        Send(r, WM_LBUTTONUP, 0, At(100, 100));
        r.Frame();
        EXPECT_EQ(Dialog().IsClosing(), 0);
        EXPECT_EQ(Dialog().GetAnswer(), CYesNoManager::kNo);

        // YES: the dialog fades out over six frames, then the run ends.
        Send(r, WM_MOUSEMOVE, 0, At(kYesX, kButtonY));
        Send(r, WM_LBUTTONDOWN, MK_LBUTTON, At(kYesX, kButtonY));
        Send(r, WM_LBUTTONUP, 0, At(kYesX, kButtonY));
        EXPECT_EQ(Dialog().IsClosing(), 1);
        int frames = 0;
        while (r.Frame())
            ++frames;
        EXPECT_EQ(frames, 5);
        EXPECT_FALSE(r.Running());
    }));
    EXPECT_TRUE(m_runner.Boxes().empty());
}

TEST_F(SampleOverlay, NoKeepsTheGameAndTheAnswerIsReadOnce)
{
    ASSERT_TRUE(m_runner.Run([&](FrameRunner& r) {
        r.Frames(3);
        // The close box asks the same question.
        Send(r, WM_SYSCOMMAND, SC_CLOSE, 0);
        ASSERT_EQ(Dialog().IsOpen(), 1);
        // While it is open, neither the title command nor a second quit
        // asks anything.
        Send(r, WM_COMMAND, CAdvApp::kCommandTitle, 0);
        m_runner.App().RequestQuit(1);
        EXPECT_EQ(m_runner.App().GetQuitPending(), 1);
        OpenFully(r);
        r.Frame();
        AnswerAt(r, kNoX, kButtonY);
        EXPECT_EQ(Dialog().IsOpen(), 0);
        EXPECT_EQ(Dialog().GetAnswer(), CYesNoManager::kNo);
        EXPECT_EQ(m_runner.App().GetQuitPending(), 0);
        EXPECT_EQ(r.Frames(5), 5);

        // F7 asks again; the earlier NO does not answer it.
        Send(r, WM_KEYDOWN, VK_F7, 1);
        r.Settle();
        ASSERT_EQ(Dialog().IsOpen(), 1);
        EXPECT_EQ(m_runner.App().GetQuitPending(), 1);
        OpenFully(r);
        r.Frame();
        AnswerAt(r, kYesX, kButtonY);
        EXPECT_FALSE(r.Running());
    }));
}

TEST_F(SampleOverlay, AClickDuringTheFadeInIsIgnored)
{
    ASSERT_TRUE(m_runner.Run([&](FrameRunner& r) {
        r.Frames(3);
        r.Command(CAdvApp::kCommandQuit);
        ASSERT_EQ(Dialog().IsOpen(), 1);
        ASSERT_LT(Dialog().GetAlpha(), 255);
        Send(r, WM_LBUTTONDOWN, MK_LBUTTON, At(kYesX, kButtonY));
        Send(r, WM_LBUTTONUP, 0, At(kYesX, kButtonY));
        OpenFully(r);
        r.Frames(3);
        EXPECT_EQ(Dialog().IsOpen(), 1);
        EXPECT_EQ(Dialog().IsClosing(), 0);
        EXPECT_TRUE(r.Running());
        AnswerAt(r, kNoX, kButtonY);
        EXPECT_TRUE(r.Running());
    }));
}

TEST_F(SampleOverlay, TheBarIsDrawnAndItsButtonsRunTheirActions)
{
    ASSERT_TRUE(m_runner.Run([&](FrameRunner& r) {
        r.Frames(3);
        ASSERT_EQ(Bar().IsLinked(), 1);
        ASSERT_EQ(Bar().GetButtonCount(), 8);
        // The panic overlay is listed from the start, after every game task,
        // and never covers the screen.
        CPanicManager& panic = m_runner.App().GetPanicManager();
        EXPECT_EQ(panic.IsLinked(), 1);
        EXPECT_EQ(panic.GetStartPriority(), CPanicManager::kPriority);
        EXPECT_EQ(m_runner.App().IsPanicMode(), 0);
        EXPECT_EQ(Bar().IsGroupVisible(0), 1) << "WinOn shows the bar";
        tools::Picture shown = r.BackPicture();
        // The panel and the first button lie over the black picture layer.
        const std::uint8_t* button = shown.Pixel(BarX(0), kBarY);
        EXPECT_GT(button[0] + button[1] + button[2], 60);

        const int pageWait = Game().GetPageWait();
        // オート: a click on the button switches auto mode on and lights
        // the button; the text is not advanced by it.
        Send(r, WM_MOUSEMOVE, 0, At(BarX(0), kBarY));
        EXPECT_EQ(Bar().GetHoverButton(), 1);
        tools::Picture hovered = r.BackPicture();
        Send(r, WM_LBUTTONDOWN, MK_LBUTTON, At(BarX(0), kBarY));
        Send(r, WM_LBUTTONUP, 0, At(BarX(0), kBarY));
        r.Frame();
        EXPECT_EQ(Game().IsAutoMode(), 1);
        EXPECT_EQ(Game().GetPageWait(), pageWait);
        // Lit: the button shows its third look, brighter than the hover.
        tools::Picture lit = r.BackPicture();
        const std::uint8_t* h = hovered.Pixel(BarX(0) + 20, kBarY);
        const std::uint8_t* l = lit.Pixel(BarX(0) + 20, kBarY);
        EXPECT_GT(l[0] + l[1] + l[2], h[0] + h[1] + h[2] + 30);

        // ウィンドウ消去 hides the windows, and the bar with them.
        Send(r, WM_MOUSEMOVE, 0, At(BarX(6), kBarY));
        Send(r, WM_LBUTTONDOWN, MK_LBUTTON, At(BarX(6), kBarY));
        Send(r, WM_LBUTTONUP, 0, At(BarX(6), kBarY));
        r.Frame();
        EXPECT_EQ(Game().IsAutoMode(), 0) << "hiding the windows stops auto mode";
        EXPECT_EQ(Game().IsWindowsHidden(), 1);
        EXPECT_EQ(Bar().IsGroupVisible(0), 0);
        EXPECT_EQ(Bar().GetHoverButton(), -1);

        // Pressed on one button, released on another: nothing runs.
        r.Click(400, 300); // shows the windows again
        ASSERT_EQ(Game().IsWindowsHidden(), 0);
        Send(r, WM_MOUSEMOVE, 0, At(BarX(0), kBarY));
        Send(r, WM_LBUTTONDOWN, MK_LBUTTON, At(BarX(0), kBarY));
        Send(r, WM_MOUSEMOVE, MK_LBUTTON, At(BarX(6), kBarY));
        Send(r, WM_LBUTTONUP, 0, At(BarX(6), kBarY));
        r.Frames(2);
        EXPECT_EQ(Game().IsAutoMode(), 0);
        EXPECT_EQ(Game().IsWindowsHidden(), 0);

        // Enter over a button is a click on it, and decides nothing.
        const int pageBefore = Game().GetReadPosition();
        Send(r, WM_MOUSEMOVE, 0, At(BarX(6), kBarY));
        r.Key(VK_RETURN);
        EXPECT_EQ(Game().IsWindowsHidden(), 1);
        EXPECT_EQ(Game().GetReadPosition(), pageBefore);
        r.Click(400, 300);
        ASSERT_EQ(Game().IsWindowsHidden(), 0);

        // Enter with the mouse off the bar runs nothing of the bar.
        Send(r, WM_MOUSEMOVE, 0, At(400, 100));
        r.Key(VK_RETURN);
        EXPECT_EQ(Game().IsWindowsHidden(), 0);
        EXPECT_EQ(Game().IsAutoMode(), 0);
    }));
    EXPECT_TRUE(m_runner.Boxes().empty());
}

TEST_F(SampleOverlay, NoButtonActsWhileTheDialogIsOpen)
{
    ASSERT_TRUE(m_runner.Run([&](FrameRunner& r) {
        r.Frames(3);
        r.Command(CAdvApp::kCommandQuit);
        OpenFully(r);
        Send(r, WM_MOUSEMOVE, 0, At(BarX(0), kBarY));
        EXPECT_EQ(Bar().GetHoverButton(), -1);
        Send(r, WM_LBUTTONDOWN, MK_LBUTTON, At(BarX(0), kBarY));
        Send(r, WM_LBUTTONUP, 0, At(BarX(0), kBarY));
        r.Frames(2);
        EXPECT_EQ(Game().IsAutoMode(), 0);
        AnswerAt(r, kNoX, kButtonY);
        EXPECT_TRUE(r.Running());
    }));
}

// The hub's scene 9: the bars slide in over 26 frames, out again, and
// come and go at once.
TEST_F(SampleOverlay, TheLetterboxSceneSlidesTheBarsInAndOut)
{
    ASSERT_TRUE(m_runner.Run([&](FrameRunner& r) {
        CGameMain& game = Game();
        game.GetSettings()[SettingsBlock::kTextRate] = 10;
        m_runner.App().GetVariableTable().SetValue("scene_no", 8);
        auto nextPage = [&] {
            r.Click(400, 300);
            for (int i = 0; i < 200 && !game.GetPageWait(); ++i)
                r.Frame();
        };
        r.Frames(100);
        nextPage();
        EXPECT_STREQ(game.GetScriptState().scriptName, "letterbox.txt");
        EXPECT_EQ(game.IsLetterboxOn(), 0);
        nextPage(); // RkoScope ON,OFF
        EXPECT_EQ(game.IsLetterboxOn(), 1);
        const int start = game.GetLetterboxLevel();
        EXPECT_LT(start, 255);
        r.Frames(30);
        EXPECT_EQ(game.GetLetterboxLevel(), 255);
        EXPECT_EQ(game.IsAnimationRunning(), 1) << "recomposed as long as the bars are on";
        nextPage(); // RkoScope OFF,OFF
        EXPECT_EQ(game.IsLetterboxOn(), 0);
        r.Frames(30);
        EXPECT_EQ(game.GetLetterboxLevel(), 0);
        EXPECT_EQ(game.IsAnimationRunning(), 0);
        nextPage(); // RkoScope ON,ON
        EXPECT_EQ(game.GetLetterboxLevel(), 255);
        nextPage(); // RkoScope OFF,ON and back to the hub, on to the next scene
        EXPECT_EQ(game.GetLetterboxLevel(), 0);
        EXPECT_STRNE(game.GetScriptState().scriptName, "letterbox.txt");
    }));
    EXPECT_TRUE(m_runner.Boxes().empty());
}

// system1.lib comes from outside: broken ones, scrambled and packed into
// the system archive as the game's own, are read at start-up and at the
// game start without harm; a cut one leaves the bar empty and says so in
// the error log, and the game plays on.
TEST(SampleOverlayBroken, BrokenDefinitionsThroughTheSystemArchive)
{
    std::string head = "定義\r\n説明\r\n画像,システムボタン.bmp\r\n画像,×なし.bmp\r\n□画像定義終了\r\n";
    for (int i = 0; i < 9; ++i)
        head += "説明\r\n";
    auto block = [](const std::string& header, int picture) {
        std::string t = header + "\r\n";
        for (int look = 0; look < 5; ++look)
            t += "状態," + std::to_string(picture) + ",300,300,0,0,64,24\r\n";
        return t;
    };
    struct Case {
        const char* name;
        std::string text;
        int buttons;
        bool logged;
    };
    const Case cases[] = {
        {"no picture terminator", "定義\r\n説明\r\n画像,システムボタン.bmp\r\n", 0, true},
        {"no button terminator", head + block("バー,○,オート,,絶対,表示", 0), 0, true},
        {"a block cut short", head + block("バー,○,オート,,絶対,表示", 0).substr(0, 40), 0, true},
        {"a parent that does not exist, a picture that is not there",
         head + block("バー,○,オート,,99,表示", 7) + block("子,○,スキップ,,0,表示", 1) + "□定義終了\r\n", 2, false},
        {"a button its own parent, a negative picture",
         head + block("バー,○,オート,,0,表示", -5) + "□定義終了\r\n", 1, false},
    };
    std::vector<std::uint8_t> system2;
    ASSERT_TRUE(tools::ReadFileBytes(std::string(MORIHA2_SAMPLE_DIR) + "/system/system2.lib", system2));
    for (const Case& c : cases) {
        FrameRunner runner;
        platform::FakeGlyphSource glyphs;
        CGamePlay play(runner.App());
        play.SetGlyphSource(&glyphs);
        runner.App().SetPlayServices(&play);
        // The literals are CP932 already.
        const std::vector<tools::ArcEntry> entries = {{"system2.lib", system2},
                                                      {"system1.lib", tools::ScrambleLib(c.text, kLibKey)}};
        const auto archive = tools::BuildArchive(entries, {true, kSystemArchiveKey});
        ASSERT_TRUE(archive) << c.name;
        const std::string path = runner.Folder() + "/broken.arc";
        ASSERT_TRUE(tools::WriteFileBytes(path, *archive)) << c.name;
        runner.Registry().SetString("LIB_ARC", path);
        ASSERT_TRUE(runner.Run([&](FrameRunner& r) {
            r.Frames(3);
            CSystemButtonManager& bar = r.App().GetSystemButtons();
            EXPECT_EQ(bar.GetButtonCount(), c.buttons) << c.name;
            EXPECT_EQ(bar.IsLinked(), 1) << c.name;
            // The bar draws and is hit-tested over whatever it holds.
            r.Post(WM_MOUSEMOVE, 0, At(310, 310));
            r.Frames(3);
            EXPECT_TRUE(play.GetGameMain().IsLinked()) << c.name;
            EXPECT_EQ(play.GetGameMain().GetPageWait(), 1) << c.name;
        })) << c.name;
        EXPECT_TRUE(runner.Boxes().empty()) << c.name;
        std::ifstream log(runner.Folder() + "/GameErrorLog.txt", std::ios::binary);
        std::stringstream text;
        text << log.rdbuf();
        EXPECT_EQ(text.str().find("system1.lib") != std::string::npos, c.logged) << c.name;
    }
}

} // namespace
