#include "game/screens/cg/CModeCg.h"

#include "engine/util/CLogFile.h"
#include "game/presentation/transition/CUpdateCross.h"
#include "platform/win/WinMessages.h"

namespace {

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
constexpr std::uint8_t kDarkenLevel = 128;

} // namespace

CModeCg::CModeCg() : CMenuScreen("CModeCg", "CModeCg::【[おまけ]ＣＧモード】")
{
    SetPhase(0, &CModeCg::HitTest);
    SetPhase(1, &CModeCg::Main);
}

CModeCg::~CModeCg() = default;

int CModeCg::Start(CBaseTask* owner, Callback callback)
{
    if (IsLinked())
        return 0;
    m_keptOwner = owner;
    m_keptCallback = callback;
    m_replayKept = false;
    return Open(owner, std::move(callback));
}

int CModeCg::Resume()
{
    if (IsLinked() || !m_replayKept) {
        EngineLog().Printf("CModeCg::Resume 戻る画面がありません");
        return 0;
    }
    m_replayKept = false;
    m_resuming = true;
    const int opened = Open(m_keptOwner, m_keptCallback);
    m_resuming = false;
    if (m_links.setTitleMenuText)
        m_links.setTitleMenuText(0);
    if (m_links.enableTitleMenu)
        m_links.enableTitleMenu(0);
    return opened;
}

void CModeCg::LoadPicture(std::string_view name, CDirectDrawSurface& surface)
{
    surface.Release();
    if (m_links.loadPicture)
        m_links.loadPicture(name, surface);
}

int CModeCg::ReadButtonLayout(std::string_view name)
{
    ScreenLayout& layout = m_gallery.GetPages().GetLayout();
    layout = ScreenLayout(CgGallery::kLayoutCapacity);
    if (m_links.loadLayout)
        m_links.loadLayout(layout, name);
    return 1;
}

int CModeCg::ReadCgList(std::string_view name)
{
    ExtraList& list = m_gallery.GetPages().GetList();
    list.Clear();
    if (m_links.loadList)
        m_links.loadList(list, name);
    return 1;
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
    LoadThumbnails(m_resuming && page >= 0 ? page : 0);
}

void CModeCg::ReleaseResources()
{
    m_background.Release();
    m_common.Release();
    m_thumbnails.Release();
    m_view.Release();
}

void CModeCg::LoadThumbnails(int page)
{
    if (m_gallery.GetPages().SelectPage(page))
        LoadPicture(m_gallery.GetPages().ThumbnailPictureName(page), m_thumbnails);
}

int CModeCg::IsUnlocked(int page, int row) const
{
    if (!m_links.variables)
        return 0;
    return m_gallery.IsUnlocked(page, row, *m_links.variables, m_seen);
}

void CModeCg::HitTest()
{
    int x = 0, y = 0;
    if (m_links.mousePosition)
        m_links.mousePosition(x, y);
    m_hovered = m_gallery.GetPages().GetLayout().HitTest(x, y, DialogOpen());
}

void CModeCg::DrawScreen(CDirectDrawSurface* target)
{
    if (!target)
        return;
    target->Blt(0, 0, kScreenWidth, kScreenHeight, &m_background, 0, 0, 0);
    const ThumbnailPages& pages = m_gallery.GetPages();
    const ScreenLayout& layout = pages.GetLayout();
    const int first = pages.GetFirstThumbnailRecord();
    for (int record = 1; record < first; ++record)
        layout.DrawButton(target, &m_common, record, pages.LookOf(record, m_hovered, m_held != 0));
    for (int row = 0; row < ThumbnailPages::kRows; ++row) {
        const int record = first + row;
        const ThumbnailPages::Thumbnail t = ThumbnailPages::DescribeThumbnail(
            pages.EntryAt(row), IsUnlocked(pages.GetPage(), row) != 0, record == m_hovered);
        if (!t.drawn)
            continue;
        const LayoutRecord::LookRect& r = layout[record].looks[LayoutRecord::kNormal];
        if (t.unlocked)
            target->Blt(r.x, r.y, r.w, r.h, &m_thumbnails, r.sourceX, r.sourceY, 1);
        else
            target->Blt(r.x, r.y, r.w, r.h, &m_common, 0, 0, 1);
        if (t.darkened)
            target->ColorBlendRect(r.x, r.y, r.w, r.h, kDarkenLevel, 0, 0, 0);
    }
}

void CModeCg::Interact()
{
    if (m_click)
        OnClick(m_hovered);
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
        if (ShowImage(r.picture))
            m_state = kViewer;
        break;
    case CgGalleryRequest::kNone:
        break;
    }
}

void CModeCg::Replay(const std::string& script, int gameMode)
{
    if (m_links.stopMusic)
        m_links.stopMusic();
    // A scene that cannot start leaves the gallery as it was.
    if (!m_links.startGame || !m_links.startGame(script)) {
        EngineLog().Printf("CModeCg::OnClick %s を再生できません", script.c_str());
        if (m_links.playMusic)
            m_links.playMusic(kMusic);
        return;
    }
    if (m_links.setGameMode)
        m_links.setGameMode(gameMode);
    // The opener waits for the return from play rather than being called
    // now, beside the replaying interpreter.
    m_keptOwner = GetOwner();
    m_keptCallback = GetCallback();
    m_replayKept = true;
    SetOwner(nullptr);
    SetCallback(nullptr);
    End();
    if (m_links.setTitleMenuText)
        m_links.setTitleMenuText(1);
    if (m_links.enableTitleMenu)
        m_links.enableTitleMenu(1);
}

int CModeCg::ShowImage(std::string_view name)
{
    if (name.empty())
        return 0;
    LoadPicture(name, m_view);
    if (m_view.GetWidth() <= 0) {
        EngineLog().Printf("CModeCg::ShowImage %.*s を読めません", static_cast<int>(name.size()), name.data());
        return 0;
    }
    const MenuScreenServices& s = Services();
    if (s.back)
        m_background.Blt(0, 0, kScreenWidth, kScreenHeight, s.back, 0, 0, 0);
    // Without a fade the picture shows in the viewer's next frame.
    if (!s.cross || !s.back)
        return 1;
    Suspend(1);
    s.cross->Start(kFadeMs, s.back, &m_background, &m_view, nullptr, this,
                   CBaseTask::Resume(&CMenuScreen::OnFadeEnd));
    return 1;
}

int CModeCg::ShowNextImage()
{
    const std::string name = m_gallery.NextImage(m_seen);
    return name.empty() ? 0 : ShowImage(name);
}

void CModeCg::BackToList()
{
    LoadPicture(CgGallery::BackgroundName(), m_background);
    m_gallery.ResetScroll();
    m_state = kEnter;
}

void CModeCg::Viewer()
{
    if (m_click) {
        m_click = 0;
        m_gallery.ResetScroll();
        if (!ShowNextImage())
            BackToList();
        return;
    }
    int x = 0, y = 0;
    if (m_links.mousePosition)
        m_links.mousePosition(x, y);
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
    if (m_state == kEnter) {
        if (m_links.isMusicPlaying && !m_links.isMusicPlaying() && m_links.playMusic)
            m_links.playMusic(kMusic);
        LoadThumbnails(m_gallery.GetPages().GetPage());
    }
    Step();
}

void CModeCg::OnBack()
{
    if (m_state == kViewer)
        BackToList();
    else
        m_state = kLeave;
}

LRESULT CModeCg::OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return CMenuScreen::OnMessage(hwnd, msg, wParam, lParam);
}
