/*
 * Drives a picture gallery in two phases: hit testing, then Main, which runs either the list or
 * the full-screen viewer depending on m_state. Clicks in the list go to the gallery object, whose
 * answer OnClick turns into a state change, a page load or a replay. The viewer borrows
 * m_background for its fades, so going back to the list has to load the background again.
 */
#include "game/screens/cg/CModeCg.h"

#include "engine/util/CLogFile.h"
#include "game/presentation/transition/CUpdateCross.h"
#include "game/screens/layout/ScreenMouse.h"

namespace {

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;

} // namespace

CModeCg::CModeCg() : CThumbnailListScreen("CModeCg", "CModeCg::【[おまけ]ＣＧモード】")
{
    SetPhase(0, &CModeCg::HitTest);
    SetPhase(1, &CModeCg::Main);
}

CModeCg::~CModeCg() = default;

int CModeCg::ReadButtonLayout(std::string_view name)
{
    return ReadLayout(name, CgGallery::kLayoutCapacity);
}

int CModeCg::ReadCgList(std::string_view name)
{
    return ReadList(name);
}

void CModeCg::LoadResources()
{
    ReadButtonLayout(CgGallery::LayoutFileName());
    // A return from a replay shows the page it left.
    const int page = m_gallery.GetPages().GetPage();
    m_gallery.Reset();
    LoadPicture(CgGallery::CommonPictureName(), m_common);
    LoadPicture(CgGallery::BackgroundName(), m_background);
    ReadCgList(ExtraList::CgFileName());
    m_view.Release();
    const int format = Services().back ? Services().back->GetPixelFormat() : 8888;
    m_view.Create(kScreenWidth, kScreenHeight, CDirectDrawSurface::kCapsSystemMemory, format);
    // m_resuming is set only by Resume, so if the gallery was on page 3, a resume loads page 3 and
    // a plain start page 0.
    LoadThumbnails(m_resuming && page >= 0 ? page : 0);
}

void CModeCg::ReleaseResources()
{
    CThumbnailListScreen::ReleaseResources();
    m_view.Release();
}

int CModeCg::IsUnlocked(int page, int row) const
{
    if (!m_links.variables)
        return 0;
    return m_gallery.IsUnlocked(page, row, *m_links.variables, m_seen);
}

void CModeCg::OnClick(int record)
{
    if (!m_links.variables)
        return;
    const CgGalleryRequest r = m_gallery.OnClick(record, *m_links.variables, m_seen);
    switch (r.kind) {
    case CgGalleryRequest::kLeave:
        m_state = kLeave;
        break;
    case CgGalleryRequest::kQuit:
        if (m_links.requestQuit)
            m_links.requestQuit();
        break;
    case CgGalleryRequest::kLoadPage:
        LoadPicture(m_gallery.GetPages().ThumbnailPictureName(r.page), m_thumbnails);
        break;
    case CgGalleryRequest::kReplay:
        Replay(r.script, r.gameMode);
        break;
    case CgGalleryRequest::kView:
        // The viewer is entered only once the picture has loaded; otherwise the list stays.
        if (ShowImage(r.picture))
            m_state = kViewer;
        break;
    case CgGalleryRequest::kNone:
        break;
    }
}

int CModeCg::ShowImage(std::string_view name)
{
    if (name.empty())
        return 0;
    LoadPicture(name, m_view);
    // LoadPicture releases the surface first, so no width here means that nothing was loaded.
    if (m_view.GetWidth() <= 0) {
        EngineLog().Printf("CModeCg::ShowImage %.*s を読めません", static_cast<int>(name.size()), name.data());
        return 0;
    }
    const MenuScreenServices& s = Services();
    // The current screen becomes the fade's starting picture, which overwrites the list
    // background.
    if (s.back)
        m_background.Blt(0, 0, kScreenWidth, kScreenHeight, s.back, 0, 0, 0);
    // Without a fade the picture shows in the viewer's next frame.
    if (!s.cross || !s.back)
        return 1;
    FadeBetween(&m_background, &m_view);
    return 1;
}

// Answers 0 when no picture is left and also when the next one cannot be loaded; Viewer returns to
// the list in both cases.
int CModeCg::ShowNextImage()
{
    const std::string name = m_gallery.NextImage(m_seen);
    return name.empty() ? 0 : ShowImage(name);
}

void CModeCg::BackToList()
{
    LoadPicture(CgGallery::BackgroundName(), m_background);
    m_gallery.ResetScroll();
    // kEnter sends the list through Main's music check again.
    m_state = kEnter;
}

void CModeCg::Viewer()
{
    if (m_click) {
        // Used up here, so that one click moves on by one picture; the scrolled drawing below
        // waits for the next frame.
        m_click = 0;
        m_gallery.ResetScroll();
        if (!ShowNextImage())
            BackToList();
        return;
    }
    int x = 0, y = 0;
    ScreenMouse::Read(m_links.mousePosition, x, y);
    m_gallery.Scroll(x, y, m_view.GetWidth(), m_view.GetHeight());
    if (CDirectDrawSurface* back = Services().back)
        back->Blt(0, 0, kScreenWidth, kScreenHeight, &m_view, m_gallery.GetScrollX(), m_gallery.GetScrollY(), 0);
}

void CModeCg::Main()
{
    if (m_state == kViewer) {
        Viewer();
        return;
    }
    if (m_state == kEnter)
        PlayMusicIfSilent();
    Step();
}

void CModeCg::OnBack()
{
    if (m_state == kViewer)
        BackToList();
    else
        m_state = kLeave;
}
