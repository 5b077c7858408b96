// The backlog screen joined to play: the interpreter's ring, its pictures
// for the darkened still, the text formatter for the pages and the system
// sound channels for the voices.
#include "game/runtime/interpreter/CGamePlay.h"

#include "game/runtime/app/CAdvApp.h"

// Hands the backlog screen callbacks that reach m_game's pages, voices and pictures, then gives
// the interpreter the opener that starts the screen. The callbacks hold this rather than copies,
// so they read play's state as it is when called. The screen is opened with m_game as its owner
// and CGameMain::OnTransitionEnd as the point to resume at.
void CGamePlay::WireHistory()
{
    HistoryLinks links;
    links.loadPicture = PictureLoader();
    links.backlogCount = [this] { return m_game.GetBacklogCount(); };
    links.backlogWriteIndex = [this] { return m_game.GetBacklogWriteIndex(); };
    links.backlogPage = [this](int entry) -> const MessageState* {
        // An entry of -1 or kBacklogSize gives null and never reaches the ring, so the caller must
        // be ready for a null page.
        if (entry < 0 || entry >= CGameMain::kBacklogSize)
            return nullptr;
        return &m_game.GetBacklog(entry);
    };
    links.backlogVoice = [this](int entry, int slot) -> const char* {
        // The slot has its own bound, the screen's kVoices, checked before the lookup.
        if (entry < 0 || entry >= CGameMain::kBacklogSize || slot < 0 || slot >= CHistory::kVoices)
            return nullptr;
        return m_game.GetBacklogVoice(entry, slot);
    };
    links.drawPictures = [this](CDirectDrawSurface* target) { m_game.Redraw(target, 0); };
    links.renderPage = [this](const MessageText& page, CDirectDrawSurface* target, int x, int y) {
        m_formatter.RenderWithName(page, target, x, y, 0, 0);
    };
    links.playSound = [this](int channel, std::string_view name) { m_game.PlaySystemSound(channel, name, 0, 0); };
    links.stopChannel = [this](int channel) { m_game.StopSystemChannel(channel, 0); };
    m_history.SetLinks(std::move(links));
    m_history.SetServices(MakeScreenServices());

    m_game.GetLinks().backlogOpen = [this] {
        return m_history.Open(&m_game, CBaseTask::Resume(&CGameMain::OnTransitionEnd));
    };
}
