// The one owner of the DirectDraw object: creates the primary surface
// bound to the main window, publishes the display's pixel format as the
// format code every surface takes, and keeps the program-wide list of live
// surfaces so that lost ones can be made again.
//
// The list remembers, for each surface loaded from a picture, the archive
// it came from, so a surface comes back with its own picture.
#pragma once

#include "engine/core/CMessageReceiver.h"
#include "platform/display/Presenter.h"
#include "platform/display/ScreenDirectDraw.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CArchive;
class CDirectDrawSurface;

// The program-wide surface list (one of the engine's global objects): each
// live surface once, in registration order.
class CSurfaceList {
public:
    struct Entry {
        CDirectDrawSurface* surface = nullptr;
        CArchive* source = nullptr;  // the archive of its picture, or null
    };

    void Add(CDirectDrawSurface* surface, CArchive* source);
    void Remove(CDirectDrawSurface* surface);
    void Clear() { m_entries.clear(); }
    const std::vector<Entry>& GetEntries() const { return m_entries; }
    std::size_t GetCount() const { return m_entries.size(); }

    // The list the manager's static operations work on; installed by the
    // engine globals (without them registration does nothing).
    static CSurfaceList* Installed();
    static CSurfaceList* Install(CSurfaceList* list);

private:
    std::vector<Entry> m_entries;
};

class CDirectDrawManager : public CMessageReceiver {
public:
    CDirectDrawManager();
    ~CDirectDrawManager() override;

    LRESULT OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    // 0; 1 when asked for GDI only; else the DirectDraw failure code.
    int Init(HWND hwnd, int fullScreen, int gdiOnly);
    // 0; 1 when the surface already holds a platform surface or there is no
    // DirectDraw object; else the failure code.
    int CreatePrimary(CDirectDrawSurface* surface);
    // 0 or the surface's creation failure; registers on success.
    int CreateSurface(CDirectDrawSurface* surface, int width, int height, std::uint32_t caps);
    // 0 or 1; registers on success (with the archive) and clears the dirty
    // rectangle.
    int LoadSurface(CDirectDrawSurface* surface, const char* name, std::uint32_t caps, CArchive* archive);

    static void RegisterSurface(CDirectDrawSurface* surface, CArchive* source = nullptr);
    static void UnregisterSurface(CDirectDrawSurface* surface);
    static void ClearSurfaces();
    static std::size_t GetSurfaceCount();

    // After display and palette changes: makes again every listed surface
    // that reports itself lost (the primary as the primary; a picture from
    // the archive it came from; any other empty at its size and caps).
    void Reload();
    // After a display-mode switch: the same.
    void CheckSurfaceLost();

    // 8888, 888, 565, 555 from the bits and masks, 0 for anything else (and
    // always 0 when running GDI only).
    int PixelFormatCode(const platform::PixelFormatMasks& format) const;

    platform::DirectDraw* GetDirectDraw() const { return m_directDraw.get(); }
    int GetFormat() const { return m_format; }
    void SetFormat(int code) { m_format = code; }
    void SetArchive(CArchive* archive) { m_archive = archive; }
    CArchive* GetArchive() const { return m_archive; }
    int IsGdiOnly() const { return m_gdiOnly; }

    // Tests make surfaces that can be lost through their own DirectDraw
    // object; the manager takes it instead of creating one in Init.
    void SetDirectDrawForTest(std::unique_ptr<platform::ScreenDirectDraw> directDraw);

private:
    void RemakeLostSurfaces();

    int m_gdiOnly = 0;
    CArchive* m_archive = nullptr;
    HWND m_hwnd = nullptr;
    int m_format = 0;
    std::unique_ptr<platform::ScreenDirectDraw> m_directDraw;
    std::unique_ptr<platform::ScreenDirectDraw> m_testDirectDraw;
};
