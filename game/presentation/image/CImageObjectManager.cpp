/*
 * Changes and draws image objects and zoom views, whose state lives in the records passed in.
 * Pixel work on an object goes to its surface; effects are baked into a frame there, and
 * effectFrame tells Draw whether to show that frame or the plain picture. A zoom view is set up by
 * CreateZoom and given its rectangles; DrawZoom then renders the composed layers into the view's
 * own picture, which DrawZoomScaled puts on the target.
 */
#include "game/presentation/image/CImageObjectManager.h"

#include "engine/graphics/CDirectDrawSurface.h"
#include "game/presentation/image/CObjectSurface.h"

namespace {

bool HasTone(const ImageEffect& e) { return e.toneAmount + e.toneRed + e.toneGreen + e.toneBlue > 0; }

} // namespace

// Alpha, the draw offset, the index and the motion tracks are not touched here, so a fade that is
// active stays active.
int CImageObjectManager::Reset(ImageObject* object)
{
    if (!object)
        return 0;
    if (object->surface)
        object->surface->Reset();
    object->inUse = 0;
    object->visible = 0;
    object->drawMode = ImageObject::kDrawPicture;
    object->x = 0;
    object->y = 0;
    object->effect.toneAmount = 0;
    object->effect.toneRed = 0;
    object->effect.toneGreen = 0;
    object->effect.toneBlue = 0;
    if (object->surface)
        object->surface->SetZoom(100);
    // With tone and overlay gone, ApplyEffect bakes whatever effects are left, or sets effectFrame
    // to 0 when none are.
    object->effect.ClearOverlay();
    // Mono, nega-posi and reverse stay, so an object keeps them across
    // picture changes.
    ApplyEffect(object, object->effect, 0);
    return 1;
}

int CImageObjectManager::Load(ImageObject* object, std::string_view name)
{
    if (!object)
        return 0;
    Reset(object);
    if (object->surface)
        object->surface->LoadImageFile(name);
    // A frame baked during Reset dates from before the new picture was loaded. Setting this to 0
    // makes Draw show the plain picture until ApplyEffect runs again.
    object->effectFrame = 0;
    return 1;
}

int CImageObjectManager::SetVisible(ImageObject* object, int flag)
{
    if (!object)
        return 0;
    object->visible = flag;
    return 1;
}

int CImageObjectManager::SetPos(ImageObject* object, int x, int y)
{
    if (!object)
        return 0;
    object->x = x;
    object->y = y;
    return 1;
}

int CImageObjectManager::SetIndex(ImageObject& object, int index)
{
    object.index = index;
    return 1;
}

int CImageObjectManager::SetZoom(ImageObject* object, int percent)
{
    if (!object || !object->surface)
        return 0;
    object->surface->SetZoom(percent);
    return 1;
}

int CImageObjectManager::GetZoom(const ImageObject* object) const
{
    // A zoom of 0 here means there is no object or no surface to ask.
    if (!object || !object->surface)
        return 0;
    return object->surface->GetZoom();
}

int CImageObjectManager::SetTone(ImageObject* object, std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                                 std::uint8_t amount)
{
    if (!object)
        return 0;
    object->effect.toneAmount = amount;
    object->effect.toneRed = red;
    object->effect.toneGreen = green;
    object->effect.toneBlue = blue;
    return 1;
}

int CImageObjectManager::SetEffectImage(ImageObject* object, const char* name, int x, int y)
{
    if (!object)
        return 0;
    CObjectSurface::SetEffectImage(object->effect, name, x, y);
    // The call above is handed only the effect record, not the surface, so the change has to be
    // baked before Draw can show it.
    ApplyEffect(object, object->effect, 0);
    return 1;
}

int CImageObjectManager::ClearEffectImage(ImageObject* object)
{
    if (!object)
        return 0;
    CObjectSurface::ClearEffect(object->effect);
    // The effect may now be empty. ApplyEffect then answers 0, which is no failure, so its result
    // is ignored.
    ApplyEffect(object, object->effect, 0);
    return 1;
}

int CImageObjectManager::ApplyEffect(ImageObject* object, const ImageEffect& effect, int frame)
{
    if (!object)
        return 0;
    // An empty effect only switches Draw back to the plain picture; the surface's frames are not
    // released here.
    if (effect.IsEmpty()) {
        object->effectFrame = 0;
        return 0;
    }
    if (object->surface) {
        // A copy: the effect may be the one the frame list is about to drop.
        const ImageEffect baked = effect;
        // The frame list is set up anew before the effect goes in. Draw shows frame 0 and no
        // other, so that is the index to pass.
        object->surface->CreateFrames(1);
        object->surface->ApplyEffect(frame, baked);
    }
    object->effectFrame = 1;
    return 1;
}

int CImageObjectManager::LoadAnime(ImageObject* object, std::string_view name, int x, int y)
{
    if (!object || !object->surface)
        return 0;
    return object->surface->LoadAnime(name, x, y);
}

int CImageObjectManager::ClearAnime(ImageObject* object)
{
    if (!object || !object->surface)
        return 0;
    return object->surface->ClearAnime();
}

int CImageObjectManager::Draw(ImageObject* object, CDirectDrawSurface* target)
{
    if (!object)
        return 0;
    const int x = object->x + object->offsetX;
    const int y = object->y + object->offsetY;
    int alpha = 255;
    // A running fade takes precedence over the visible flag, so a hidden object can still be drawn
    // while it fades out. Without a fade, a visible object is drawn at full alpha 255.
    if (object->tracks[ImageObject::kFade].active)
        alpha = object->alpha;
    else if (!object->visible)
        return 0;
    CObjectSurface* surface = object->surface.get();
    // From here on the answer is 1 even if nothing gets drawn, as with a missing surface or
    // another draw mode; 0 is kept for a null or hidden object.
    if (!surface)
        return 1;
    if (object->drawMode == ImageObject::kDrawPicture) {
        if (object->effectFrame == 0)
            surface->Draw(target, x, y, alpha);
        else
            surface->DrawFrame(target, x, y, 0, alpha);
    } else if (object->drawMode == ImageObject::kDrawSequence) {
        surface->DrawAnimated(target, x, y, alpha);
    }
    return 1;
}

// Neither the visible flag nor the fade is looked at, so a caller that wants the animation hidden
// with its object must check that itself.
int CImageObjectManager::DrawAnime(ImageObject* object, CDirectDrawSurface* target)
{
    if (!object || !object->surface)
        return 0;
    return object->surface->DrawAnime(target, object->x + object->offsetX, object->y + object->offsetY);
}

int CImageObjectManager::CreateZoom(ZoomObject* view)
{
    if (!view)
        return 0;
    // The surface object is kept when a view is created again, but its picture is set up at
    // 800x600 each time.
    if (!view->surface)
        view->surface = std::make_unique<CObjectSurface>(m_files, m_anime);
    view->surface->Create(800, 600);
    InitZoom(*view);
    return 1;
}

// The view ends up in use but hidden. It needs both rectangles and its visible flag set before
// DrawZoom renders anything; its alpha and tracks are left as they were.
int CImageObjectManager::InitZoom(ZoomObject& view)
{
    view.effect = ImageEffect{};
    view.dest = ZoomRect{};
    view.source = ZoomRect{};
    view.inUse = 1;
    view.visible = 0;
    view.reserved = 0;
    return 1;
}

int CImageObjectManager::SetZoomDest(ZoomObject& view, int x, int y, int w, int h)
{
    view.dest = ZoomRect{x, y, w, h};
    return 1;
}

int CImageObjectManager::SetZoomSource(ZoomObject& view, int x, int y, int w, int h)
{
    view.source = ZoomRect{x, y, w, h};
    return 1;
}

int CImageObjectManager::UpdateZoom(ZoomObject* view, const ZoomRect&)
{
    return view ? 1 : 0;
}

int CImageObjectManager::DrawZoom(ZoomObject* view, CDirectDrawSurface* layers)
{
    if (!view)
        return 0;
    // A view that is unused, hidden or without a surface is skipped with 1; only a null view gives
    // 0.
    if (!view->inUse || !view->visible || !view->surface || !layers)
        return 1;
    CDirectDrawSurface* picture = view->surface->GetSurface();
    // Scaling happens here: a 400x300 source with an 800x600 destination is doubled. The shown
    // area is copied afresh on each call, so the effects below do not pile up from one call to the
    // next. Inversion comes before the tone, and swapping them would invert the tone's colour too.
    picture->StretchBlt(0, 0, view->dest.w, view->dest.h, layers, view->source.x, view->source.y, view->source.w,
                        view->source.h);
    if (view->effect.negaPosi == 1)
        picture->NegaPosi();
    // Only the view's destination size of its picture is ever shown.
    if (HasTone(view->effect))
        picture->ColorBlendRect(0, 0, view->dest.w, view->dest.h, view->effect.toneAmount, view->effect.toneRed,
                                view->effect.toneGreen, view->effect.toneBlue);
    return 1;
}

int CImageObjectManager::DrawZoomScaled(ZoomObject& view, CDirectDrawSurface* target)
{
    // A view that was never given a picture has nothing to draw, even while
    // its alpha runs.
    if (!view.surface || !target)
        return 1;
    CDirectDrawSurface* picture = view.surface->GetSurface();
    // An active alpha track draws the view even when it is not visible. Either way the picture is
    // read from its top left corner at destination size, because DrawZoom has already scaled it.
    if (view.tracks[ZoomObject::kAlpha].active)
        target->ZoomBitBltAlpha(view.dest.x, view.dest.y, picture, 0, 0, view.dest.w, view.dest.h, 1024, view.alpha, 0);
    else if (view.inUse && view.visible)
        target->Blt(view.dest.x, view.dest.y, view.dest.w, view.dest.h, picture, 0, 0, 0);
    return 1;
}
