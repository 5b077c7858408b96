/*
 * Creates the primary surface and the other surfaces against one DirectDraw object and makes lost
 * ones again. Init has to run first, because CreatePrimary refuses to work without the object;
 * CreatePrimary then sets m_format, which CreateSurface and LoadSurface hand to the surfaces they
 * make. Successful creations enter the installed surface list, and RemakeLostSurfaces walks that
 * list and sends each lost surface back through the same three methods. Without an installed list,
 * registration and remaking do nothing.
 */
#include "engine/app/CDirectDrawManager.h"

#include "engine/graphics/CDirectDrawSurface.h"
#include "engine/util/CLogFile.h"

#include <algorithm>

namespace {
// Not owned here: Install only swaps the pointer, so whoever installs a list must keep it alive
// until another one, or null, takes its place.
CSurfaceList* g_surfaceList = nullptr;
}

// A surface already listed keeps its place, so the list stays in order of first registration and
// holds no duplicates.
void CSurfaceList::Add(CDirectDrawSurface* surface, CArchive* source)
{
    for (Entry& e : m_entries)
        if (e.surface == surface) {
            // A null source leaves the remembered archive alone, so registering again without one
            // does not lose where the picture came from.
            if (source)
                e.source = source;
            return;
        }
    m_entries.push_back(Entry{surface, source});
}

// The remaining entries keep their order; a surface that is not listed changes nothing.
void CSurfaceList::Remove(CDirectDrawSurface* surface)
{
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [surface](const Entry& e) { return e.surface == surface; }),
                    m_entries.end());
}

CSurfaceList* CSurfaceList::Installed() { return g_surfaceList; }

// Hands back the previous list so that the caller can reinstall it later; null leaves no list
// installed.
CSurfaceList* CSurfaceList::Install(CSurfaceList* list)
{
    CSurfaceList* old = g_surfaceList;
    g_surfaceList = list;
    return old;
}

CDirectDrawManager::CDirectDrawManager() { SetName("CDirectDrawManager"); }

CDirectDrawManager::~CDirectDrawManager() = default;

// CDraw::Init puts the manager among the receivers, but it reacts to no message itself: CDraw
// calls Reload and CheckSurfaceLost directly.
LRESULT CDirectDrawManager::OnMessage(HWND, UINT, WPARAM, LPARAM) { return 0; }

void CDirectDrawManager::SetDirectDrawForTest(std::unique_ptr<platform::ScreenDirectDraw> directDraw)
{
    m_testDirectDraw = std::move(directDraw);
}

int CDirectDrawManager::Init(HWND hwnd, int /*fullScreen*/, int gdiOnly)
{
    EngineLog().Printf("CDirectDrawManager::Init()");
    m_directDraw.reset();
    // Only the entries are dropped; the surfaces themselves are not touched.
    ClearSurfaces();
    if (gdiOnly) {
        // m_directDraw stays null in this mode, so a later CreatePrimary answers 1 and never sets
        // a format.
        m_gdiOnly = 1;
        return 1;
    }
    m_gdiOnly = 0;
    // The test object is moved out, so it serves one Init; the next call creates a
    // ScreenDirectDraw unless another was set.
    m_directDraw = m_testDirectDraw ? std::move(m_testDirectDraw) : std::make_unique<platform::ScreenDirectDraw>();
    EngineLog().Printf("DirectDrawCreate = %d", 0);
    // Normal cooperative level, in full screen too: the switch is ours.
    const std::int32_t hr = m_directDraw->SetCooperativeLevel(hwnd);
    EngineLog().Printf("SetCooperativeLevel = %d", static_cast<int>(hr));
    if (hr != platform::kDrawOk) {
        m_directDraw.reset();
        return hr;
    }
    m_hwnd = hwnd;
    return 0;
}

// Bit count and masks must both match. At 16 bits the green mask decides: 0x07E0 has six bits and
// gives 565, 0x03E0 has five and gives 555. A 32-bit format with red and blue exchanged gives 0.
int CDirectDrawManager::PixelFormatCode(const platform::PixelFormatMasks& f) const
{
    if (m_gdiOnly)
        return 0;
    if (f.redMask == 0xFF0000 && f.greenMask == 0x00FF00 && f.blueMask == 0x0000FF) {
        if (f.bitCount == 32)
            return 8888;
        if (f.bitCount == 24)
            return 888;
    }
    if (f.bitCount == 16 && f.greenMask == 0x07E0 && f.redMask == 0xF800 && f.blueMask == 0x001F)
        return 565;
    if (f.bitCount == 16 && f.greenMask == 0x03E0 && f.redMask == 0x7C00 && f.blueMask == 0x001F)
        return 555;
    return 0;
}

int CDirectDrawManager::CreatePrimary(CDirectDrawSurface* surface)
{
    if (!surface || surface->GetSurface() || !m_directDraw)
        return 1;
    std::unique_ptr<platform::DrawSurface> primary;
    const std::int32_t hr =
        m_directDraw->CreateSurface(0, 0, platform::kCapsPrimarySurface, platform::DisplayFormatCode(), &primary);
    if (hr != platform::kDrawOk)
        return hr;
    // The clipper keeps what is shown inside the main window's client area.
    EngineLog().Printf("CreateClipper = %d", 0);
    // The unchecked cast relies on the DirectDraw object, a test's own included, answering
    // kCapsPrimarySurface with a PrimarySurface.
    static_cast<platform::PrimarySurface*>(primary.get())->SetClipperWindow(m_hwnd);
    EngineLog().Printf("SetHWnd = %d", 0);

    platform::SurfaceDesc desc;
    primary->GetSurfaceDesc(&desc);
    const int code = PixelFormatCode(platform::MasksOfFormat(desc.format));
    // Taken from what was really created, not from what was asked for. Surfaces made from now on
    // use this code, and 0 also turns off Reload and CheckSurfaceLost.
    m_format = code;
    surface->Attach(std::move(primary), code);
    surface->SetPixelFormat(code);
    RegisterSurface(surface);
    surface->SetPrimary(1);
    surface->SetMemoryCaps(platform::kCapsVideoMemory);
    return 0;
}

int CDirectDrawManager::CreateSurface(CDirectDrawSurface* surface, int width, int height, std::uint32_t caps)
{
    if (!surface)
        return 1;
    const int result = surface->CreateSurface(m_directDraw.get(), width, height, caps, m_format);
    if (result == 0) {
        RegisterSurface(surface);
        surface->ClearDirtyRect();
    }
    return result;
}

// Whatever the cause of a failed load, the answer is 1 and nothing is registered.
int CDirectDrawManager::LoadSurface(CDirectDrawSurface* surface, const char* name, std::uint32_t caps,
                                    CArchive* archive)
{
    if (!surface)
        return 1;
    if (surface->LoadImageFile(m_directDraw.get(), name, caps, m_format, archive) != 0)
        return 1;
    RegisterSurface(surface, archive);
    surface->ClearDirtyRect();
    return 0;
}

void CDirectDrawManager::RegisterSurface(CDirectDrawSurface* surface, CArchive* source)
{
    if (surface && g_surfaceList)
        g_surfaceList->Add(surface, source);
}

void CDirectDrawManager::UnregisterSurface(CDirectDrawSurface* surface)
{
    if (g_surfaceList)
        g_surfaceList->Remove(surface);
}

void CDirectDrawManager::ClearSurfaces()
{
    if (g_surfaceList)
        g_surfaceList->Clear();
}

std::size_t CDirectDrawManager::GetSurfaceCount() { return g_surfaceList ? g_surfaceList->GetCount() : 0; }

void CDirectDrawManager::RemakeLostSurfaces()
{
    if (!g_surfaceList)
        return;
    // Making a surface again registers it again; walk a copy.
    const std::vector<CSurfaceList::Entry> entries = g_surfaceList->GetEntries();
    for (const CSurfaceList::Entry& e : entries) {
        CDirectDrawSurface* s = e.surface;
        // Entries that hold no platform surface, or one that is still intact, are left as they
        // are.
        platform::DrawSurface* native = s->GetSurface();
        if (!native || !native->IsLost())
            continue;
        if (s->IsPrimary()) {
            // CreatePrimary refuses a surface that still holds a platform surface, so the old one
            // goes first. It also sets m_format again, so entries after the primary are made in
            // the display's current format.
            s->ReleaseSurface();
            CreatePrimary(s);
            continue;
        }
        // Size, caps and name are copied before the release because the remake below needs them
        // afterwards.
        const int width = s->GetWidth(), height = s->GetHeight();
        const std::uint32_t caps = s->GetMemoryCaps();
        const std::string name = s->GetFileName();
        s->ReleaseSurface();
        if (!name.empty()) {
            if (LoadSurface(s, name.c_str(), caps, e.source) != 0)
                EngineLog().Printf("CDirectDrawManager::Reload %s could not be loaded again", name.c_str());
        } else if (CreateSurface(s, width, height, caps) != 0) {
            EngineLog().Printf("CDirectDrawManager::Reload a %dx%d surface could not be made again", width, height);
        }
    }
}

void CDirectDrawManager::Reload()
{
    if (m_format == 0)
        return;
    EngineLog().Printf("CDirectDrawManager::Reload");
    RemakeLostSurfaces();
}

void CDirectDrawManager::CheckSurfaceLost()
{
    if (m_format == 0)
        return;
    EngineLog().Printf("check surface lost");
    RemakeLostSurfaces();
}
