// The composition of the play screen: the picture layer from the image
// objects with the letterbox bars above the background, the movie frame,
// and the still the menu screens take. The message display draws the
// windows and choices over it; the bar, the dialog and the overlays come
// after that in their own tasks.
#include "game/runtime/interpreter/CGameMain.h"

#include "engine/util/CMouse.h"
#include "game/presentation/image/CObjectSurface.h"

#include <algorithm>

namespace {

// The letterbox bars at their full level, and their step per composition.
constexpr int kLetterboxTop = 60;
constexpr int kLetterboxBottom = 152;
constexpr int kLetterboxStep = 10;

// Whether the object, drawn as it stands, hides everything under it: shown
// whole (not fading), with an opaque picture at least as large as the screen.
bool CoversScreen(const ImageObject& object)
{
    if (!object.visible || object.tracks[ImageObject::kFade].active || !object.surface)
        return false;
    if (object.drawMode != ImageObject::kDrawPicture || object.effectFrame != 0)
        return false;
    if (object.surface->GetZoom() != 100)
        return false;
    CDirectDrawSurface* picture = object.surface->GetSurface();
    const int x = object.x + object.offsetX;
    const int y = object.y + object.offsetY;
    // A picture with its own alpha may let the target show through.
    return picture && !picture->HasAlpha() && x <= 0 && y <= 0 &&
           x + picture->GetWidth() >= PictureLayer::kWidth && y + picture->GetHeight() >= PictureLayer::kHeight;
}

ImageObject* AtPosition(PictureLayer& layer, int position)
{
    if (position < 0 || position >= layer.Count())
        return nullptr;
    return layer.Image(position < static_cast<int>(layer.order.size()) ? layer.order[position] : position);
}

} // namespace

void CGameMain::InitPlayScreen()
{
    for (CDirectDrawSurface* s : {&m_pictures.frame, &m_pictures.oldFrame}) {
        s->Release();
        s->Create(PictureLayer::kWidth, PictureLayer::kHeight, CDirectDrawSurface::kCapsSystemMemory, m_surfaceFormat);
        s->Fill(0, 0, 0);
    }
    m_letterboxOn = 0;
    m_letterboxLevel = 0;
}

void CGameMain::Draw() { Render(m_target); }

void CGameMain::Render(CDirectDrawSurface* target)
{
    if (!target)
        return;
    EnsureFrameSurfaces();
    // Only what this frame draws into the alpha plane may mask the rain.
    target->GetAlphaPlane().Fill(0);
    if (m_movieWait) {
        // The movie's frame over the picture layer, and nothing else.
        target->Blt(0, 0, PictureLayer::kWidth, PictureLayer::kHeight, &m_pictures.frame, 0, 0, 0);
        DrawMovie(target);
        return;
    }
    if (m_animationRunning) {
        const bool running = StepObjectAnimations() || m_letterboxLevel > 0 || m_letterboxOn;
        if (!running) {
            m_animationRunning = 0;
            ComposeFrame(&m_pictures.frame);
        }
        ComposeFrame(target);
    } else {
        target->Blt(0, 0, PictureLayer::kWidth, PictureLayer::kHeight, &m_pictures.frame, 0, 0, 0);
    }
    DrawMaskHover(target, CMouse::GetX(), CMouse::GetY());
}

void CGameMain::ComposeFrame(CDirectDrawSurface* target)
{
    if (!target)
        return;
    // The background is expected to cover the screen; where it does not,
    // what the target held before must not show through.
    const ImageObject* first = AtPosition(m_pictures, 0);
    if (!first || !CoversScreen(*first))
        target->Fill(0, 0, 0);
    DrawImages(target, 0, 0);
    // The bars lie above the background and below everything else.
    DrawScope(target);
    DrawImages(target, 1, PictureLayer::kMaxImages - 1);
}

void CGameMain::SetScope(int on, int atOnce)
{
    m_letterboxOn = on ? 1 : 0;
    if (atOnce)
        m_letterboxLevel = m_letterboxOn ? 255 : 0;
}

void CGameMain::DrawScope(CDirectDrawSurface* target)
{
    const int step = m_letterboxOn ? kLetterboxStep : -kLetterboxStep;
    m_letterboxLevel = std::clamp(m_letterboxLevel + step, 0, 255);
    if (m_letterboxLevel < 1 || !target)
        return;
    const int top = m_letterboxLevel * kLetterboxTop / 255;
    const int bottom = m_letterboxLevel * kLetterboxBottom / 255;
    target->FillRect(0, 0, PictureLayer::kWidth, top, 0, 0, 0);
    target->FillRect(0, PictureLayer::kHeight - bottom, PictureLayer::kWidth, bottom, 0, 0, 0);
}

void CGameMain::Redraw(CDirectDrawSurface* target, int windows)
{
    Render(target);
    UpdateZoomObjects(target);
    if (windows == 1) {
        DrawAll(target);
        if (m_links.drawSystemBar)
            m_links.drawSystemBar(target);
    }
}
