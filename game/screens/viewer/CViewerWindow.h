// What the five debug viewers share: a game task that also holds a window
// object for a modeless dialog. The game never creates the dialogs nor
// starts the viewers, so the window stays empty and showing or hiding acts
// on nothing; only the data that the rest of the game hands to the viewers
// takes effect.
#pragma once

#include "engine/app/CMAVWindow.h"
#include "game/runtime/task/CBaseTask.h"

#include <string>

class CViewerWindow : public CBaseTask {
public:
    CViewerWindow(std::string className, std::string description);
    ~CViewerWindow() override = default;

    // Shows (1) or hides (0) the dialog; without a window nothing happens.
    void Show(int flag);
    // 1 when the dialog window exists and is visible.
    int IsVisible() const;

    // The dialog's title as the viewer last set it.
    const std::string& GetTitle() const { return m_title; }

protected:
    void SetTitle(std::string title) { m_title = std::move(title); }
    HWND GetWindow() const { return m_window.GetHandle(); }

private:
    CMAVWindow m_window;
    bool m_visible = false;
    std::string m_title;
};
