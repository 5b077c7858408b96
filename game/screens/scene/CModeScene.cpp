/*
 * Runs the scene list by handing each clicked record to SceneReplay, which answers with a request
 * that this class carries out: leave, quit, load another page's thumbnails or replay a script.
 * Phase 0 does the hit test and phase 1 steps the screen. A fresh start forgets the remembered
 * page, while a resumed one reads it back.
 */
#include "game/screens/scene/CModeScene.h"

#include "engine/util/CLogFile.h"

CModeScene::CModeScene() : CThumbnailListScreen("CModeScene", "CModeScene::【[おまけ]回想モード】")
{
    SetPhase(0, &CModeScene::HitTest);
    SetPhase(1, &CModeScene::Main);
}

CModeScene::~CModeScene() = default;

int CModeScene::Start(CBaseTask* owner, Callback callback)
{
    if (Running())
        return 0;
    // Follows the running check, so a refused start does not disturb the page of the screen
    // already shown.
    m_scenes.GetPages().ForgetPage();
    return CThumbnailListScreen::Start(owner, std::move(callback));
}

void CModeScene::OnFadeEnd()
{
    OnTransitionEnd();
    if (m_links.setGameMode)
        m_links.setGameMode(0);
}

int CModeScene::ReadButtonLayout(std::string_view name)
{
    return ReadLayout(name, SceneReplay::kLayoutCapacity);
}

int CModeScene::ReadSceneList(std::string_view name)
{
    return ReadList(name);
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
    // The page was copied before ForgetPage, so a return to page 2 still loads page 2; a fresh
    // opening loads page 0.
    LoadThumbnails(page >= 0 ? page : 0);
}

int CModeScene::IsUnlocked(int page, int row) const
{
    // Without variables no flag can be read, so everything counts as locked.
    return m_links.variables ? m_scenes.IsUnlocked(page, row, *m_links.variables) : 0;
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
        Replay(r.script, r.gameMode);
        break;
    case SceneReplayRequest::kNone:
        break;
    }
}

void CModeScene::Main()
{
    if (m_state == kEnter)
        PlayMusicIfSilent();
    Step();
}
