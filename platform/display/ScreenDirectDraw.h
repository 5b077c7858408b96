// The DirectDraw object of the display: off-screen surfaces are memory as
// for every DirectDraw here, and a request for the primary surface (caps
// kCapsPrimarySurface) gives the screen: a surface whose Blt presents the
// source rectangle in the display window through a presenter.
#pragma once

#include "platform/display/DrawSurface.h"
#include "platform/display/Presenter.h"

#include <memory>

namespace platform {

class ScreenDirectDraw : public DirectDraw {
public:
    // DirectDraw's normal cooperative level: remembers the window.
    std::int32_t SetCooperativeLevel(HWND hwnd);
    std::int32_t CreateSurface(int width, int height, std::uint32_t caps, int format,
                               std::unique_ptr<DrawSurface>* out) override;
    HWND GetWindow() const { return m_hwnd; }

private:
    HWND m_hwnd = nullptr;
};

// The screen. Its size is the screen's (GetSystemMetrics), its format the
// display's; Blt accepts only a copy (rectangles of the same size) and
// shows it in the clipper's window, the destination being in screen
// coordinates as for a clipped primary surface.
class PrimarySurface final : public DrawSurface {
public:
    explicit PrimarySurface(int format) : m_format(format) {}

    // The clipper: the window whose client area the screen shows.
    void SetClipperWindow(HWND hwnd);
    HWND GetClipperWindow() const { return m_hwnd; }
    // The presenter showing the client area (made at the first Blt).
    Presenter* GetPresenter() const { return m_presenter.get(); }

    std::int32_t GetSurfaceDesc(SurfaceDesc* desc) const override;
    std::int32_t Lock(SurfaceDesc* desc, bool wait) override;
    std::int32_t Unlock() override { return kDrawErrNotLocked; }
    std::int32_t GetDC(PixelView* dc) override;
    std::int32_t ReleaseDC() override { return kDrawOk; }
    std::int32_t Restore() override { return kDrawOk; }
    bool IsLost() const override { return false; }
    std::int32_t Blt(const RECT* dstRect, DrawSurface* src, const RECT* srcRect) override;

private:
    int m_format;
    HWND m_hwnd = nullptr;
    std::unique_ptr<Presenter> m_presenter;
};

// The size of the picture the presenters show (the game's drawing size);
// 0 x 0 takes the size of the first source presented.
void SetDisplayPictureSize(int width, int height);

} // namespace platform
