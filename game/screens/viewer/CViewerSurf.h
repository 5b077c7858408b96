// The surface viewer: the object pictures the interpreter builds and the
// pictures registered by name, for a dialog that previews and dumps them.
#pragma once

#include "game/screens/viewer/CViewerWindow.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

class CDirectDrawSurface;
class CObjectSurface;

class CViewerSurf : public CViewerWindow {
public:
    static constexpr std::size_t kMaxObjects = 100;
    static constexpr std::size_t kMaxSurfaces = 100;
    static constexpr std::size_t kMaxName = 259;

    CViewerSurf();

    void ClearObjects();
    // 1 registered, 0 when kMaxObjects are registered already.
    int AddObject(CObjectSurface* object);
    void ClearSurfaces();
    // 1 registered, 0 when kMaxSurfaces are registered already.
    int AddSurface(CDirectDrawSurface* surface, std::string_view name);

    std::size_t GetObjectCount() const { return m_objectCount; }
    CObjectSurface* GetObject(std::size_t i) const { return i < m_objectCount ? m_objects[i] : nullptr; }
    std::size_t GetSurfaceCount() const { return m_surfaceCount; }
    CDirectDrawSurface* GetSurface(std::size_t i) const { return i < m_surfaceCount ? m_surfaces[i].surface : nullptr; }
    const std::string& GetSurfaceName(std::size_t i) const;

private:
    struct Registered {
        CDirectDrawSurface* surface = nullptr;
        std::string name;
    };
    std::array<CObjectSurface*, kMaxObjects> m_objects{};
    std::size_t m_objectCount = 0;
    std::array<Registered, kMaxSurfaces> m_surfaces{};
    std::size_t m_surfaceCount = 0;
};
