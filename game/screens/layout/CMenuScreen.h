// The life cycle every menu screen outside the title shares: opened by a
// task that then ends itself, it fades in over 500 ms, interacts, leaves
// (fading back to the play screen when the interpreter opened it) and ends,
// which calls its opener back once.
//
// The state machine runs in phase 1: 0 enter, 1 interact, 2 leave, 3 end.
// During each fade the screen is out of the task list; the fade's callback
// lists it again, so the next state runs in the frame after the fade.
#pragma once

#include "game/runtime/task/CBaseTask.h"

#include <cstdint>
#include <functional>

class CDirectDrawSurface;
class CUpdateCross;

// What a screen needs of the game around it.
struct MenuScreenServices {
    CDirectDrawSurface* back = nullptr;
    // The application's two work surfaces.
    CDirectDrawSurface* work[2] = {nullptr, nullptr};
    CUpdateCross* cross = nullptr;
    // The interpreter's task: a screen it opened fades back to play.
    const CBaseTask* interpreter = nullptr;
    std::function<int()> isYesNoOpen;
    // The play screen into target, with or without its windows and buttons.
    std::function<void(CDirectDrawSurface* target, int withWindows)> redrawPlay;
    // Takes the interpreter's overlays out (1); play puts them back.
    std::function<void(int flag)> suspendOverlays;
};

class CMenuScreen : public CBaseTask {
public:
    static constexpr std::uint32_t kFadeMs = 500;
    enum State : int { kEnter = 0, kInteract = 1, kLeave = 2, kEnd = 3 };
    enum class Overlays { kAlways, kWhenOpenedFromPlay, kNever };

    // How a screen's input handler treats the buttons.
    struct InputRules {
        bool pressGated = false;         // left press only while no question is open
        bool rightPressAnswered = false; // the right press is kept from later receivers
        bool rightReleaseAnswered = false;
    };

    CMenuScreen(const char* className, const char* description);
    ~CMenuScreen() override;

    void SetServices(MenuScreenServices services) { m_services = std::move(services); }

    // 1 opened, 0 refused (the screen already runs: nothing changes).
    int Open(CBaseTask* owner, Callback callback);
    // Phase 1.
    void Step();
    LRESULT OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Ends the screen at once without calling its opener back and releases
    // its pictures, also in the middle of one of its fades (whose end then
    // lists nothing again); 1. Play going back to the title closes its
    // screens so.
    int Close();
    // Listed, or out of the list for one of its fades.
    bool Running() const { return IsLinked() || m_fading; }
    // The completion callback of the screen's own fades: OnFadeEnd, unless
    // the screen was closed meanwhile.
    void FadeDone();
    // What a fade's end does: listed again.
    virtual void OnFadeEnd() { OnTransitionEnd(); }

    int GetState() const { return m_state; }
    int GetClick() const { return m_click; }
    int GetHeld() const { return m_held; }
    void SetState(int state) { m_state = state; }

protected:
    // Opening: the screen's pictures, layout and lists; ending: released.
    virtual void LoadResources() {}
    virtual void ReleaseResources() {}
    virtual void DrawScreen(CDirectDrawSurface* target) = 0;
    // State 1, after the drawing: act on the click.
    virtual void Interact() {}
    // A right release while no question is open.
    virtual void OnBack() { m_state = kLeave; }
    // State 2, once the fade back to play (if any) has started.
    virtual void Leaving() {}
    virtual Overlays OverlayRule() const { return Overlays::kNever; }
    // Whether the play screen of the fade out shows the windows and buttons.
    virtual bool FadeOutWithWindows() const { return true; }
    virtual InputRules Rules() const { return {}; }
    // The answer of an Open while the screen runs.
    virtual int AnswerWhenRunning() const { return 0; }

    bool DialogOpen() const { return m_services.isYesNoOpen && m_services.isYesNoOpen(); }
    bool OpenedFromPlay() const;
    const MenuScreenServices& Services() const { return m_services; }

    std::int32_t m_click = 0;
    std::int32_t m_held = 0;
    std::int32_t m_state = kEnter;

    // A 500-ms cross-fade from the back surface to the first work surface,
    // the screen out of the list until it is over.
    void Fade();
    // A 500-ms cross-fade on the back surface from old to fresh, the screen
    // out of the list until FadeDone.
    void FadeBetween(CDirectDrawSurface* old, CDirectDrawSurface* fresh);

private:
    MenuScreenServices m_services;
    bool m_fading = false;
};
