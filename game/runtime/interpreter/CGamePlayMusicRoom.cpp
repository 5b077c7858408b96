// The music room joined to play: its tracks on play's system channels, its
// movies through play's movie task, its scripts started by the interpreter.
#include "game/runtime/interpreter/CGamePlay.h"

#include "game/runtime/app/CAdvApp.h"

// Joins the music room to play through callbacks: tracks, volumes and script starts go to m_game,
// movies to m_movie, quitting and the title menu to the application. The room has no channels or
// movie task of its own here, so what it plays shares them with play and the title.
void CGamePlay::WireMusicRoom()
{
    m_musicRoom.SetServices(MakeScreenServices());
    ModeSoundLinks links;
    links.files = &m_app.GetFileAccess();
    // Loop flag and fade time come from the room and pass through unchanged, where the backlog's
    // callbacks fix both at 0.
    links.playSystemSound = [this](int channel, std::string_view name, int loop, std::uint32_t fadeMs) {
        return m_game.PlaySystemSound(channel, name, loop, fadeMs);
    };
    links.stopSystemChannel = [this](int channel, std::uint32_t fadeMs) {
        return m_game.StopSystemChannel(channel, fadeMs);
    };
    links.systemChannelPos = [this](int channel) { return m_game.GetSystemChannelPos(channel); };
    links.applyVolumes = [this] { m_game.ApplyVolumes(); };
    links.playMovie = [this](std::string_view path) {
        // The target is fetched at each call and set before Play starts the movie on it.
        m_movie.SetBackSurface(m_app.GetDraw().GetBackSurface());
        return m_movie.Play(path, 1, nullptr);
    };
    links.isMovieListed = [this] { return IsMovieListed(); };
    links.startGame = [this](std::string_view script, std::string_view saveFile) {
        return m_game.StartGame(script, saveFile);
    };
    links.setGameMode = [this](int mode) { m_game.SetGameMode(mode); };
    links.requestQuit = [this] { m_app.RequestQuit(1); };
    links.setTitleMenuText = [this](int which) { m_app.SetTitleMenuText(which); };
    links.enableTitleMenu = [this](int enabled) { m_app.EnableTitleMenu(enabled); };
    m_musicRoom.SetLinks(std::move(links));
}
