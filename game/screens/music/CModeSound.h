// The music room: fifteen track buttons over "サウンドリスト.csv", the
// play time of system channel 1, and the entries that play a movie or
// start a script. The title's appendix menu opens it; while it is open the
// title music on channel 0 is faded out, and it comes back when the room
// closes.
//
// A script started from here plays with the room's owner and callback set
// aside: the room ends without calling anyone, and when the interpreter
// returns (game mode 3) Resume opens the room again for the same owner,
// which is called back once, when the room is finally left.
#pragma once

#include "engine/graphics/CDirectDrawSurface.h"
#include "game/screens/extras/MusicRoom.h"
#include "game/screens/layout/CMenuScreen.h"

#include <cstdint>
#include <functional>
#include <string_view>

class CFileAccess;

// What the room asks of the game around it.
struct ModeSoundLinks {
    // Pictures, the layout and the track list come from the archives.
    CFileAccess* files = nullptr;
    // The mouse in screen coordinates; the engine's mouse when empty.
    std::function<void(int& x, int& y)> mousePosition;
    // The system sound channels.
    std::function<int(int channel, std::string_view name, int loop, std::uint32_t fadeMs)> playSystemSound;
    std::function<int(int channel, std::uint32_t fadeMs)> stopSystemChannel;
    std::function<std::uint32_t(int channel)> systemChannelPos;
    std::function<void()> applyVolumes;
    // The movie task, drawing to the screen: true when it started; listed
    // while it plays.
    std::function<bool(std::string_view path)> playMovie;
    std::function<int()> isMovieListed;
    // Play, for the script entries.
    std::function<int(std::string_view script, std::string_view saveFile)> startGame;
    std::function<void(int mode)> setGameMode;
    std::function<void()> requestQuit;
    // The window menu's return item: 1 "メニューに戻る(&M)", 0 "タイトルに戻る(&T)".
    std::function<void(int which)> setTitleMenuText;
    std::function<void(int enabled)> enableTitleMenu;
};

class CModeSound : public CMenuScreen {
public:
    static constexpr const char* kTitleMusic = "title_bgm.ogg";
    static constexpr std::uint32_t kMusicFadeMs = 1000;
    static constexpr int kFirstVoiceChannel = 4;
    static constexpr int kLastVoiceChannel = 6;

    CModeSound();
    ~CModeSound() override;

    void SetLinks(ModeSoundLinks links) { m_links = std::move(links); }

    // 1 opened; 0 when the room already runs.
    int Start(CBaseTask* owner, Callback callback);
    // The room again after a script started from it: the owner and callback
    // it was opened with, the fade in, the window menu's item back to
    // "return to title" and greyed. 0 when the room already runs, or when
    // no script left it.
    int Resume();

    // Always 1; a file that cannot be read leaves every button out.
    int ReadButtonLayout(std::string_view name);
    // 1 read; 0 with no tracks.
    int ReadSoundList();
    void DrawButton(CDirectDrawSurface* target, int record, int selected);
    void OnClick(int record);
    void Draw(CDirectDrawSurface* target);
    // Phase 0.
    void HitTest();
    // Phase 1: the common states, with the room's sound at leaving and end.
    void Main();
    LRESULT OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    int GetHovered() const { return m_hovered; }
    int GetSelectedTrack() const { return m_room.GetSelectedTrack(); }
    const MusicRoom& GetRoom() const { return m_room; }

protected:
    void LoadResources() override;
    void ReleaseResources() override;
    void DrawScreen(CDirectDrawSurface* target) override { Draw(target); }
    void Interact() override;
    // Right press and release are kept from later receivers.
    InputRules Rules() const override { return {false, true, true}; }

private:
    bool MoviePlaying() const { return m_links.isMovieListed && m_links.isMovieListed() != 0; }
    void Play(int channel, std::string_view name, int loop, std::uint32_t fadeMs);
    void Stop(int channel, std::uint32_t fadeMs);
    void StartScript(const std::string& script);

    ModeSoundLinks m_links;
    MusicRoom m_room;
    std::int32_t m_hovered = 0;
    CDirectDrawSurface m_background;
    CDirectDrawSurface m_tracks;
    CDirectDrawSurface m_common;
    // The opener, kept while a script started from the room plays.
    CBaseTask* m_keptOwner = nullptr;
    Callback m_keptCallback;
};
