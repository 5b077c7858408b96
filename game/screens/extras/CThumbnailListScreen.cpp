/*
 * Holds the behaviour shared by thumbnail screens, with derived classes supplying the pages, the
 * unlock rule and the click action. HitTest stores the record under the mouse in m_hovered;
 * DrawScreen uses it for the looks and Interact hands it to OnClick. Start keeps a second copy of
 * the owner and callback, so that Replay can end the screen without calling back and Resume can
 * reopen it with the same opener.
 */
#include "game/screens/extras/CThumbnailListScreen.h"

#include "engine/util/CLogFile.h"
#include "game/screens/layout/ScreenMouse.h"

namespace {

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
constexpr std::uint8_t kDarkenLevel = 128;

} // namespace

CThumbnailListScreen::CThumbnailListScreen(const char* className, const char* description)
    : CMenuScreen(className, description), m_className(className)
{
}

CThumbnailListScreen::~CThumbnailListScreen() = default;

int CThumbnailListScreen::Start(CBaseTask* owner, Callback callback)
{
    if (Running())
        return 0;
    m_keptOwner = owner;
    // Copied before the move below, which may leave the parameter empty.
    m_keptCallback = callback;
    // A fresh start drops an earlier replay's claim, so Resume answers 0 until Replay succeeds
    // again.
    m_replayKept = false;
    return Open(owner, std::move(callback));
}

int CThumbnailListScreen::Resume()
{
    // Without a replay to come back from there is no opener to return to.
    if (Running() || !m_replayKept) {
        EngineLog().Printf("%s::Resume 戻る画面がありません", m_className);
        return 0;
    }
    m_replayKept = false;
    // Set only while Open runs, for resource loading that has to tell a return from a fresh start.
    m_resuming = true;
    // The kept callback is not moved away, so another replay can come back to the same opener.
    const int opened = Open(m_keptOwner, m_keptCallback);
    m_resuming = false;
    if (m_links.setTitleMenuText)
        m_links.setTitleMenuText(0);
    if (m_links.enableTitleMenu)
        m_links.enableTitleMenu(0);
    return opened;
}

void CThumbnailListScreen::LoadPicture(std::string_view name, CDirectDrawSurface& surface)
{
    surface.Release();
    if (m_links.loadPicture)
        m_links.loadPicture(name, surface);
}

int CThumbnailListScreen::ReadLayout(std::string_view name, int capacity)
{
    ScreenLayout& layout = Pages().GetLayout();
    layout = ScreenLayout(capacity);
    if (m_links.loadLayout)
        m_links.loadLayout(layout, name);
    return 1;
}

int CThumbnailListScreen::ReadList(std::string_view name)
{
    ExtraList& list = Pages().GetList();
    list.Clear();
    if (m_links.loadList)
        m_links.loadList(list, name);
    return 1;
}

void CThumbnailListScreen::ReleaseResources()
{
    m_background.Release();
    m_common.Release();
    m_thumbnails.Release();
}

void CThumbnailListScreen::LoadThumbnails(int page)
{
    if (Pages().SelectPage(page))
        LoadPicture(Pages().ThumbnailPictureName(page), m_thumbnails);
}

void CThumbnailListScreen::HitTest()
{
    int x = 0, y = 0;
    ScreenMouse::Read(m_links.mousePosition, x, y);
    m_hovered = Pages().GetLayout().HitTest(x, y, DialogOpen());
}

void CThumbnailListScreen::DrawScreen(CDirectDrawSurface* target)
{
    if (!target)
        return;
    target->Blt(0, 0, kScreenWidth, kScreenHeight, &m_background, 0, 0, 0);
    const ThumbnailPages& pages = Pages();
    const ScreenLayout& layout = pages.GetLayout();
    const int first = pages.GetFirstThumbnailRecord();
    // Records from 1 up to the first thumbnail are buttons: if that is record 9, 1 to 8 are drawn
    // here and row 2 below is record 11.
    for (int record = 1; record < first; ++record)
        layout.DrawButton(target, &m_common, record, pages.LookOf(record, m_hovered, m_held != 0));
    for (int row = 0; row < ThumbnailPages::kRows; ++row) {
        const int record = first + row;
        const ThumbnailPages::Thumbnail t = ThumbnailPages::DescribeThumbnail(
            pages.EntryAt(row), IsUnlocked(pages.GetPage(), row) != 0, record == m_hovered);
        if (!t.drawn)
            continue;
        const LayoutRecord::LookRect& r = layout[record].looks[LayoutRecord::kNormal];
        // A locked entry shows the top left corner of the common picture, cut to the slot's size.
        if (t.unlocked)
            target->Blt(r.x, r.y, r.w, r.h, &m_thumbnails, r.sourceX, r.sourceY, 1);
        else
            target->Blt(r.x, r.y, r.w, r.h, &m_common, 0, 0, 1);
        if (t.darkened)
            target->ColorBlendRect(r.x, r.y, r.w, r.h, kDarkenLevel, 0, 0, 0);
    }
}

void CThumbnailListScreen::Interact()
{
    if (m_click)
        OnClick(m_hovered);
}

void CThumbnailListScreen::PlayMusicIfSilent()
{
    // Without the link that asks, nothing is played, so music that may be running is left alone.
    if (m_links.isMusicPlaying && !m_links.isMusicPlaying() && m_links.playMusic)
        m_links.playMusic(kMusic);
}

void CThumbnailListScreen::Replay(const std::string& script, int gameMode)
{
    if (m_links.stopMusic)
        m_links.stopMusic();
    // A missing link counts as a failed start; the music stopped above is then started again.
    if (!m_links.startGame || !m_links.startGame(script)) {
        EngineLog().Printf("%s::OnClick %s を再生できません", m_className, script.c_str());
        if (m_links.playMusic)
            m_links.playMusic(kMusic);
        return;
    }
    m_replayKept = true;
    if (m_links.setGameMode)
        m_links.setGameMode(gameMode);
    // The opener waits for the return from play rather than being called
    // now, beside the replaying interpreter; Start kept it.
    SetOwner(nullptr);
    SetCallback(nullptr);
    End();
    // Resume sets both of these back to 0.
    if (m_links.setTitleMenuText)
        m_links.setTitleMenuText(1);
    if (m_links.enableTitleMenu)
        m_links.enableTitleMenu(1);
}
