#include "game/screens/scene/CModeScene.h"

#include "engine/util/CLogFile.h"

namespace {

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
constexpr std::uint8_t kDarkenLevel = 128;

} // namespace

CModeScene::CModeScene() : CMenuScreen("CModeScene", "CModeScene::【[おまけ]回想モード】")
{
    SetPhase(0, &CModeScene::HitTest);
    SetPhase(1, &CModeScene::Main);
}

CModeScene::~CModeScene() = default;

int CModeScene::Start(CBaseTask* owner, Callback callback)
{
    if (IsLinked())
        return 0;
    m_keptOwner = owner;
    m_keptCallback = callback;
    m_replayKept = false;
    m_scenes.GetPages().ForgetPage();
    return Open(owner, std::move(callback));
}

int CModeScene::Resume()
{
    // Without a replay to come back from there is no opener to return to.
    if (IsLinked() || !m_replayKept) {
        EngineLog().Printf("CModeScene::Resume 戻る画面がありません");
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

void CModeScene::OnFadeEnd()
{
    OnTransitionEnd();
    if (m_links.setGameMode)
        m_links.setGameMode(0);
}

void CModeScene::LoadPicture(std::string_view name, CDirectDrawSurface& surface)
{
    surface.Release();
    if (m_links.loadPicture)
        m_links.loadPicture(name, surface);
}

int CModeScene::ReadButtonLayout(std::string_view name)
{
    ScreenLayout& layout = m_scenes.GetPages().GetLayout();
    layout = ScreenLayout(SceneReplay::kLayoutCapacity);
    if (m_links.loadLayout)
        m_links.loadLayout(layout, name);
    return 1;
}

int CModeScene::ReadSceneList(std::string_view name)
{
    ExtraList& list = m_scenes.GetPages().GetList();
    list.Clear();
    if (m_links.loadList)
        m_links.loadList(list, name);
    return 1;
}

void CModeScene::LoadResources()
{
    ReadButtonLayout(SceneReplay::LayoutFileName());
    LoadPicture(SceneReplay::CommonPictureName(), m_common);
    LoadPicture(SceneReplay::BackgroundName(), m_background);
    ReadSceneList(ExtraList::SceneFileName());
    ThumbnailPages& pages = m_scenes.GetPages();
    // Back from a replay the page's thumbnails are normally still there;
    // a screen that ended in between loads them again.
    const int page = m_resuming ? pages.GetPage() : -1;
    if (page < 0 || m_thumbnails.GetWidth() <= 0)
        pages.ForgetPage();
    LoadThumbnails(page >= 0 ? page : 0);
}

void CModeScene::ReleaseResources()
{
    m_background.Release();
    m_common.Release();
    m_thumbnails.Release();
}

void CModeScene::LoadThumbnails(int page)
{
    if (m_scenes.GetPages().SelectPage(page))
        LoadPicture(m_scenes.GetPages().ThumbnailPictureName(page), m_thumbnails);
}

int CModeScene::IsUnlocked(int page, int row) const
{
    return m_links.variables ? m_scenes.IsUnlocked(page, row, *m_links.variables) : 0;
}

void CModeScene::HitTest()
{
    int x = 0, y = 0;
    if (m_links.mousePosition)
        m_links.mousePosition(x, y);
    m_hovered = m_scenes.GetPages().GetLayout().HitTest(x, y, DialogOpen());
}

void CModeScene::DrawScreen(CDirectDrawSurface* target)
{
    if (!target)
        return;
    target->Blt(0, 0, kScreenWidth, kScreenHeight, &m_background, 0, 0, 0);
    const ThumbnailPages& pages = m_scenes.GetPages();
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

void CModeScene::Interact()
{
    if (m_click)
        OnClick(m_hovered);
}

void CModeScene::OnClick(int record)
{
    if (!m_links.variables)
        return;
    const SceneReplayRequest r = m_scenes.OnClick(record, *m_links.variables);
    switch (r.kind) {
    case SceneReplayRequest::kLeave:
        m_state = kLeave;
        break;
    case SceneReplayRequest::kQuit:
        if (m_links.requestQuit)
            m_links.requestQuit();
        break;
    case SceneReplayRequest::kLoadPage:
        LoadPicture(m_scenes.GetPages().ThumbnailPictureName(r.page), m_thumbnails);
        break;
    case SceneReplayRequest::kReplay:
        if (m_links.stopMusic)
            m_links.stopMusic();
        // A scene that cannot start leaves the list as it was.
        if (!m_links.startGame || !m_links.startGame(r.script)) {
            EngineLog().Printf("CModeScene::OnClick %s を再生できません", r.script.c_str());
            if (m_links.playMusic)
                m_links.playMusic(kMusic);
            break;
        }
        m_replayKept = true;
        if (m_links.setGameMode)
            m_links.setGameMode(r.gameMode);
        // The kept opener is called when the list is finally left, not now.
        SetOwner(nullptr);
        SetCallback(nullptr);
        End();
        if (m_links.setTitleMenuText)
            m_links.setTitleMenuText(1);
        if (m_links.enableTitleMenu)
            m_links.enableTitleMenu(1);
        break;
    case SceneReplayRequest::kNone:
        break;
    }
}

void CModeScene::Main()
{
    if (m_state == kEnter && m_links.isMusicPlaying && !m_links.isMusicPlaying() && m_links.playMusic)
        m_links.playMusic(kMusic);
    Step();
}

LRESULT CModeScene::OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return CMenuScreen::OnMessage(hwnd, msg, wParam, lParam);
}
