// The screen: the primary surface, the back surface everything is drawn
// into and a 24-bit snapshot of it; presents the back surface's dirty
// rectangle once a frame and paces the frames, and switches between window
// and full screen.
//
// It is a task (phase 0 "CDraw::Flip", linked last in every pass) and,
// through its display part, a message receiver that keeps the picture
// across activation and display changes.
#pragma once

#include "engine/app/CDisplayMode.h"
#include "engine/app/CFrameTimer.h"
#include "engine/core/CTask.h"
#include "engine/graphics/CDIB.h"
#include "engine/graphics/CDirectDrawSurface.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {
class Presenter;
}

class CDirectDrawManager;

class CDraw : public CTask, public CDisplayMode {
public:
    static constexpr std::uint32_t kTaskPriority = 0xFFFFFFFE;

    CDraw();
    ~CDraw() override;

    // Answers 1; failures are noted in the engine log (a back surface that
    // cannot be made also shows a box, and the back surface becomes a DIB).
    int Init(HWND hwnd, int width, int height, int fullScreen, std::uint32_t backCaps, int gdiOnly);
    // Phase 0: present unless someone else presents, then wait out the frame.
    void Flip();

    CDirectDrawSurface* GetBackSurface() { return &m_back; }
    CDirectDrawSurface* GetPrimarySurface() { return &m_primary; }
    CDIB* GetSnapshot() { return &m_snapshot; }
    static CDirectDrawManager* GetDirectDrawManager();

    void SetFps(int fps) { m_frameRate.SetFps(fps); }
    const CFrameRate& GetFrameRate() const { return m_frameRate; }
    void SetExternalPresent(int flag) { m_externalPresent = flag; }
    int GetExternalPresent() const { return m_externalPresent; }
    int IsSwitching() const { return m_switching; }

    // Answers 0.
    int SetFullScreen(int flag);

    // The display part's handler (runs CDisplayMode's first); answers 0.
    LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    void Present();
    // Without a DirectDraw format: the whole back DIB into the window.
    void PresentDib();
    void TakeSnapshot();
    // Copies the back surface aside and back around a mode switch.
    bool SaveBack(CDirectDrawSurface* saved);
    void RestoreBack(CDirectDrawSurface* saved);

    int m_switching = 0;
    int m_externalPresent = 0;
    CFrameRate m_frameRate;
    CDirectDrawSurface m_primary;
    CDirectDrawSurface m_back;
    CDIB m_snapshot;
    // The window's picture when there is no primary surface to show it.
    std::unique_ptr<platform::Presenter> m_dibPresenter;
    std::vector<std::uint8_t> m_dibPixels;
};
