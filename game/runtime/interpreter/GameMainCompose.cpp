// The composition of the play screen: the picture layer from the image
// objects with the letterbox bars above the background, the movie frame,
// and the still the menu screens take. The message display draws the
// windows and choices over it; the bar, the dialog and the overlays come
// after that in their own tasks.
#include "game/runtime/interpreter/CGameMain.h"

#include "game/presentation/image/CImageObjectManager.h"
#include "game/presentation/image/CObjectSurface.h"

#include <algorithm>

namespace {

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
           x + picture->GetWidth() >= PlayScreen::kWidth && y + picture->GetHeight() >= PlayScreen::kHeight;
}

} // namespace

void CGameMain::InitPlayScreen()
{
    for (CDirectDrawSurface* s : {&m_screen.frame, &m_screen.oldFrame, &m_screen.movieFrame}) {
        s->Release();
        s->Create(PlayScreen::kWidth, PlayScreen::kHeight, CDirectDrawSurface::kCapsSystemMemory, m_surfaceFormat);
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
    // Only what this frame draws into the alpha plane may mask the rain.
    target->GetAlphaPlane().Fill(0);
    if (m_movieWait) {
        target->Blt(0, 0, PlayScreen::kWidth, PlayScreen::kHeight, &m_screen.frame, 0, 0, 0);
        if (m_links.copyMovieFrame)
            m_links.copyMovieFrame(m_screen.movieFrame);
        target->Blt(0, 0, PlayScreen::kWidth, PlayScreen::kHeight, &m_screen.movieFrame, 0, 0, 0);
        return;
    }
    if (m_animationRunning) {
        const bool running = StepImageTracks() || m_letterboxLevel > 0 || m_letterboxOn;
        if (!running) {
            m_animationRunning = 0;
            ComposeFrame(&m_screen.frame);
        }
        ComposeFrame(target);
    } else {
        target->Blt(0, 0, PlayScreen::kWidth, PlayScreen::kHeight, &m_screen.frame, 0, 0, 0);
    }
    DrawMaskHover(target);
}

int CGameMain::ComposeFrame(CDirectDrawSurface* target)
{
    if (!target)
        return 0;
    const int count = static_cast<int>(m_screen.objects.size());
    ImageObject* first = count > 0 ? ObjectAtPosition(0) : nullptr;
    // The background is expected to cover the screen; where it does not,
    // what the target held before must not show through.
    if (!first || !CoversScreen(*first))
        target->Fill(0, 0, 0);
    if (count == 0) {
        DrawScope(target);
        return 0;
    }
    int drawn = 0;
    for (int k = 0; k < count; ++k) {
        if (ImageObject* object = ObjectAtPosition(k); object && m_screen.images)
            drawn |= m_screen.images->Draw(object, target);
        // The bars lie above the background and below everything else.
        if (k == 0)
            DrawScope(target);
    }
    return drawn;
}

ImageObject* CGameMain::ObjectAtPosition(int position)
{
    const int count = static_cast<int>(m_screen.objects.size());
    if (position < 0 || position >= count)
        return nullptr;
    int slot = position;
    if (!m_screen.drawOrder.empty())
        slot = position < static_cast<int>(m_screen.drawOrder.size()) ? m_screen.drawOrder[position] : -1;
    if (slot < 0 || slot >= count)
        return nullptr;
    return &m_screen.objects[static_cast<std::size_t>(slot)];
}

void CGameMain::DrawImageAnimations(CDirectDrawSurface* target)
{
    if (!target || !m_screen.images)
        return;
    for (ImageObject& object : m_screen.objects)
        m_screen.images->DrawAnime(&object, target);
}

void CGameMain::SetScope(int on, int atOnce)
{
    m_letterboxOn = on ? 1 : 0;
    if (atOnce)
        m_letterboxLevel = m_letterboxOn ? 255 : 0;
}

void CGameMain::DrawScope(CDirectDrawSurface* target)
{
    const int step = m_letterboxOn ? PlayScreen::kLetterboxStep : -PlayScreen::kLetterboxStep;
    m_letterboxLevel = std::clamp(m_letterboxLevel + step, 0, 255);
    if (m_letterboxLevel < 1 || !target)
        return;
    const int top = m_letterboxLevel * PlayScreen::kLetterboxTop / 255;
    const int bottom = m_letterboxLevel * PlayScreen::kLetterboxBottom / 255;
    target->FillRect(0, 0, PlayScreen::kWidth, top, 0, 0, 0);
    target->FillRect(0, PlayScreen::kHeight - bottom, PlayScreen::kWidth, bottom, 0, 0, 0);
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
