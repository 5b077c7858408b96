/*
 * Follows the confirmation dialog from Show through fade-in, answer and fade-out to the point
 * where it leaves the task list. The fake host supplies the confirmation setting, the game mode
 * and the screen, and counts the requests to stop skip and auto. Tests advance the dialog by
 * frames and read its alpha, its answer and pixels of the screen. Clicks count only once the
 * fade-in is complete, so tests that answer first run enough frames to reach alpha 255.
 */
#include "game/presentation/dialog/CYesNoHost.h"
#include "game/presentation/dialog/CYesNoManager.h"
#include "tests/engine/pixels/BlitFixture.h"
#include "tests/game/presentation/support/PlayFixture.h"

#include <gtest/gtest.h>

namespace {

using playtest::Solid;

// The screen pointer starts as null and is not owned; the fixture or the test sets it before a
// dialog is shown.
class FakeYesNoHost : public CYesNoHost {
public:
    int confirm = 1;
    int mode = 0;
    int stops = 0;
    CDirectDrawSurface* screen = nullptr;
    int GetConfirmSetting() override { return confirm; }
    int GetGameMode() override { return mode; }
    void StopSkipAndAuto() override { ++stops; }
    CDirectDrawSurface* GetScreen() override { return screen; }
};

class YesNoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Button picture: YES normal red, NO normal blue, both hovers white.
        tools::Picture buttons = Solid(256, 80, 255, 0, 0, 255);
        // The picture holds two buttons side by side, 128 wide and 40 high, with the normal looks
        // in the top row and the hover looks below. The colours differ enough to tell from one
        // pixel which button and look was drawn.
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 256; ++x)
                buttons.SetPixel(x, y, y >= 40 ? 255 : x < 128 ? 255 : 0, y >= 40 ? 255 : 0, y >= 40 || x >= 128 ? 255 : 0);
        m_archive.Add("確認-ボタン.bmp", buttons);
        // The order matters: shades run 10, 30, 50, 70, 90, 110, and the scene replay test knows
        // its picture by the third one.
        const char* messages[] = {"確認-ゲーム終了.bmp", "確認-タイトル戻る.bmp", "確認-メニュー戻る.bmp", "確認-ロード.bmp",
                                  "確認-上書きセーブ.bmp", "確認-選択肢まで.bmp"};
        std::uint8_t shade = 10;
        for (const char* m : messages) {
            m_archive.Add(m, Solid(300, 160, shade, static_cast<std::uint8_t>(shade + 20), 60, 255));
            shade = static_cast<std::uint8_t>(shade + 20);
        }
        m_archive.Open();
        ASSERT_EQ(m_screen.Create(800, 600, CDirectDrawSurface::kCapsSystemMemory, 8888), 0);
        m_screen.Fill(200, 200, 200);
        m_fake.screen = &m_screen;
    }

    // A frame: the screen is drawn afresh, then the tasks run.
    void Frame()
    {
        // Without the fresh fill the dimming would add up from frame to frame, and the background
        // could not be compared with a fixed value.
        m_screen.Fill(200, 200, 200);
        m_host.Frame();
    }
    // The surface stores blue first, so the bytes are turned round to give red, green, blue.
    std::array<std::uint8_t, 3> Pixel(int x, int y)
    {
        const std::uint8_t* p = m_screen.Lock() + y * m_screen.GetPitch() + x * 4;
        std::array<std::uint8_t, 3> rgb{p[2], p[1], p[0]};
        m_screen.Unlock();
        return rgb;
    }
    // Frames until the dialog can be answered.
    void OpenFully()
    {
        // Alpha rises by 50 a frame and stops at 255, so five frames reach 250 and the sixth
        // completes the fade.
        for (int i = 0; i < 6; ++i)
            Frame();
        ASSERT_EQ(m_dialog.GetAlpha(), 255);
    }

    playtest::TestHost m_host;
    playtest::PictureArchive m_archive;
    FakeYesNoHost m_fake;
    CYesNoManager m_dialog{m_archive.Files(), m_fake};
    CDirectDrawSurface m_screen;
};

TEST_F(YesNoTest, FadesInBySteps_AnswersByHover_AndFadesOutOnAClick)
{
    ASSERT_EQ(m_dialog.Show(CYesNoManager::kQuit), 1);
    EXPECT_EQ(m_fake.stops, 1) << "auto and skip stop";
    EXPECT_EQ(m_dialog.IsOpen(), 1);
    std::vector<int> alphas;
    for (int i = 0; i < 7; ++i) {
        Frame();
        alphas.push_back(m_dialog.GetAlpha());
    }
    EXPECT_EQ(alphas, (std::vector<int>{50, 100, 150, 200, 250, 255, 255}));
    // Interactive: the screen behind is dimmed by a quarter, the message shows
    // both buttons, YES lit under the mouse.
    EXPECT_EQ(Pixel(10, 10), (std::array<std::uint8_t, 3>{151, 151, 151})) << "200 a quarter of the way to black";
    // YES has its top-left corner at (261, 320) and NO at (411, 320); this is 5 pixels inside YES.
    // Hovering alone already sets the answer, without closing the dialog.
    m_host.MoveMouse(261 + 5, 320 + 5);
    Frame();
    EXPECT_EQ(m_dialog.GetAnswer(), CYesNoManager::kYes);
    EXPECT_EQ(Pixel(270, 330), (std::array<std::uint8_t, 3>{255, 255, 255})) << "YES in its hover look";
    EXPECT_EQ(Pixel(420, 330), (std::array<std::uint8_t, 3>{0, 0, 255})) << "NO in its normal look";

    // The mouse leaves for empty space: the answer stays; a click there is forgotten.
    m_host.Click(600, 500);
    Frame();
    EXPECT_EQ(m_dialog.GetAnswer(), CYesNoManager::kYes);
    EXPECT_EQ(m_dialog.IsClosing(), 0);

    // This is the last pixel of the 128 by 40 area, (538, 359). One click both changes the answer
    // to NO and starts the fade-out.
    m_host.Click(411 + 127, 320 + 39); // NO's bottom-right corner belongs to it
    Frame();
    EXPECT_EQ(m_dialog.GetAnswer(), CYesNoManager::kNo);
    EXPECT_EQ(m_dialog.IsClosing(), 1);
    // After the frame that takes the click, the dialog stays open for five more frames and is gone
    // after the sixth.
    for (int i = 0; i < 5; ++i) {
        Frame();
        EXPECT_EQ(m_dialog.IsOpen(), 1) << "frame " << i;
    }
    Frame();
    EXPECT_EQ(m_dialog.IsOpen(), 0);
    EXPECT_FALSE(m_dialog.IsLinked());
    EXPECT_EQ(m_dialog.GetAnswer(), CYesNoManager::kNo) << "the answer is kept for the caller";
}

TEST_F(YesNoTest, AClickDuringTheFadeInIsIgnored)
{
    m_dialog.Show(CYesNoManager::kQuit);
    Frame();
    m_host.Click(270, 330);
    Frame();
    Frame();
    EXPECT_EQ(m_dialog.IsClosing(), 0);
    OpenFully();
    // One more frame after the fade gives a remembered click the chance to act; it would have hit
    // YES and closed the dialog.
    Frame();
    EXPECT_EQ(m_dialog.IsClosing(), 0) << "the early click was dropped";
}

TEST_F(YesNoTest, LoadsAndOverwritesAreAnsweredUnaskedWhenConfirmationsAreOff)
{
    struct Row {
        int kind;
        int confirm;
        bool opens;
    };
    // Only loading and overwriting obey the setting. Quitting, returning to the title and skipping
    // to a choice ask even with confirmations off.
    const Row rows[] = {{CYesNoManager::kLoad, 0, false},      {CYesNoManager::kOverwrite, 0, false},
                        {CYesNoManager::kLoad, 1, true},       {CYesNoManager::kQuit, 0, true},
                        {CYesNoManager::kSkipToChoice, 0, true}, {CYesNoManager::kReturnToTitle, 0, true}};
    for (const Row& r : rows) {
        // A fresh host and dialog for each row, because a dialog left open by one row would make
        // the next Show return 0.
        playtest::TestHost host;
        FakeYesNoHost fake;
        fake.confirm = r.confirm;
        fake.screen = &m_screen;
        CYesNoManager dialog(m_archive.Files(), fake);
        // Show returns 1 whether or not a dialog opens, so the result does not tell a caller that
        // the player is being asked. In the unasked case the answer is YES at once.
        EXPECT_EQ(dialog.Show(r.kind), 1) << "kind " << r.kind;
        EXPECT_EQ(dialog.IsLinked() != 0, r.opens) << "kind " << r.kind << " confirm " << r.confirm;
        if (!r.opens) {
            EXPECT_EQ(dialog.GetAnswer(), CYesNoManager::kYes);
        }
    }
}

TEST_F(YesNoTest, ASecondShowOrAnUnknownKindChangesNothing)
{
    EXPECT_EQ(m_dialog.Show(CYesNoManager::kQuit), 1);
    EXPECT_EQ(m_dialog.Show(CYesNoManager::kQuit), 0);
    EXPECT_EQ(m_dialog.Show(5), 0);
    EXPECT_EQ(m_dialog.Show(-1), 0);
    Frame();
    // One frame gives one step of 50; a dialog linked twice would have stepped to 100.
    EXPECT_EQ(m_dialog.GetAlpha(), 50) << "one dialog";
}

TEST_F(YesNoTest, TheSceneReplayReturnsToTheMenu)
{
    // In mode 2 the request to return to the title is asked with the menu picture instead of the
    // title one, whose red would be 30.
    m_fake.mode = 2;
    m_dialog.Show(CYesNoManager::kReturnToTitle);
    OpenFully();
    // The menu question's picture is the third one made, of shade 50 (the
    // alpha blend at 255 may round by one).
    const auto p = Pixel(260, 230);
    EXPECT_NEAR(p[0], 50, 1);
    EXPECT_NEAR(p[1], 70, 1);
    EXPECT_NEAR(p[2], 60, 1);
}

TEST_F(YesNoTest, MissingPicturesStillFadeAndAnswer)
{
    playtest::PictureArchive empty;
    empty.Open();
    // The fade and the button areas must not depend on loaded pictures, or a missing file would
    // leave the player in a dialog that cannot be answered.
    CYesNoManager dialog(empty.Files(), m_fake);
    ASSERT_EQ(dialog.Show(CYesNoManager::kQuit), 1);
    for (int i = 0; i < 6; ++i)
        Frame();
    m_host.Click(270, 330);
    Frame();
    EXPECT_EQ(dialog.GetAnswer(), CYesNoManager::kYes);
    for (int i = 0; i < 6; ++i)
        Frame();
    EXPECT_EQ(dialog.IsOpen(), 0);
}

} // namespace
