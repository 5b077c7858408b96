// The image objects and zoom views as the composition draws them.
#include "game/runtime/interpreter/CGameMain.h"

#include "game/presentation/image/CImageObjectManager.h"

#include <algorithm>

// Draws positions first to last, both included, and returns how many pictures were drawn. The
// range is cut to what exists: -5 to 3 begins at 0.
int CGameMain::DrawImages(CDirectDrawSurface* target, int first, int last)
{
    CImageObjectManager* manager = m_pictures.services.images;
    if (!manager || !target)
        return 0;
    int drew = 0;
    for (int k = std::max(first, 0); k <= last && k < m_pictures.Count(); ++k) {
        // The order list turns a drawing position into a slot; with order {2, 0}, position 0 draws
        // slot 2, and position 2, past the list's end, draws slot 2 itself.
        const int slot = k < static_cast<int>(m_pictures.order.size()) ? m_pictures.order[k] : k;
        if (ImageObject* o = m_pictures.Image(slot))
            drew += manager->Draw(o, target) ? 1 : 0;
    }
    return drew;
}

void CGameMain::DrawImageAnimations(CDirectDrawSurface* target)
{
    CImageObjectManager* manager = m_pictures.services.images;
    if (!manager || !target)
        return;
    for (ImageObject& o : m_pictures.images)
        manager->DrawAnime(&o, target);
}

void CGameMain::UpdateZoomObjects(CDirectDrawSurface* target)
{
    CImageObjectManager* manager = m_pictures.services.images;
    if (!manager || !target)
        return;
    // DrawZoom must run before DrawZoomScaled for each view.
    for (ZoomObject& z : m_pictures.zooms) {
        manager->DrawZoom(&z, &m_pictures.frame);
        manager->DrawZoomScaled(z, target);
    }
}
