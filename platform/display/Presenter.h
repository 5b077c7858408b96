// What shows the game's picture in a window: our stand-in for the primary
// surface. It keeps the last picture presented (as the screen would), takes
// the changed rectangle of the back surface's pixels and shows the whole
// picture again, with the window's drawn menu bar over it.
//
// SdlPresenter shows it through an SDL renderer; MemoryPresenter only keeps
// it, so tests can look at what was presented.
#pragma once

#include "platform/display/PixelFormat.h"
#include "platform/win/WinTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

// The display's pixel format: 8888 unless MORIHA2_PIXEL_FORMAT names 555,
// 565, 888 or 8888 (anything else: a line on standard error, and 8888).
int DisplayFormatCode();
// What DirectDraw would report of a surface format code: bits and channel
// masks (all 0 for code 0 and unknown codes, which no display has).
struct PixelFormatMasks {
    std::uint32_t bitCount = 0;
    std::uint32_t redMask = 0;
    std::uint32_t greenMask = 0;
    std::uint32_t blueMask = 0;
};
PixelFormatMasks MasksOfFormat(int code);

class Presenter {
public:
    Presenter(HWND hwnd, int width, int height, int format);
    virtual ~Presenter();
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    HWND GetWindow() const { return m_hwnd; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetFormat() const { return m_format; }

    // Takes rect (cut to the picture; nothing when empty) of pixels (rows
    // pitch bytes apart, the picture's format and size) and shows the
    // picture. Answers 0, or a failure code of the display.
    int Present(const std::uint8_t* pixels, int pitch, const RECT& rect);
    // Shows the kept picture again (the menu bar changed, the window was
    // uncovered; after a device reset everything is uploaded again).
    void Refresh(bool deviceReset);

    // The picture as last presented, GetPitch bytes per row.
    const std::uint8_t* GetPicture() const { return m_picture.data(); }
    int GetPitch() const { return m_pitch; }
    // How many presents took place and the rectangle of the last one.
    int GetPresentCount() const { return m_presents; }
    const RECT& GetLastRect() const { return m_lastRect; }

    // The presenter showing hwnd's client area, or null.
    static Presenter* ForWindow(HWND hwnd);

    // The window is going: let go of what was made for it.
    virtual void ReleaseNative() {}

protected:
    // Shows the picture after rect (possibly empty) changed in it.
    virtual int Show(const RECT& rect, bool everything) = 0;

private:
    HWND m_hwnd;
    int m_width;
    int m_height;
    int m_format;
    int m_pitch;
    std::vector<std::uint8_t> m_picture;
    int m_presents = 0;
    RECT m_lastRect;
};

class MemoryPresenter final : public Presenter {
public:
    using Presenter::Presenter;

protected:
    int Show(const RECT& rect, bool everything) override;
};

// Makes the presenter for a window: the installed factory's when there is
// one (tests install memory presenters), else an SDL presenter for a window
// with an SDL window, else a memory presenter.
using PresenterFactory = std::function<std::unique_ptr<Presenter>(HWND, int width, int height, int format)>;
void SetPresenterFactory(PresenterFactory factory);
std::unique_ptr<Presenter> CreatePresenter(HWND hwnd, int width, int height, int format);

} // namespace platform
