/*
 * Drives the button bar with a definition text built in memory, pictures from a test archive and a
 * host whose answers are plain fields. Definition() turns a list of Def into that text and the bar
 * parses it. Tests of drawing or clicking then call Start with the screen, send mouse or key
 * messages and run frames, since the effects are looked for after a frame. Results are read back
 * as button indices, logged action names, or colours on the screen that LookAt() turns into look
 * numbers. The parsing and hit tests need neither Start nor a frame.
 */
#include "game/presentation/button/CSystemButtonHost.h"
#include "game/presentation/button/CSystemButtonManager.h"
#include "tests/game/presentation/support/PlayFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using playtest::Solid;

// Answers from public fields, so a test can change the game's state between two frames. The
// defaults describe a state that blocks nothing: no dialog, movie or choice, a page already read
// and one backlog page. RunAction only logs the name, so an empty list means that no command ran.
class FakeButtonHost : public CSystemButtonHost {
public:
    bool yesNo = false, movie = false, choice = false, pageRead = true;
    int mode = 0, skipUnread = 0, pages = 1;
    std::vector<std::string> actions;
    bool IsYesNoRunning() override { return yesNo; }
    bool IsMoviePlaying() override { return movie; }
    int GetGameMode() override { return mode; }
    bool IsChoiceOpen() override { return choice; }
    bool IsCurrentPageRead() override { return pageRead; }
    int GetSkipUnread() override { return skipUnread; }
    int GetHistoryPageCount() override { return pages; }
    void RunAction(std::string_view name) override { actions.emplace_back(name); }
};

// One button of a definition: header fields and five looks.
struct Def {
    std::string name;
    bool clickable = true;
    bool draggable = false;
    // Either the word used here, which makes a root placed by its own coordinates, or the index of
    // another button as a decimal number, whose position is then added to this one's.
    std::string parent = "絶対";
    bool hidden = false;
    int x = 0, y = 0, w = 10, h = 10;
    // Index into the picture list, written into all five look lines of the button.
    int picture = 0;
};

// The definition text: looks 0-3 take the picture's columns 0, 10, 20 and
// 30 (one colour each), look 4 column 40 and sits 100 pixels lower.
std::string Definition(const std::vector<Def>& buttons, const std::vector<std::string>& pictures = {"looks.bmp"})
{
    std::string t = "システムボタン定義\r\n説明,ファイル\r\n";
    for (const std::string& p : pictures)
        t += "画像," + p + "\r\n";
    t += "□画像定義終了\r\n";
    for (int i = 0; i < 9; ++i)
        t += "説明\r\n";
    for (const Def& d : buttons) {
        t += "ボタン," + std::string(d.clickable ? "○" : "×") + "," + d.name + "," + (d.draggable ? "○" : "") + "," +
             d.parent + "," + (d.hidden ? "非表示" : "表示") + "\r\n";
        for (int look = 0; look < 5; ++look) {
            // The overlay is shifted so that it does not cover the normal look: a button at (80,
            // 0) shows looks 0-3 at y 0 and look 4 at y 100, and a test can read both in the same
            // frame.
            const int y = look == 4 ? d.y + 100 : d.y;
            // The fields are picture, x, y, source x, source y, width and height. Source x is the
            // look number times 10, which picks the column whose colour names the look.
            t += "状態," + std::to_string(d.picture) + "," + std::to_string(d.x) + "," + std::to_string(y) + "," +
                 std::to_string(look * 10) + ",0," + std::to_string(d.w) + "," + std::to_string(d.h) + "\r\n";
        }
    }
    // The closing mark is required: a text cut before or inside it is refused as a whole, not
    // loaded up to the cut.
    t += "□定義終了\r\n";
    return t;
}

class SystemButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tools::Picture looks = Solid(50, 10, 0, 0, 0, 255);
        // Gives column n a red of 10 + 40n, that is 10, 50, 90, 130 and 170, with no blue.
        // LookAt() inverts this formula, so the two must change together.
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 50; ++x)
                looks.SetPixel(x, y, static_cast<std::uint8_t>(10 + (x / 10) * 40), 0, 0);
        m_archive.Add("looks.bmp", looks);
        m_archive.Open();
        ASSERT_EQ(m_screen.Create(200, 200, CDirectDrawSurface::kCapsSystemMemory, 8888), 0);
        // The blue of 200 marks bare background. The looks have no blue, so LookAt() can tell an
        // undrawn pixel from look 0.
        m_screen.Fill(0, 0, 200);
    }

    void Load(const std::vector<Def>& buttons)
    {
        const std::string text = Definition(buttons);
        ASSERT_EQ(m_bar.LoadDefinition(text.data(), text.size()), 1);
    }
    // The look drawn at (x, y): 0-4, or -1 where no button was drawn.
    int LookAt(int x, int y)
    {
        // Rows are stepped by the pitch, which is in bytes and may exceed width times 4. The bytes
        // are copied out before Unlock because the pointer is good only while the surface is
        // locked.
        const std::uint8_t* p = m_screen.Lock() + y * m_screen.GetPitch() + x * 4;
        const int red = p[2], blue = p[0];
        m_screen.Unlock();
        if (blue == 200)
            return -1;
        // Adding 20 before the division rounds to the nearest look, so a small blending error does
        // no harm: red 50 gives 60 / 40 = 1, and anything from 30 to 69 gives 1 as well.
        return (red - 10 + 20) / 40;
    }
    // Clears the screen first, so a look found afterwards was drawn by this frame and is not left
    // over from an earlier one.
    void Frame()
    {
        m_screen.Fill(0, 0, 200);
        m_host.Frame();
    }

    playtest::TestHost m_host;
    playtest::PictureArchive m_archive;
    FakeButtonHost m_fake;
    // Members are built in declaration order, so the archive and the fake must stand above the bar
    // that takes them. The archive is still empty at this point; SetUp fills and opens it before a
    // definition is loaded.
    CSystemButtonManager m_bar{m_archive.Files(), m_fake};
    CDirectDrawSurface m_screen;
};

TEST_F(SystemButtonTest, ReadsPicturesButtonsAndGroups)
{
    std::vector<Def> defs = {{"オート", true, false, "絶対", false, 10, 10},
                             {"スキップ", false, true, "0", true, 5, 0},
                             {"セーブ", true, false, "99", false},  // no such parent
                             {"ロード", true, false, "2", false}};
    // Adds roots at indices 4 to 14. With button 0 that makes twelve candidates for ten groups, so
    // the limit is really reached.
    for (int i = 0; i < 11; ++i)
        defs.push_back({"root" + std::to_string(i)});
    // An entry that yields no picture still takes its index, so the picture numbers in the look
    // lines keep their meaning: four entries count as 4 though only the first loads.
    const std::string text = Definition(defs, {"looks.bmp", "×消した.bmp", "", "absent.bmp"});
    ASSERT_EQ(m_bar.LoadDefinition(text.data(), text.size()), 1);
    EXPECT_EQ(m_bar.GetPictureCount(), 4);
    EXPECT_NE(m_bar.GetPicture(0), nullptr);
    EXPECT_EQ(m_bar.GetPicture(1), nullptr) << "× marks no picture";
    EXPECT_EQ(m_bar.GetPicture(2), nullptr);
    EXPECT_EQ(m_bar.GetPicture(3), nullptr) << "a picture that does not load";
    EXPECT_EQ(m_bar.GetPicture(4), nullptr);

    ASSERT_EQ(m_bar.GetButtonCount(), 15);
    const auto* skip = m_bar.GetButton(1);
    EXPECT_EQ(skip->name, "スキップ");
    EXPECT_EQ(skip->clickable, 0);
    EXPECT_EQ(skip->draggable, 1);
    EXPECT_EQ(skip->parent, 0);
    EXPECT_EQ(skip->visible, 0);
    EXPECT_EQ(m_bar.GetButton(2)->parent, -1) << "an unknown parent makes a root";
    EXPECT_EQ(m_bar.GetButton(3)->parent, 2);
    EXPECT_EQ(m_bar.GetButton(15), nullptr);
    // Roots: 0, then 4.. (2 takes no slot); only ten make groups.
    EXPECT_EQ(m_bar.GetGroupCount(), 10);
    m_bar.SetGroupVisible(1, 0);
    EXPECT_EQ(m_bar.GetButton(4)->visible, 0) << "group 1 is button 4";
    EXPECT_EQ(m_bar.IsGroupVisible(10), 0);
    m_bar.SetGroupVisible(10, 0); // out of range: nothing

    POINT p;
    // The child's own (5, 0) plus the parent's (10, 10) gives (15, 10).
    m_bar.GetButtonPos(&p, 1, 0);
    EXPECT_EQ(p, (POINT{15, 10})) << "a child sits on its parent";
    // The point still holds (15, 10) from the call above, so the zeros show that an unknown index
    // clears it rather than leaving it alone.
    m_bar.GetButtonPos(&p, 99, 0);
    EXPECT_EQ(p, POINT{});
}

TEST_F(SystemButtonTest, HugeCoordinatesAreHeldInRange)
{
    Load({{"親", true, false, "絶対", false, 2147483647, -2147483647, 2147483647, 2147483647},
          {"子", true, false, "0", false, 2147483647, 5, 10, 10}});
    POINT p;
    m_bar.GetButtonPos(&p, 1, 0);
    EXPECT_EQ(p.x, 65534) << "the child's and the parent's, each held at 32767";
    // The parent's y is held at -32767 and the child adds 5. The limit applies to each value
    // before the sum, so sums may pass it, as x does with 32767 + 32767.
    EXPECT_EQ(p.y, -32762);
    // The parent's left edge is at 32767, and its bottom edge at -32767 + 32767 = 0. The point
    // lies on both and counts as inside.
    EXPECT_EQ(m_bar.HitTest(32767, 0), 0);
    EXPECT_EQ(m_bar.GetButton(0)->looks[0].width, 32767);
}

TEST_F(SystemButtonTest, ADefinitionThatEndsEarlyLeavesTheBarEmpty)
{
    const std::string full = Definition({{"オート"}, {"スキップ"}});
    // The cuts leave nothing, part of the first line, a picture list without its end mark, buttons
    // without the closing mark, and a closing mark that lacks its last byte and the line break.
    const std::size_t cuts[] = {0, 10, full.find("□画像定義終了"), full.find("□定義終了"), full.size() - 3};
    for (std::size_t cut : cuts) {
        std::string text = full.substr(0, cut);
        std::vector<char> exact(text.begin(), text.end()); // nothing after the text to read
        EXPECT_EQ(m_bar.LoadDefinition(exact.data(), exact.size()), 0) << "cut at " << cut;
        EXPECT_EQ(m_bar.GetButtonCount(), 0);
        EXPECT_EQ(m_bar.GetPictureCount(), 0);
    }
    EXPECT_EQ(m_bar.LoadDefinition(nullptr, 5), 0);
}

TEST_F(SystemButtonTest, HitTestEdgesOverlapAndHiding)
{
    std::vector<Def> defs(21);
    // Small fillers at (150, 150), away from the probed points, give the interesting buttons below
    // the exact indices they need.
    for (int i = 0; i < 21; ++i)
        defs[i] = {"b" + std::to_string(i), true, false, "絶対", false, 150, 150, 5, 5};
    defs[0] = {"first", true, false, "絶対", false, 10, 10, 20, 20};
    defs[1] = {"second", true, false, "絶対", false, 20, 20, 20, 20}; // over the first
    defs[2] = {"hidden", true, false, "絶対", true, 60, 60, 20, 20};
    defs[3] = {"child", true, false, "2", false, 0, 0, 20, 20}; // its root is hidden
    defs[4] = {"off", false, false, "絶対", false, 100, 10, 20, 20};
    defs[9] = {"nine", true, false, "絶対", false, 100, 100, 20, 20};
    defs[10] = {"nine's", true, false, "9", false, 30, 0, 20, 20};
    defs[20] = {"twenty", true, false, "絶対", false, 100, 60, 20, 20};
    Load(defs);
    struct Row {
        int x, y, hit;
    };
    // Right and bottom edges count as inside: button 1 starts at 20, is 20 wide and is still hit
    // at 40, but not at 41. Where two buttons overlap, as at (20, 20), the higher index wins. The
    // rows at (105, 105) and (135, 105) expect no hit on buttons 9 and 10, while button 20 is hit.
    const Row rows[] = {{10, 10, 0},  {19, 19, 0},   {20, 20, 1},  {25, 25, 1},   {40, 40, 1}, {41, 41, -1},
                        {30, 10, 0},  {30, 9, -1},   {65, 65, -1}, {105, 15, -1}, {105, 105, -1}, {135, 105, -1},
                        {105, 65, 20}};
    for (const Row& r : rows)
        EXPECT_EQ(m_bar.HitTest(r.x, r.y), r.hit) << "(" << r.x << ", " << r.y << ")";
}

TEST_F(SystemButtonTest, LooksFollowTheMouseThePressAndTheSpecialNames)
{
    Load({{"オート", true, false, "絶対", false, 0, 0},
          {"スキップ", true, false, "絶対", false, 20, 0},
          {"バックログ", true, false, "絶対", false, 40, 0},
          {"セーブ", false, false, "絶対", false, 60, 0},
          {"ロード", true, false, "絶対", false, 80, 0}});
    m_bar.Start(&m_screen);
    m_host.MoveMouse(85, 5);
    Frame();
    EXPECT_EQ(LookAt(2, 2), 0);
    EXPECT_EQ(LookAt(62, 2), 3) << "not clickable";
    EXPECT_EQ(LookAt(82, 2), 1) << "under the mouse";
    EXPECT_EQ(LookAt(82, 102), 4) << "the hover overlay at its own place";
    m_host.Send(WM_LBUTTONDOWN);
    Frame();
    EXPECT_EQ(LookAt(82, 2), 2) << "pressed";
    // No new message arrives before this frame, so the pressed look has to come from remembered
    // state.
    Frame();
    EXPECT_EQ(LookAt(82, 2), 2) << "held";

    struct Row {
        const char* what;
        bool autoLit, skipLit, choice, pageRead;
        int skipUnread, pages;
        std::array<int, 3> looks; // オート, スキップ, バックログ
    };
    // A waiting choice beats the lit state for both auto and skip. An unread page disables skip
    // unless skipping unread text is on, and an empty backlog disables its button. The mouse is
    // parked off the buttons so that hovering plays no part.
    const Row rows[] = {
        {"plain", false, false, false, true, 0, 1, {0, 0, 0}},
        {"auto and skip lit", true, true, false, true, 0, 1, {2, 2, 0}},
        {"a choice waits", true, true, true, true, 0, 1, {3, 3, 0}},
        {"an unread page", false, true, false, false, 0, 1, {0, 3, 0}},
        {"an unread page, skip unread on", false, true, false, false, 1, 1, {0, 2, 0}},
        {"an empty backlog", false, false, false, true, 0, 0, {0, 0, 3}},
    };
    m_host.MoveMouse(199, 199);
    for (const Row& r : rows) {
        m_bar.SetAutoLit(r.autoLit);
        m_bar.SetSkipLit(r.skipLit);
        m_fake.choice = r.choice;
        m_fake.pageRead = r.pageRead;
        m_fake.skipUnread = r.skipUnread;
        m_fake.pages = r.pages;
        Frame();
        EXPECT_EQ((std::array<int, 3>{LookAt(2, 2), LookAt(22, 2), LookAt(42, 2)}), r.looks) << r.what;
    }
}

TEST_F(SystemButtonTest, AReleaseOverThePressedButtonRunsItsAction)
{
    Load({{"セーブ", true, false, "絶対", false, 0, 0, 20, 20}, {"ロード", true, false, "絶対", false, 40, 0, 20, 20}});
    m_bar.Start(&m_screen);

    m_host.MoveMouse(5, 5);
    EXPECT_EQ(m_host.Send(WM_LBUTTONDOWN), 1) << "a press on a button is the bar's";
    // A frame runs between press and release so that the bar takes in the press before the release
    // is judged against it.
    Frame();
    EXPECT_EQ(m_host.Send(WM_LBUTTONUP), 1);
    Frame();
    EXPECT_EQ(m_fake.actions, std::vector<std::string>{"セーブ"});

    m_fake.actions.clear();
    m_host.Send(WM_LBUTTONDOWN);
    Frame();
    m_host.MoveMouse(45, 5); // released over the other button
    m_host.Send(WM_LBUTTONUP);
    Frame();
    EXPECT_TRUE(m_fake.actions.empty());

    m_host.MoveMouse(100, 100);
    EXPECT_EQ(m_host.Send(WM_LBUTTONDOWN), 0) << "a press beside the bar goes on";
    Frame();
    EXPECT_EQ(m_host.Send(WM_LBUTTONUP), 0);
    Frame();
    EXPECT_TRUE(m_fake.actions.empty()) << "a release over nothing runs nothing";

    m_host.MoveMouse(45, 5);
    m_host.Send(WM_KEYDOWN, VK_RETURN);
    Frame();
    m_host.Send(WM_KEYUP, VK_RETURN);
    Frame();
    EXPECT_EQ(m_fake.actions, std::vector<std::string>{"ロード"}) << "Enter clicks at the mouse";

    m_fake.actions.clear();
    m_fake.yesNo = true; // the bar sees no button while the dialog runs
    m_host.Send(WM_LBUTTONDOWN);
    Frame();
    m_host.Send(WM_LBUTTONUP);
    Frame();
    EXPECT_TRUE(m_fake.actions.empty());
    m_fake.yesNo = false;

    // Press and release come without a frame between them. Neither command 0 nor the button under
    // the mouse runs.
    m_bar.SetCommand(0); // a command already waiting is dropped by the next click
    m_host.Send(WM_LBUTTONDOWN);
    m_host.Send(WM_LBUTTONUP);
    m_host.Frame();
    EXPECT_TRUE(m_fake.actions.empty());
}

TEST_F(SystemButtonTest, DraggingMovesTheLooksButNotTheOverlay)
{
    Load({{"窓", true, true, "絶対", false, 10, 10, 10, 10}});
    m_bar.Start(&m_screen);
    // The grab point is 2 pixels inside the button on both axes, and the drag keeps that distance:
    // the mouse at (52, 32) puts the button at (50, 30).
    m_host.MoveMouse(12, 12);
    m_host.Send(WM_LBUTTONDOWN);
    Frame();
    Frame();
    m_host.MoveMouse(42, 22);
    Frame();
    m_host.MoveMouse(52, 32);
    Frame();
    const auto* b = m_bar.GetButton(0);
    // The four base looks move together, so the button does not jump when its look changes. The
    // overlay stays at its defined place, y 10 + 100.
    for (int look = 0; look < 4; ++look)
        EXPECT_EQ((POINT{b->looks[look].x, b->looks[look].y}), (POINT{50, 30})) << "look " << look;
    EXPECT_EQ((POINT{b->looks[4].x, b->looks[4].y}), (POINT{10, 110}));
    // This pixel lies outside the button's previous place, (40, 20) to (50, 30), so the move took
    // effect before this frame was drawn.
    EXPECT_EQ(LookAt(52, 32), 2);
}

TEST_F(SystemButtonTest, NothingRunsDuringAMovieOrInTheCgView)
{
    Load({{"セーブ", true, false, "絶対", false, 0, 0, 20, 20}});
    m_bar.Start(&m_screen);
    m_fake.mode = 1;
    Frame();
    EXPECT_EQ(LookAt(2, 2), -1) << "the CG view shows no bar";
    m_fake.mode = 0;
    m_fake.movie = true;
    m_host.MoveMouse(5, 5);
    // The command is set while the movie flag is up. It must be held back, not lost, and run in
    // the first frame after the flag falls.
    m_bar.SetCommand(0);
    Frame();
    EXPECT_TRUE(m_fake.actions.empty());
    EXPECT_EQ(LookAt(2, 2), -1);
    m_fake.movie = false;
    Frame();
    EXPECT_EQ(m_fake.actions, std::vector<std::string>{"セーブ"}) << "the waiting command runs after the movie";
    EXPECT_EQ(m_bar.End(), 1);
    EXPECT_EQ(m_bar.GetButtonCount(), 0);
}

} // namespace
