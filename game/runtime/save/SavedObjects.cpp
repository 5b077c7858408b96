/*
 * Copies live image objects and zoom views into plain save records and rebuilds them through the
 * image object manager. Storing only reads the live object. Restoring depends on order, because
 * the manager's calls work on an object whose picture or fields must already be in place.
 */
#include "game/runtime/save/SavedObjects.h"

#include "game/presentation/image/CImageObjectManager.h"
#include "platform/text/ShiftJis.h"

#include <cstring>

namespace {

template <std::size_t N>
void CopyName(char (&out)[N], const std::string& name)
{
    std::memset(out, 0, N);
    // Cutting at N - 1 keeps a final zero, and cutting at a character boundary keeps a two-byte
    // character from being halved.
    const std::string_view cut = sjis::CutAtBoundary(name, N - 1);
    std::memcpy(out, cut.data(), cut.size());
}

} // namespace

SavedImageObject StoreImageObject(const ImageObject& object)
{
    // Without a surface the names stay empty and the zoom 0; the empty picture name later tells
    // RestoreImageObject to load nothing.
    SavedImageObject s;
    if (object.surface) {
        CObjectSurface::ImageInfo info = object.surface->GetImageInfo();
        CopyName(s.pictureName, info.imageName);
        CopyName(s.secondName, info.secondName);
        s.zoom = info.zoom;
    }
    s.effect = object.effect;
    s.effectFrame = object.effectFrame;
    s.visible = object.visible;
    s.inUse = object.inUse;
    s.drawMode = object.drawMode;
    s.x = object.x;
    s.y = object.y;
    s.drawPosition = object.index;
    return s;
}

void RestoreImageObject(CImageObjectManager& manager, ImageObject& object, const SavedImageObject& s)
{
    // Loading comes first because the second name belongs to the surface, which is tested again
    // afterwards.
    if (s.pictureName[0])
        manager.Load(&object, s.pictureName);
    if (object.surface)
        object.surface->GetImageInfo().secondName = s.secondName;
    object.effect = s.effect;
    object.inUse = s.inUse;
    object.drawMode = s.drawMode;
    object.x = s.x;
    object.y = s.y;
    object.index = s.drawPosition;
    manager.SetVisible(&object, s.visible);
    // The stored frame serves only as a flag: its number is not copied back, and a nonzero value
    // has the manager apply the effect set above.
    if (s.effectFrame)
        manager.ApplyEffect(&object, object.effect, 0);
    else
        object.effectFrame = 0;
    manager.SetZoom(&object, s.zoom);
}

SavedZoomView StoreZoomView(const ZoomObject& view)
{
    SavedZoomView s;
    s.effect = view.effect;
    s.reserved = view.reserved;
    s.visible = view.visible;
    s.inUse = view.inUse;
    const ZoomRect* rects[2] = {&view.dest, &view.source};
    std::int32_t* out[2] = {s.dest, s.source};
    for (int i = 0; i < 2; ++i) {
        out[i][0] = rects[i]->x;
        out[i][1] = rects[i]->y;
        out[i][2] = rects[i]->w;
        out[i][3] = rects[i]->h;
    }
    return s;
}

void RestoreZoomView(CImageObjectManager& manager, ZoomObject& view, const SavedZoomView& s)
{
    // The view is created before its fields are filled, so the saved values are the ones that
    // remain.
    manager.CreateZoom(&view);
    view.effect = s.effect;
    view.reserved = s.reserved;
    view.inUse = s.inUse;
    view.dest = ZoomRect{s.dest[0], s.dest[1], s.dest[2], s.dest[3]};
    view.source = ZoomRect{s.source[0], s.source[1], s.source[2], s.source[3]};
    view.visible = s.visible;
}
