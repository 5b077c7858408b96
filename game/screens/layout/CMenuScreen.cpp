/*
 * Drives a menu screen through enter, interact, leave and end, one step per pass of the task list.
 * The step sets m_state to the next state before it starts a fade, because the task is suspended
 * during the fade and resumes straight into that state. Messages between steps only record m_held
 * and m_click, or ask to leave; the interact step draws first, then lets the subclass act on the
 * click. Fades share the two work surfaces: 0 holds the picture to arrive at, 1 a copy of what the
 * back surface shows.
 */
#include "game/screens/layout/CMenuScreen.h"

#include "engine/graphics/CDirectDrawSurface.h"
#include "game/presentation/transition/CUpdateCross.h"
#include "platform/win/WinMessages.h"

namespace {

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;

} // namespace

CMenuScreen::CMenuScreen(const char* className, const char* description)
{
    SetNames(className, description);
    // A subclass may put its own method in phase 1; it must then call Step itself to keep the life
    // cycle going.
    SetPhase(1, &CMenuScreen::Step);
}

CMenuScreen::~CMenuScreen() = default;

bool CMenuScreen::OpenedFromPlay() const
{
    // The null test matters: without it a screen with no owner would match an unset interpreter
    // and count as opened from play.
    return m_services.interpreter && GetOwner() == m_services.interpreter;
}

int CMenuScreen::Open(CBaseTask* owner, Callback callback)
{
    // Running also covers a screen that is suspended for a fade, so it cannot be started a second
    // time while it is out of the list.
    if (Running())
        return AnswerWhenRunning();
    SetOwner(owner);
    SetCallback(std::move(callback));
    Start(kDefaultPriority);
    m_click = m_held = 0;
    m_state = kEnter;
    LoadResources();
    return 1;
}

void CMenuScreen::Fade()
{
    CDirectDrawSurface* fresh = m_services.work[0];
    CDirectDrawSurface* old = m_services.work[1];
    // The fade writes its result to the back surface, so the old picture has to be copied away
    // first.
    if (old && m_services.back)
        old->Blt(0, 0, kScreenWidth, kScreenHeight, m_services.back, 0, 0, 0);
    // Without a fade the next state runs in the next frame all the same: a
    // task ended in this pass could not be listed again before it is over.
    if (!m_services.cross || !fresh || !old)
        return;
    FadeBetween(old, fresh);
}

void CMenuScreen::FadeBetween(CDirectDrawSurface* old, CDirectDrawSurface* fresh)
{
    Suspend(1);
    // Stands in for the list membership that Suspend has just taken away; Running and FadeDone
    // both depend on it.
    m_fading = true;
    m_services.cross->Start(kFadeMs, m_services.back, old, fresh, nullptr, this,
                            CBaseTask::Resume(&CMenuScreen::FadeDone));
}

void CMenuScreen::FadeDone()
{
    // Close clears the flag, so a fade that finishes after it does not list the closed screen
    // again.
    if (!m_fading)
        return;
    m_fading = false;
    OnFadeEnd();
}

int CMenuScreen::Close()
{
    if (!Running())
        return 1;
    m_fading = false;
    SetOwner(nullptr);
    // Owner and callback go before End, so that ending finds nobody to call.
    SetCallback(nullptr);
    End();
    ReleaseResources();
    return 1;
}

void CMenuScreen::Step()
{
    switch (m_state) {
    case kEnter: {
        const Overlays rule = OverlayRule();
        if ((rule == Overlays::kAlways || (rule == Overlays::kWhenOpenedFromPlay && OpenedFromPlay())) &&
            m_services.suspendOverlays)
            m_services.suspendOverlays(1);
        if (m_services.work[0])
            DrawScreen(m_services.work[0]);
        m_state = kInteract;
        Fade();
        break;
    }
    case kInteract:
        DrawScreen(m_services.back);
        Interact();
        // Cleared after Interact, so one release of the button is acted on in one step only.
        m_click = 0;
        break;
    case kLeave:
        m_state = kEnd;
        // With play as opener, this step starts the fade and kEnd runs in a later step. Otherwise
        // both states are finished in this one call.
        if (OpenedFromPlay()) {
            if (m_services.redrawPlay && m_services.work[0])
                m_services.redrawPlay(m_services.work[0], FadeOutWithWindows() ? 1 : 0);
            Fade();
            Leaving();
            break;
        }
        Leaving();
        // Left to the title (or another screen): ended in this frame.
        [[fallthrough]];
    case kEnd:
        End();
        ReleaseResources();
        break;
    default:
        break;
    }
}

LRESULT CMenuScreen::OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    const InputRules rules = Rules();
    const bool dialog = DialogOpen();
    switch (msg) {
    case WM_LBUTTONDOWN:
        if (!rules.pressGated || !dialog)
            m_held = 1;
        break;
    case WM_LBUTTONUP:
        // The release always lets go of the button; only the click waits
        // for the question to close.
        m_held = 0;
        if (!dialog)
            m_click = 1;
        break;
    case WM_RBUTTONDOWN:
        if (rules.rightPressAnswered) {
            // The base class still sees the message, but its answer is replaced by 1.
            CBaseTask::OnMessage(hwnd, msg, wParam, lParam);
            return 1;
        }
        break;
    case WM_RBUTTONUP:
        // While a question is open the right release does not leave the screen and goes to the
        // base class like other messages.
        if (!dialog) {
            OnBack();
            if (rules.rightReleaseAnswered) {
                CBaseTask::OnMessage(hwnd, msg, wParam, lParam);
                return 1;
            }
        }
        break;
    default:
        break;
    }
    return CBaseTask::OnMessage(hwnd, msg, wParam, lParam);
}
