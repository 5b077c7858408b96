/*
 * Owns the primary and back surfaces, shows the back surface once per task step and switches
 * between window and full screen. Drawing gathers in the back surface's dirty rectangle; Flip
 * calls Present, which copies that part to the primary, or the whole picture through PresentDib
 * when there is no usable DirectDraw format. Init must have created the surfaces and the snapshot
 * before SetFullScreen runs. A mode switch can lose surfaces, so the picture is carried over in a
 * system-memory copy, or in the snapshot when the display changes from outside.
 */
#include "engine/app/CDraw.h"

#include "engine/app/CDirectDrawManager.h"
#include "engine/app/CEngineGlobals.h"
#include "engine/app/CMAVWindow.h"
#include "engine/util/CLogFile.h"
#include "platform/display/DisplayMode.h"
#include "platform/display/PixelCopy.h"
#include "platform/display/ScreenDirectDraw.h"
#include "platform/msgbox/MessageBox.h"
#include "platform/win/WinMessages.h"
#include "platform/window/Menu.h"
#include "platform/window/SystemMetrics.h"
#include "platform/window/Window.h"

#include <algorithm>
#include <cstdio>

namespace {

// Null for other codes; Present then logs the number alone.
const char* FlipErrorName(std::int32_t hr)
{
    switch (hr) {
    case platform::kDrawErrInvalidRect: return "DDERR_INVALIDRECT";
    case platform::kDrawErrInvalidParams: return "DDERR_INVALIDPARAMS";
    case platform::kDrawErrOutOfMemory: return "DDERR_OUTOFMEMORY";
    case platform::kDrawErrGeneric: return "DDERR_GENERIC";
    default: return nullptr;
    }
}

// Besides naming messages for the log, this table decides which of them make WndProc reload lost
// surfaces, so adding an entry adds a trigger.
const char* DisplayMessageName(UINT msg)
{
    switch (msg) {
    case WM_SYSCOLORCHANGE: return "WM_SYSCOLORCHANGE";
    case WM_DEVMODECHANGE: return "WM_DEVMODECHANGE";
    case WM_DISPLAYCHANGE: return "WM_DISPLAYCHANGE";
    case WM_QUERYNEWPALETTE: return "WM_QUERYNEWPALETTE";
    case WM_PALETTEISCHANGING: return "WM_PALETTEISCHANGING";
    case WM_PALETTECHANGED: return "WM_PALETTECHANGED";
    default: return nullptr;
    }
}

// Code 0 has no masks to ask, so the display mode is requested at 24 bits; 565 gives 16.
int BitsOf(int code) { return code == 0 ? 24 : static_cast<int>(platform::MasksOfFormat(code).bitCount); }

} // namespace

CDraw::CDraw()
{
    // Both bases have a SetName, so each call names its base.
    CTask::SetName("CDraw::Flip");
    CDisplayMode::SetName("CDraw");
    SetPhase(0, &CDraw::Flip);
}

CDraw::~CDraw() = default;

CDirectDrawManager* CDraw::GetDirectDrawManager() { return EngineDirectDrawManager(); }

int CDraw::Init(HWND hwnd, int width, int height, int fullScreen, std::uint32_t backCaps, int gdiOnly)
{
    CDirectDrawManager* manager = GetDirectDrawManager();
    CReceiverList* receivers = CMAVWindow::ReceiverListOf(hwnd);
    // The flag starts at 0 even when full screen is asked for; SetFullScreen sets it once the mode
    // has been switched. Set also records the desktop size while the desktop's own mode is still
    // active.
    Set(hwnd, width, height, 0);
    platform::SetDisplayPictureSize(width, height);

    if (!manager) {
        EngineLog().Printf("DirectDrawManagerの初期化に失敗");
        return 1;
    }
    // A failure is only logged, because GDI-only mode also answers nonzero here. With no
    // DirectDraw object the primary is refused too, and drawing continues through PresentDib.
    if (manager->Init(hwnd, fullScreen, gdiOnly) != 0)
        EngineLog().Printf("DirectDrawManagerの初期化に失敗");
    if (receivers)
        receivers->Add(manager);
    if (manager->CreatePrimary(&m_primary) != 0)
        EngineLog().Printf("PrimarySurfaceの作成に失敗");

    const int result = manager->CreateSurface(&m_back, width, height, backCaps);
    if (result != 0) {
        EngineLog().Printf("SecondarySurfaceの作成に失敗");
        char text[64];
        std::snprintf(text, sizeof text, "SecondarySurfaceの作成に失敗%d", result);
        platform::MessageBox("", text);
        // The second attempt uses format 0 for the back surface. The primary gets 0 as well, since
        // that is what makes Present take the PresentDib route.
        manager->SetFormat(0);
        m_primary.SetPixelFormat(0);
        manager->CreateSurface(&m_back, width, height, backCaps);
    }
    m_back.SetBackBuffer(1);

    if (receivers)
        receivers->Add(static_cast<CDisplayMode*>(this));
    SetFps(30);
    // The snapshot exists before a switch to full screen can need it.
    m_snapshot.Create(width, height, 1, 24);
    // Comes last because the switch saves the back surface and may have to remake every listed
    // surface.
    if (fullScreen)
        SetFullScreen(1);
    return 1;
}

void CDraw::Flip()
{
    if (!m_externalPresent)
        Present();
    // The wait holds the frame rate even when the presenting is done elsewhere.
    m_frameRate.Wait();
}

void CDraw::Present()
{
    if (m_primary.GetPixelFormat() == 0 || !m_primary.GetSurface() || !m_back.GetSurface()) {
        PresentDib();
        m_back.ClearDirtyRect();
        return;
    }
    const int width = m_back.GetWidth();
    const int height = m_back.GetHeight();
    RECT src;
    m_back.GetDirtyRect(&src);
    // While the menu bar is out the dirty rectangle is set aside and everything below the menu's
    // height is sent: with a height of 20, rows 20 to 599 of an 800 x 600 picture.
    if (IsFullScreen() && m_menuHeight > 0)
        src = RECT{0, m_menuHeight, width, height};
    // A rectangle reaching outside the surface would be refused whole and
    // that frame's drawing lost: present what lies inside it.
    src.left = std::max<std::int32_t>(src.left, 0);
    src.top = std::max<std::int32_t>(src.top, 0);
    src.right = std::min<std::int32_t>(src.right, width);
    src.bottom = std::min<std::int32_t>(src.bottom, height);
    std::int32_t hr = platform::kDrawOk;
    // With nothing drawn since the last frame the rectangle is empty, and the blit is skipped
    // without counting as an error.
    if (src.right > src.left && src.bottom > src.top) {
        POINT origin{0, 0};
        // The primary is addressed in screen coordinates. With the client area at (100, 80), the
        // source (10, 10, 50, 50) goes to (110, 90, 150, 130), the same size, so nothing is
        // stretched.
        platform::ClientToScreen(m_hwnd, &origin);
        const RECT dst{src.left + origin.x, src.top + origin.y, src.right + origin.x, src.bottom + origin.y};
        hr = m_primary.GetSurface()->Blt(&dst, m_back.GetSurface(), &src);
    }
    m_back.ClearDirtyRect();
    if (hr != platform::kDrawOk) {
        if (const char* name = FlipErrorName(hr))
            EngineLog().Printf("flip %s", name);
        EngineLog().Printf("Flip %x", static_cast<unsigned>(hr));
    }
}

// Sends the whole picture and ignores the dirty rectangle. It applies only to a back surface of
// format 0, whose pixels are read through CDIB.
void CDraw::PresentDib()
{
    if (m_back.GetPixelFormat() != 0 || !m_back.IsCreated() || !platform::IsWindow(m_hwnd))
        return;
    const int width = m_back.GetWidth(), height = m_back.GetHeight();
    const int format = platform::DisplayFormatCode();
    // The presenter is kept between frames and replaced when the window or the picture size
    // differs.
    if (!m_dibPresenter || m_dibPresenter->GetWindow() != m_hwnd || m_dibPresenter->GetWidth() != width ||
        m_dibPresenter->GetHeight() != height)
        m_dibPresenter = platform::CreatePresenter(m_hwnd, width, height, format);
    const int pitch = width * platform::BytesPerPixel(format);
    // Rows are packed without padding: 800 pixels of 4 bytes make a pitch of 3200, and 600 rows
    // need 1,920,000 bytes. The buffer is a member, so an unchanged size allocates nothing.
    m_dibPixels.resize(static_cast<std::size_t>(pitch) * static_cast<std::size_t>(height));
    platform::PixelView screen{m_dibPixels.data(), pitch, width, height, format};
    platform::CopyPixels(screen, 0, 0, width, height, m_back.CDIB::GetDC(), 0, 0);
    m_dibPresenter->Present(m_dibPixels.data(), pitch, RECT{0, 0, width, height});
}

// Does nothing without a snapshot or when the back surface will not give up its pixels; in either
// case the earlier snapshot stays as it was.
void CDraw::TakeSnapshot()
{
    if (!m_snapshot.IsCreated())
        return;
    platform::PixelView from;
    if (m_back.GetDC(&from) != 0)
        return;
    platform::CopyPixels(m_snapshot.GetDC(), 0, 0, m_snapshot.GetWidth(), m_snapshot.GetHeight(), from, 0, 0);
    m_back.ReleaseDC(from);
}

// The copy lives in system memory, which a display mode switch does not lose, and has the back
// surface's own format. On false there is nothing to restore, and SetFullScreen leaves the restore
// out.
bool CDraw::SaveBack(CDirectDrawSurface* saved)
{
    if (saved->Create(m_back.GetWidth(), m_back.GetHeight(), CDirectDrawSurface::kCapsSystemMemory,
                      m_back.GetPixelFormat()) != 0)
        return false;
    saved->Blt(0, 0, m_back.GetWidth(), m_back.GetHeight(), &m_back, 0, 0, 0);
    return true;
}

void CDraw::RestoreBack(CDirectDrawSurface* saved)
{
    m_back.Blt(0, 0, m_back.GetWidth(), m_back.GetHeight(), saved, 0, 0, 0);
    // Marks everything dirty, so that the next Present sends the full picture and not just what is
    // drawn after the switch.
    m_back.AddDirtyRect(0, 0, m_back.GetWidth(), m_back.GetHeight());
}

int CDraw::SetFullScreen(int flag)
{
    CDirectDrawManager* manager = GetDirectDrawManager();
    // Display messages that arrive during the switch must not start a reload in WndProc;
    // CheckSurfaceLost does that work below, after the mode has changed.
    m_switching = 1;
    const int bits = BitsOf(m_back.GetPixelFormat());
    if (flag) {
        platform::SetWindowPos(m_hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        // Takes Move out of the system menu so that the window cannot be moved from there; the
        // GetSystemMenu call in the other branch resets the menu and brings it back.
        platform::RemoveMenu(platform::GetSystemMenu(m_hwnd, 0), SC_MOVE, MF_BYCOMMAND);
        CDirectDrawSurface saved;
        // Must precede the mode switch, after which the back surface may be lost and remade empty.
        const bool kept = SaveBack(&saved);
        platform::SetDisplayMode(m_gameWidth, m_gameHeight, bits);
        m_fullScreen = 1;
        if (manager)
            manager->CheckSurfaceLost();
        if (kept)
            RestoreBack(&saved);
        RECT r;
        GetWindowRectFor(&r);
        platform::MoveWindow(m_hwnd, r.left, r.top, r.right - r.left, r.bottom - r.top, 1);
    } else {
        platform::SetWindowPos(m_hwnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        platform::GetSystemMenu(m_hwnd, 1);
        CDirectDrawSurface saved;
        const bool kept = SaveBack(&saved);
        platform::SetDisplayMode(m_desktopWidth, m_desktopHeight, bits);
        m_fullScreen = 0;
        // No menu rows are held back in a window, so Present returns to the dirty rectangle.
        m_menuHeight = 0;
        if (manager)
            manager->CheckSurfaceLost();
        if (kept)
            RestoreBack(&saved);
        CenterWindow();
        // A window of the game's size would not fit on a screen that narrow.
        if (platform::GetSystemMetrics(SM_CXSCREEN) == m_gameWidth) {
            m_switching = 0;
            // Recurses once at most, since the full-screen branch never calls back.
            return SetFullScreen(1);
        }
    }
    m_switching = 0;
    return 0;
}

LRESULT CDraw::OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return WndProc(hwnd, msg, wParam, lParam);
}

LRESULT CDraw::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The base class goes first, for the size limits and the menu bar; its answer is not used, and
    // this method answers 0 for every message.
    CDisplayMode::OnMessage(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_ACTIVATEAPP:
        if (wParam == 0) {
            // wParam 0 means that the application is losing activation. The picture is taken
            // before the mode switch, while the back surface still holds it.
            TakeSnapshot();
            if (IsFullScreen())
                SetFullScreen(0);
        }
        break;
    case WM_DESTROY:
        if (IsFullScreen())
            SetFullScreen(0);
        // Follows the switch, which still needs the list to remake lost surfaces. After this, a
        // late display message finds nothing to reload.
        CDirectDrawManager::ClearSurfaces();
        break;
    default:
        if (const char* name = DisplayMessageName(msg)) {
            EngineLog().Printf("CDraw::WndProcに%sが来たよ", name);
            if (!m_switching) {
                // Only what was really lost is made again; the snapshot goes
                // back only into a back surface that came back empty.
                const bool backLost = m_back.GetSurface() && m_back.GetSurface()->IsLost();
                if (CDirectDrawManager* manager = GetDirectDrawManager())
                    manager->Reload();
                // backLost was read before Reload, because a remade surface no longer reports
                // itself lost.
                if (backLost)
                    m_back.CopyFromDIB(m_snapshot);
            }
        }
        break;
    }
    return 0;
}
