// The title screen: at start-up the maker's logo movie, the attention
// picture and the title picture, then the main menu with its two
// sub-menus (scenario and appendix), the title music on system channel 0,
// and the starts of play and of the other screens.
//
// Phase 0 is the state machine with input and hit test, phase 1 draws.
// During each of its fades and waits the title is out of the task list and
// the fade's callback puts it back, so the next state runs in the frame
// after the fade; a screen it opens ends it and calls it back the same way.
#pragma once

#include "engine/graphics/CDirectDrawSurface.h"
#include "game/runtime/task/CBaseTask.h"
#include "game/screens/layout/ScreenLayout.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class CTimeWait;
class CUpdateCross;

// What the title asks of the objects around it. An empty opener means the
// screen is not part of the game: choosing it is refused.
struct TitleLinks {
    // A picture of the picture archive into surface; 1 loaded.
    std::function<int(std::string_view name, CDirectDrawSurface& surface)> loadPicture;
    // Reads a layout file of the system archive into layout.
    std::function<void(ScreenLayout& layout, std::string_view name)> loadLayout;
    // A number variable's value (0 when there is none).
    std::function<int(std::string_view name)> variable;
    // The mouse in screen coordinates.
    std::function<void(int& x, int& y)> mousePosition;
    // The logo movie: true when it started; finished once it ends.
    std::function<bool(std::string_view path)> playMovie;
    std::function<int()> isMovieFinished;
    // System sound channel 0.
    std::function<int()> isMusicPlaying;
    std::function<void(std::string_view name)> playMusic;
    std::function<void()> stopMusic;
    // Play.
    std::function<void(int mode)> setGameMode;
    std::function<int(std::string_view script, std::string_view saveFile)> startGame;
    std::function<int()> isYesNoOpen;
    std::function<void()> requestQuit;
    std::function<void(int enabled)> enableTitleMenu;
    // The screens: each opened with the title as owner and
    // CBaseTask::OnTransitionEnd as callback; 1 opened.
    std::function<int(CBaseTask& owner)> openLoad;
    std::function<int(CBaseTask& owner)> openConfig;
    std::function<int(CBaseTask& owner)> openMusicRoom;
    std::function<int(CBaseTask& owner)> openCgGallery;
    std::function<int(CBaseTask& owner)> openSceneReplay;
    std::function<int(CBaseTask& owner)> openFlowChart;
    // The save file chosen on the load screen, or empty.
    std::function<std::string()> chosenFile;
};

class CTitle : public CBaseTask {
public:
    static constexpr int kItems = 13;
    static constexpr const char* kLayoutFile = "system4.lib";
    static constexpr const char* kButtonPicture = "タイトル画面ボタン.bmp";
    static constexpr const char* kLogoMovie = "movie\\quill.bmp";
    static constexpr const char* kAttention = "Attention.bmp";
    static constexpr const char* kMusic = "title_bgm.ogg";
    static constexpr const char* kFirstScript = "main.txt";
    static constexpr const char* kWestTownScript = "skip_westtown.txt";
    static constexpr const char* kAliviScript = "skip_alivi.txt";

    enum SubMenu : int { kMain = 0, kScenario = 1, kAppendix = 2 };
    enum State : int {
        kMovie = 1,
        kAttentionHold = 4,
        kMovieWait = 5,
        kSkipped = 6,
        kBackground = 7,
        kBackgroundShown = 8,
        kMenuFade = 9,
        kMenu = 11,
        kNewGame = 13,
        kLoad = 14,
        kLoadChosen = 15,
        kConfig = 17,
        kAppendixMenu = 19,
        kScenarioMenu = 20,
        kWestTown = 22,
        kAlivi = 23,
    };

    CTitle();
    ~CTitle() override;

    void SetLinks(TitleLinks links) { m_links = std::move(links); }
    TitleLinks& GetLinks() { return m_links; }
    // The back surface, the cross-fade and the timed wait the title uses
    // (not owned).
    void SetServices(CDirectDrawSurface* back, CUpdateCross* cross, CTimeWait* wait);

    // Mode 0: the logo sequence first (start-up); 1: the menu at once (play
    // returning to the title).
    void Start(int mode);
    void Update();
    void Redraw();
    void Draw(CDirectDrawSurface* target);
    LRESULT OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Whether an item is drawn and hit in the current variables.
    bool IsShown(int item) const;
    // The background picture the title would load now.
    const char* BackgroundName() const;

    int GetState() const { return m_state; }
    int GetSubMenu() const { return m_subMenu; }
    int GetHovered() const { return m_hovered; }
    int GetHeld() const { return m_held; }
    const ScreenLayout& GetLayout() const { return m_layout; }

private:
    void FadeIn(std::uint32_t ms);
    void ShowPicture(const char* name, std::uint32_t ms);
    void Wait(std::uint32_t ms);
    void LoadBackground();
    void StartPlay(const char* script, std::string_view saveFile);
    void OpenScreen(const char* name, const std::function<int(CBaseTask&)>& open, int resumeState);
    void MenuAction(int item);
    void HitTest();
    void DrawMenu(CDirectDrawSurface* target);
    bool IsOne(const char* variable) const;
    bool DialogOpen() const { return m_links.isYesNoOpen && m_links.isYesNoOpen(); }

    TitleLinks m_links;
    CDirectDrawSurface* m_back = nullptr;
    CUpdateCross* m_cross = nullptr;
    CTimeWait* m_wait = nullptr;

    std::int32_t m_held = 0;
    std::int32_t m_click = 0;
    std::int32_t m_backRequest = 0;
    std::int32_t m_state = 0;
    std::int32_t m_hovered = 0;
    std::int32_t m_subMenu = kMain;
    bool m_movieFailed = false;
    ScreenLayout m_layout{kItems};
    CDirectDrawSurface m_newPicture;
    CDirectDrawSurface m_oldPicture;
    CDirectDrawSurface m_background;
    CDirectDrawSurface m_buttons;
};
