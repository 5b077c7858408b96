/*
 * Keeps two fixed-size tables of pointers it does not own, each filled from index 0 up to its
 * count; a full table refuses the entry and stays unchanged.
 */
#include "game/screens/viewer/CViewerSurf.h"

#include "platform/text/ShiftJis.h"

CViewerSurf::CViewerSurf() : CViewerWindow("CViewerSurf", "CViewerSurf::【サーフェイスビュア】") {}

void CViewerSurf::ClearObjects()
{
    m_objects.fill(nullptr);
    m_objectCount = 0;
}

int CViewerSurf::AddObject(CObjectSurface* object)
{
    if (m_objectCount >= kMaxObjects)
        return 0;
    m_objects[m_objectCount++] = object;
    return 1;
}

void CViewerSurf::ClearSurfaces()
{
    // Resetting the whole entry drops the name along with the pointer.
    for (Registered& r : m_surfaces)
        r = Registered{};
    m_surfaceCount = 0;
}

int CViewerSurf::AddSurface(CDirectDrawSurface* surface, std::string_view name)
{
    if (m_surfaceCount >= kMaxSurfaces)
        return 0;
    m_surfaces[m_surfaceCount].surface = surface;
    m_surfaces[m_surfaceCount].name = std::string(sjis::CutAtBoundary(name, kMaxName));
    ++m_surfaceCount;
    return 1;
}

const std::string& CViewerSurf::GetSurfaceName(std::size_t i) const
{
    // Static because a reference is returned, which must outlive the call.
    static const std::string none;
    return i < m_surfaceCount ? m_surfaces[i].name : none;
}
