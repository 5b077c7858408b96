/*
 * Lets the player pick tracks, movies and scripts from a button layout, on top of the common menu
 * life cycle. Phase 0 finds the hovered record; phase 1 settles the sound for leaving, then runs
 * the common step, which draws and passes a click on that record to m_room. The room model only
 * decides what the click means, and OnClick carries the request out through m_links. Starting a
 * script is a second way out: it ends the task without calling the opener, whose owner and
 * callback stay kept until Resume opens the room again.
 */
#include "game/screens/music/CModeSound.h"

#include "engine/util/CLogFile.h"
#include "game/runtime/files/CFileAccess.h"
#include "game/screens/layout/ScreenMouse.h"
#include "platform/win/WinMessages.h"

namespace {

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
constexpr int kBlendByPlane = 2;

} // namespace

CModeSound::CModeSound() : CMenuScreen("CModeSound", "CModeSound::【[おまけ]サウンドモード】")
{
    SetPhase(0, &CModeSound::HitTest);
    // Replaces the Step that the base constructor put in phase 1; Main calls Step at its end.
    SetPhase(1, &CModeSound::Main);
}

CModeSound::~CModeSound() = default;

void CModeSound::Play(int channel, std::string_view name, int loop, std::uint32_t fadeMs)
{
    if (m_links.playSystemSound)
        m_links.playSystemSound(channel, name, loop, fadeMs);
}

void CModeSound::Stop(int channel, std::uint32_t fadeMs)
{
    if (m_links.stopSystemChannel)
        m_links.stopSystemChannel(channel, fadeMs);
}

int CModeSound::Start(CBaseTask* owner, Callback callback)
{
    // Copied first because Open takes the callback by move. The pair is stored only once Open has
    // succeeded, so a refused start leaves an earlier pair untouched.
    Callback kept = callback;
    if (!Open(owner, std::move(callback)))
        return 0;
    m_keptOwner = owner;
    m_keptCallback = std::move(kept);
    Stop(MusicRoom::kTitleChannel, kMusicFadeMs);
    return 1;
}

int CModeSound::Resume()
{
    // Only a script started from the room keeps its opener: without one a
    // room opened now could never hand back to anyone.
    if (Running() || !m_keptOwner) {
        EngineLog().Printf("CModeSound::Resume 戻る画面がありません");
        return 0;
    }
    // The callback is passed as a copy and the pair stays kept, so another script can be started
    // from the reopened room and return in the same way.
    if (!Open(m_keptOwner, m_keptCallback))
        return 0;
    // The script is over: play is normal again, and the window menu's item
    // returns to the title once more.
    if (m_links.setGameMode)
        m_links.setGameMode(0);
    if (m_links.setTitleMenuText)
        m_links.setTitleMenuText(0);
    if (m_links.enableTitleMenu)
        m_links.enableTitleMenu(0);
    return 1;
}

void CModeSound::LoadResources()
{
    // Runs on every opening, also through Resume, so the room comes back with its state reset and
    // its files read afresh.
    m_room.Reset();
    m_hovered = 0;
    ReleaseResources();
    if (!m_links.files) {
        EngineLog().Printf("CModeSound::Start ファイルがないので絵もボタンも曲もありません");
        // A fresh layout has only empty records, so no button can be hit or drawn from an earlier
        // opening.
        m_room.GetLayout() = ScreenLayout(MusicRoom::kLayoutCapacity);
        m_room.GetList().Clear();
        return;
    }
    m_links.files->LoadSurface(MusicRoom::TrackPictureName(), &m_tracks);
    m_links.files->LoadSurface(MusicRoom::CommonPictureName(), &m_common);
    m_links.files->LoadSurface(MusicRoom::BackgroundName(), &m_background);
    ReadButtonLayout(MusicRoom::LayoutFileName());
    ReadSoundList();
}

void CModeSound::ReleaseResources()
{
    m_background.Release();
    m_tracks.Release();
    m_common.Release();
}

int CModeSound::ReadButtonLayout(std::string_view name)
{
    if (!m_links.files) {
        m_room.GetLayout() = ScreenLayout(MusicRoom::kLayoutCapacity);
        return 1;
    }
    return m_room.GetLayout().Load(*m_links.files, name);
}

int CModeSound::ReadSoundList()
{
    if (!m_links.files) {
        m_room.GetList().Clear();
        return 0;
    }
    return m_room.GetList().Load(*m_links.files);
}

void CModeSound::HitTest()
{
    int x = 0, y = 0;
    ScreenMouse::Read(m_links.mousePosition, x, y);
    // An open question gives 0 here, so nothing is highlighted.
    m_hovered = m_room.GetLayout().HitTest(x, y, DialogOpen());
}

void CModeSound::DrawButton(CDirectDrawSurface* target, int record, int selected)
{
    // m_hovered is 0 when the pointer is on no button; the test for 0 keeps record 0 from counting
    // as hovered then.
    const bool hovered = record != 0 && record == m_hovered;
    // The selected track keeps the hover look wherever the pointer is, and changes to pressed only
    // while it is pointed at with the button held.
    const int look = selected ? (hovered && m_held ? LayoutRecord::kPressed : LayoutRecord::kHover)
                              : ScreenLayout::LookFor(hovered, m_held != 0);
    CDirectDrawSurface* picture = record < MusicRoom::kFirstTrackRecord ? &m_common : &m_tracks;
    m_room.GetLayout().DrawButton(target, picture, record, look);
}

void CModeSound::Draw(CDirectDrawSurface* target)
{
    if (!target)
        return;
    target->Blt(0, 0, kScreenWidth, kScreenHeight, &m_background, 0, 0, 0);
    const int selected = m_room.GetSelectedTrack();
    // A negative selection means no track. Without the test for it, -1 would light the record just
    // before kFirstTrackRecord; selection 2 lights kFirstTrackRecord + 2.
    for (int record = 0; record <= MusicRoom::kLayoutCapacity; ++record)
        DrawButton(target, record, selected >= 0 && record == MusicRoom::kFirstTrackRecord + selected);
    // Without a link the time is drawn for position 0.
    const std::uint32_t position =
        m_links.systemChannelPos ? m_links.systemChannelPos(MusicRoom::kMusicChannel) : 0;
    for (const MusicRoom::Digit& d : MusicRoom::TimeDigits(position))
        target->Blt(d.x, d.y, MusicRoom::kDigitWidth, MusicRoom::kDigitHeight, &m_tracks, d.sourceX, d.sourceY,
                    kBlendByPlane);
}

void CModeSound::Interact()
{
    if (m_click)
        OnClick(m_hovered);
}

void CModeSound::OnClick(int record)
{
    // The room is told whether a movie is playing, since clicks still reach it during one.
    const MusicRoomRequest r = m_room.OnClick(record, MoviePlaying());
    switch (r.kind) {
    case MusicRoomRequest::kLeave:
        m_state = kLeave;
        break;
    case MusicRoomRequest::kQuit:
        if (m_links.requestQuit)
            m_links.requestQuit();
        break;
    case MusicRoomRequest::kPlaySound:
        // What the channel was playing is cut with no fade before the new sound starts.
        Stop(r.channel, 0);
        Play(r.channel, r.file, 0, 0);
        break;
    case MusicRoomRequest::kPlayMovie:
        Stop(r.channel, 0);
        if (m_links.applyVolumes)
            m_links.applyVolumes();
        if (!m_links.playMovie || !m_links.playMovie(r.file))
            EngineLog().Printf("CModeSound::OnClick %s を再生できません", r.file.c_str());
        break;
    case MusicRoomRequest::kStartScript:
        // The title music may still be in its 1000 ms fade if the script is chosen soon after
        // opening; a fade of 0 cuts it off.
        Stop(MusicRoom::kTitleChannel, 0);
        Stop(r.channel, 0);
        StartScript(r.file);
        break;
    default:
        break;
    }
}

void CModeSound::StartScript(const std::string& script)
{
    // A script that cannot start leaves the room open: ending it would
    // leave the player with nothing on the screen.
    if (!m_links.startGame || !m_links.startGame(script, {})) {
        EngineLog().Printf("CModeSound::OnClick %s を始められません", script.c_str());
        return;
    }
    if (m_links.setGameMode)
        m_links.setGameMode(MusicRoom::kScriptGameMode);
    // The opener is called back when the room is left for good, not now:
    // the pair stays kept for Resume.
    SetOwner(nullptr);
    // Emptied before End, so that ending the task does not call the opener.
    SetCallback(Callback());
    End();
    // This runs inside Step's interact state, after the frame has been drawn, so the pictures are
    // no longer needed in this pass.
    ReleaseResources();
    if (m_links.setTitleMenuText)
        m_links.setTitleMenuText(1);
    if (m_links.enableTitleMenu)
        m_links.enableTitleMenu(1);
}

void CModeSound::Main()
{
    // Tested before Step, which moves the state on: afterwards kLeave would no longer be seen
    // here.
    if (m_state == kLeave)
        for (int channel = kFirstVoiceChannel; channel <= kLastVoiceChannel; ++channel)
            Stop(channel, 0);
    // The end comes in this frame when no fade back to play runs first.
    if (m_state == kEnd || (m_state == kLeave && !OpenedFromPlay())) {
        // Reached once per leaving. Opened from play, the kLeave pass only starts the fade and
        // this waits for kEnd; otherwise Step goes from kLeave to the end within one call, so the
        // music has to change now.
        Stop(MusicRoom::kMusicChannel, kMusicFadeMs);
        Play(MusicRoom::kTitleChannel, kTitleMusic, 1, kMusicFadeMs);
        // With the kept pair gone, Resume refuses until the room has been started again. The
        // task's own owner and callback are untouched, so Step can still call the opener.
        m_keptOwner = nullptr;
        m_keptCallback = Callback();
    }
    Step();
}

LRESULT CModeSound::OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The movie takes its own input; the room is not left under it.
    if (msg == WM_RBUTTONUP && MoviePlaying())
        return CBaseTask::OnMessage(hwnd, msg, wParam, lParam);
    // Left clicks during a movie still pass through here and set m_click; OnClick then hands the
    // movie's state to the room.
    return CMenuScreen::OnMessage(hwnd, msg, wParam, lParam);
}
