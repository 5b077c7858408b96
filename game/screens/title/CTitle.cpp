/*
 * Runs the title as a state machine that Update moves on: logo, attention picture, background,
 * menu, then play or another screen. OnMessage only sets flags for clicks and the back request,
 * and the next Update uses them and clears them. Fades and waits suspend the task and continue it
 * through a callback, so a state must name its successor before starting one. Draw serves both the
 * back buffer and m_newPicture, the picture a fade ends on.
 */
#include "game/screens/title/CTitle.h"

#include "engine/util/CLogFile.h"
#include "game/presentation/transition/CTimeWait.h"
#include "game/presentation/transition/CUpdateCross.h"
#include "game/screens/layout/ScreenMouse.h"
#include "platform/win/WinMessages.h"

#include <array>
#include <span>

namespace {

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;

// Hit order of each sub-menu's items: the last hit wins.
constexpr std::array<int, 6> kMainOrder = {1, 3, 4, 5, 2, 6};
constexpr std::array<int, 3> kScenarioOrder = {11, 12, 13};
constexpr std::array<int, 4> kAppendixOrder = {7, 8, 9, 10};

// The scenario sub-menu's label: a part of the button picture.
constexpr int kLabelSourceX = 0, kLabelSourceY = 80, kLabelW = 240, kLabelH = 48;
constexpr int kLabelX = 276, kLabelY = 450;

constexpr std::uint32_t kAttentionFadeMs = 500;
constexpr std::uint32_t kAttentionHoldMs = 2000;
constexpr std::uint32_t kBackgroundFadeMs = 3000;
constexpr std::uint32_t kMenuFadeMs = 1000;
constexpr std::uint32_t kBackFromLoadMs = 500;

std::span<const int> OrderOf(int subMenu)
{
    switch (subMenu) {
    case CTitle::kScenario:
        return kScenarioOrder;
    case CTitle::kAppendix:
        return kAppendixOrder;
    default:
        return kMainOrder;
    }
}

// Both edges count as inside: x 10 with width 20 covers 10 to 30. Rectangles that touch therefore
// share a line, where the hit order decides.
bool Inside(int x, int y, const LayoutRecord::LookRect& r)
{
    return r.x <= x && x <= r.x + r.w && r.y <= y && y <= r.y + r.h;
}

} // namespace

CTitle::CTitle()
{
    SetNames("CTitle", "CTitle::【タイトル】");
    SetPhase(0, &CTitle::Update);
    SetPhase(1, &CTitle::Redraw);
}

CTitle::~CTitle() = default;

void CTitle::SetServices(CDirectDrawSurface* back, CUpdateCross* cross, CTimeWait* wait)
{
    m_back = back;
    m_cross = cross;
    m_wait = wait;
}

bool CTitle::IsOne(const char* variable) const { return m_links.variable && m_links.variable(variable) == 1; }

// Used for both drawing and hit testing, so an item that is not drawn cannot be clicked. Items
// without a case of their own need no flag, only a number from 1 to kItems.
bool CTitle::IsShown(int item) const
{
    switch (item) {
    case 4:
        return IsOne("g_clear");
    case 5:
    case 11:
        return IsOne("g_clear_prologue");
    case 13:
        return IsOne("g_clear_easttown");
    default:
        return item >= 1 && item <= kItems;
    }
}

const char* CTitle::BackgroundName() const
{
    if (m_subMenu == kAppendix)
        return "Appendix_BG.bmp";
    // Tested before the prologue flag, so with both set the westtown picture is shown.
    if (IsOne("g_clear_westtown"))
        return "clearflag_westtown.bmp";
    if (IsOne("g_clear_prologue"))
        return "clearflag_prologue.bmp";
    return "firstplay.bmp";
}

void CTitle::Start(int mode)
{
    CBaseTask::Start(kDefaultPriority);
    if (m_links.enableTitleMenu)
        m_links.enableTitleMenu(0);
    m_held = m_click = m_backRequest = m_state = m_hovered = 0;
    m_movieFailed = false;
    m_layout = ScreenLayout(kItems);
    if (m_links.loadLayout)
        m_links.loadLayout(m_layout, kLayoutFile);
    const int format = m_back ? m_back->GetPixelFormat() : 8888;
    m_oldPicture.Release();
    m_oldPicture.Create(kScreenWidth, kScreenHeight, CDirectDrawSurface::kCapsSystemMemory, format);
    m_newPicture.Release();
    m_newPicture.Create(kScreenWidth, kScreenHeight, CDirectDrawSurface::kCapsSystemMemory, format);
    m_newPicture.Fill(255, 255, 255);
    m_buttons.Release();
    if (m_links.loadPicture)
        m_links.loadPicture(kButtonPicture, m_buttons);
    m_subMenu = kMain;
    // Mode 0 plays the whole opening, whose states load their own pictures; any other mode goes
    // straight to fading in the menu.
    if (mode == 0) {
        m_state = kMovie;
    } else {
        m_state = kMenuFade;
        LoadBackground();
    }
}

void CTitle::LoadBackground()
{
    m_background.Release();
    if (m_links.loadPicture)
        m_links.loadPicture(BackgroundName(), m_background);
}

// The caller composes m_newPicture and sets the next state first. The back buffer as it stands now
// is copied to be the picture the fade starts from.
void CTitle::FadeIn(std::uint32_t ms)
{
    if (m_back)
        m_oldPicture.Blt(0, 0, kScreenWidth, kScreenHeight, m_back, 0, 0, 0);
    // Without a fade the title goes on at once: a task ended in this pass
    // could not be listed again before the pass is over.
    if (!m_cross)
        return;
    Suspend(1);
    m_cross->Start(ms, m_back, &m_oldPicture, &m_newPicture, nullptr, this,
                   CBaseTask::Resume(&CBaseTask::OnTransitionEnd));
}

void CTitle::ShowPicture(const char* name, std::uint32_t ms)
{
    m_background.Release();
    if (m_links.loadPicture)
        m_links.loadPicture(name, m_background);
    // Wipes what an earlier fade left, so none of it shows if the picture does not load or does
    // not fill the screen.
    m_newPicture.Fill(0, 0, 0);
    m_newPicture.Blt(0, 0, kScreenWidth, kScreenHeight, &m_background, 0, 0, 0);
    FadeIn(ms);
}

void CTitle::Wait(std::uint32_t ms)
{
    // With no wait task the hold is skipped and the next Update simply takes the state already
    // set.
    if (!m_wait)
        return;
    Suspend(1);
    m_wait->Start(ms, this, CBaseTask::Resume(&CBaseTask::OnTransitionEnd));
}

// An empty saveFile starts the script without a save. The title menu, which Start disabled, is
// enabled again last, once this task has ended.
void CTitle::StartPlay(const char* script, std::string_view saveFile)
{
    if (m_links.stopMusic)
        m_links.stopMusic();
    if (m_links.setGameMode)
        m_links.setGameMode(0);
    if (m_links.startGame)
        m_links.startGame(script, saveFile);
    End();
    if (m_links.enableTitleMenu)
        m_links.enableTitleMenu(1);
}

void CTitle::OpenScreen(const char* name, const std::function<int(CBaseTask&)>& open, int resumeState)
{
    // A screen that is not there, or that refuses, leaves the menu as it is.
    if (!open) {
        EngineLog().Printf("CTitle::Update %s はありません", name);
        m_state = kMenu;
        return;
    }
    if (open(*this) != 1) {
        EngineLog().Printf("CTitle::Update %s を開けません", name);
        m_state = kMenu;
        return;
    }
    // Set only after the screen has opened, and before End, because this is where the title goes
    // on when it is listed again: the galleries come back through kMenuFade, the load screen
    // through kLoadChosen.
    m_state = resumeState;
    End();
}

// Most items only choose a state, which the next Update carries out; items 7 to 10 open their
// screen at once.
void CTitle::MenuAction(int item)
{
    switch (item) {
    case 1:
        m_state = kNewGame;
        break;
    case 2:
        m_state = kConfig;
        break;
    case 3:
        m_state = kLoad;
        break;
    case 4:
        m_state = kAppendixMenu;
        break;
    case 5:
        m_state = kScenarioMenu;
        break;
    case 6:
        if (m_links.requestQuit)
            m_links.requestQuit();
        break;
    case 7:
        OpenScreen("CModeSound", m_links.openMusicRoom, kMenuFade);
        break;
    case 8:
        OpenScreen("CModeCg", m_links.openCgGallery, kMenuFade);
        break;
    case 9:
        OpenScreen("CModeScene", m_links.openSceneReplay, kMenuFade);
        break;
    case 10:
        OpenScreen("CFlowChart", m_links.openFlowChart, kMenuFade);
        break;
    case 11:
        if (IsOne("g_clear_prologue"))
            m_state = kWestTown;
        break;
    case 12:
        // Does the same as a right click; Update tests the request after its switch, so it takes
        // effect in this same call.
        m_backRequest = 1;
        break;
    case 13:
        if (IsOne("g_clear_easttown"))
            m_state = kAlivi;
        break;
    default:
        break;
    }
}

void CTitle::Update()
{
    // Works by number: a click in any state from 0 to kSkipped jumps to the background. The value
    // given to a new state therefore decides whether a click can skip it.
    if (m_click && m_state >= 0 && m_state <= kSkipped)
        m_state = kSkipped;

    switch (m_state) {
    case kMovie:
        // A logo that cannot play goes on as if it had ended, so the title
        // never waits on an empty screen.
        m_movieFailed = !(m_links.playMovie && m_links.playMovie(kLogoMovie));
        m_state = kMovieWait;
        break;
    case kMovieWait:
        if (m_movieFailed || (m_links.isMovieFinished && m_links.isMovieFinished())) {
            // Set before ShowPicture, so the title goes on from the hold whether the fade suspends
            // it or there is no fade at all.
            m_state = kAttentionHold;
            ShowPicture(kAttention, kAttentionFadeMs);
        }
        break;
    case kAttentionHold:
        m_state = kBackground;
        Wait(kAttentionHoldMs);
        break;
    case kSkipped:
        m_state = kBackground;
        break;
    case kBackground:
        m_state = kBackgroundShown;
        ShowPicture(BackgroundName(), kBackgroundFadeMs);
        break;
    case kBackgroundShown:
        m_state = kMenuFade;
        break;
    case kMenuFade:
        if (m_links.isMusicPlaying && !m_links.isMusicPlaying() && m_links.playMusic)
            m_links.playMusic(kMusic);
        // Loaded again on every entry, because the picture depends on m_subMenu and the clear
        // flags, which may have changed.
        LoadBackground();
        // Must come before Draw, which adds the buttons only in kMenu; otherwise the fade would
        // end on a bare background.
        m_state = kMenu;
        Draw(&m_newPicture);
        FadeIn(kMenuFadeMs);
        break;
    case kMenu:
        // m_hovered comes from the HitTest of an earlier Update, so the click goes to the item
        // last found under the pointer.
        if (m_click && m_hovered >= 1 && m_hovered <= kItems)
            MenuAction(m_hovered);
        break;
    case kNewGame:
        StartPlay(kFirstScript, {});
        break;
    case kLoad:
        OpenScreen("CSaveLoad", m_links.openLoad, kLoadChosen);
        break;
    case kLoadChosen: {
        const std::string file = m_links.chosenFile ? m_links.chosenFile() : std::string();
        // An empty name means the load screen closed without a choice. The background is still
        // held, so the menu is composed from it again and faded in faster, in 500 ms instead of
        // 1000.
        if (!file.empty()) {
            StartPlay(kFirstScript, file);
        } else {
            m_state = kMenu;
            Draw(&m_newPicture);
            FadeIn(kBackFromLoadMs);
        }
        break;
    }
    case kConfig:
        OpenScreen("CConfig", m_links.openConfig, kMenuFade);
        break;
    case kAppendixMenu:
        // Only the sub-menu changes here; kMenuFade then loads the matching background and
        // composes its items.
        m_subMenu = kAppendix;
        m_state = kMenuFade;
        break;
    case kScenarioMenu:
        m_subMenu = kScenario;
        m_state = kMenuFade;
        break;
    case kWestTown:
        StartPlay(kWestTownScript, {});
        break;
    case kAlivi:
        StartPlay(kAliviScript, {});
        break;
    default:
        break;
    }

    // Placed after the switch to catch item 12's request as well. On the main menu there is
    // nothing to go back to, so the request is dropped below.
    if (m_backRequest && m_subMenu != kMain) {
        m_subMenu = kMain;
        m_state = kMenuFade;
    }
    // Runs after every state change of this call, so m_hovered is 0 as soon as the menu is left.
    HitTest();
    // Input lasts for one Update: a click that no state used is dropped and cannot fire later in
    // the menu.
    m_click = 0;
    m_backRequest = 0;
}

void CTitle::HitTest()
{
    m_hovered = 0;
    if (DialogOpen() || m_state != kMenu)
        return;
    int x = 0, y = 0;
    ScreenMouse::Read(m_links.mousePosition, x, y);
    // Every item is tried without stopping at a hit: a point inside both items 3 and 6 gives 6,
    // which comes later in the main order.
    for (int item : OrderOf(m_subMenu)) {
        const LayoutRecord& record = m_layout[item];
        // A record the layout did not fill is no button, even at (0, 0).
        if (IsShown(item) && !record.IsEmpty() && Inside(x, y, record.looks[LayoutRecord::kNormal]))
            m_hovered = item;
    }
}

void CTitle::Redraw() { Draw(m_back); }

void CTitle::Draw(CDirectDrawSurface* target)
{
    if (!target)
        return;
    target->Blt(0, 0, kScreenWidth, kScreenHeight, &m_background, 0, 0, 0);
    // During the opening only the background is drawn, since the buttons belong to kMenu alone.
    if (m_state == kMenu)
        DrawMenu(target);
}

void CTitle::DrawMenu(CDirectDrawSurface* target)
{
    for (int item : OrderOf(m_subMenu))
        if (IsShown(item))
            m_layout.DrawButton(target, &m_buttons, item, ScreenLayout::LookFor(m_hovered == item, m_held != 0));
    // Drawn after the buttons, so the label lies on top where they overlap.
    if (m_subMenu == kScenario)
        target->Blt(kLabelX, kLabelY, kLabelW, kLabelH, &m_buttons, kLabelSourceX, kLabelSourceY, 1);
}

LRESULT CTitle::OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_LBUTTONDOWN:
        m_held = 1;
        break;
    case WM_LBUTTONUP:
        // The release always lets go of the button; only the click waits
        // for the question to close.
        m_held = 0;
        if (!DialogOpen())
            m_click = 1;
        break;
    case WM_RBUTTONUP:
        if (!DialogOpen())
            m_backRequest = 1;
        break;
    default:
        break;
    }
    // The base class gets every message, including those handled above.
    return CBaseTask::OnMessage(hwnd, msg, wParam, lParam);
}
