// Play joined to the application: the interpreter, the message display,
// the text formatter and its glyph renderer, wired to the application's
// files, variables, read-state table, error log, yes/no dialog and
// system-button bar, and offered to the application as its play services.
#pragma once

#include "game/presentation/image/CAnimeManager.h"
#include "game/presentation/image/CImageObjectManager.h"
#include "game/presentation/message/CDrawMessage.h"
#include "game/presentation/movie/CMovieDxShow.h"
#include "game/presentation/sound/CSoundChannelSet.h"
#include "game/presentation/transition/CTransitionSet.h"
#include "game/presentation/text/CTextFormatter.h"
#include "game/presentation/text/CTextRenderer.h"
#include "game/runtime/app/CGameServices.h"
#include "game/presentation/weather/CEasyLeaf.h"
#include "game/presentation/weather/CEasyRain.h"
#include "game/presentation/weather/CEasySnow.h"
#include "game/runtime/interpreter/CGameMain.h"
#include "game/screens/config/CConfig.h"
#include "game/screens/history/CHistory.h"
#include "game/screens/flowchart/CFlowChart.h"
#include "game/screens/layout/CMenuScreen.h"
#include "game/screens/music/CModeSound.h"
#include "game/screens/saveload/CSaveLoad.h"
#include "game/screens/cg/CModeCg.h"
#include "game/screens/layout/CMenuScreen.h"
#include "game/screens/scene/CModeScene.h"
#include "game/screens/title/CTitle.h"

class CAdvApp;

class CGamePlay : public CPlayServices {
public:
    static constexpr const char* kFirstScript = "main.txt";
    static constexpr const char* kSystemDataFile = "option.dat";
    static constexpr const char* kHighlightFile = "highlight.csv";

    explicit CGamePlay(CAdvApp& app);
    ~CGamePlay() override;

    CGameMain& GetGameMain() { return m_game; }
    CDrawMessage& GetDrawMessage() { return m_drawMessage; }
    CTextFormatter& GetFormatter() { return m_formatter; }
    CMovieDxShow& GetMovie() { return m_movie; }
    CEasyRain& GetRain() { return m_rain; }
    CEasySnow& GetSnow() { return m_snow; }
    CEasyLeaf& GetLeaf() { return m_leaf; }
    // The movie task is in the task list.
    int IsMovieListed();
    CTransitionSet& GetTransitions() { return m_transitions; }
    // Where glyphs come from (not owned); null, the default, is the
    // platform's fonts. Taken at InitSystem.
    void SetGlyphSource(platform::GlyphSource* source) { m_glyphSource = source; }

    void InitSystem() override;
    CDirectDrawSurface* GetCountdownSurface(int index) override { return m_game.GetCountdownSurface(index); }
    // The game starts at its title (with the logo sequence); a run that
    // tests play alone starts the first script at once.
    enum class FirstScreen { kTitle, kPlay };
    void SetFirstScreen(FirstScreen first) { m_firstScreen = first; }
    void StartFirstScreen() override;
    // The settings file at the end of the run.
    void SaveSettings() override { m_game.WriteSystemData(kSystemDataFile); }
    void Close() override;

    bool IsPlaying() override { return m_game.IsLinked() != 0; }
    bool IsTimedChoiceRunning() override { return m_game.IsTimedChoice() != 0; }
    bool IsChoiceOpen() override { return m_game.IsChoiceOpen() || m_game.IsMaskChoiceOpen(); }
    bool IsMouseOverSystemButton() override;
    std::int32_t GetSettingsWord(int index) override;
    void SetSettingsWord(int index, std::int32_t value) override;

    void Decide() override { m_game.Decide(0); }
    void ToggleMessageWindows() override { m_game.HideWindow(); }
    void ToggleAuto() override { m_game.SetAutoMode(m_game.IsAutoMode() ? 0 : 1); }
    void ToggleSkip() override { m_game.SetSkipMode(m_game.IsSkipMode() ? 0 : 1); }
    // The openers refuse the screens that are not part of the game yet.
    void OpenSave() override { m_game.OpenSaveScreen(); }
    void OpenLoad() override { m_game.OpenLoadScreen(); }
    void OpenFlowChart() override { m_game.OpenFlowChart(); }
    void OpenConfig() override { m_game.OpenConfig(); }
    void OpenBacklog() override { m_game.OpenBacklog(); }
    void QuickSave() override { m_game.RequestQuickSave(); }
    void QuickLoad() override { m_game.QuickLoad(); }
    void RequestReturnToTitle() override { m_game.RequestReturnToTitle(); }

    // The title and what it and the start of play share with play.
    CTitle& GetTitle() { return m_title; }
    CModeCg& GetModeCg() { return m_modeCg; }
    CModeScene& GetModeScene() { return m_modeScene; }
    // The title's music plays on play's own system channel 0.
    CSoundChannelSet& GetSoundChannels() { return m_game.GetSoundChannels(); }

    int GetGameMode() override { return m_game.GetGameMode(); }
    bool IsMoviePlaying() override;
    bool IsCurrentPageRead() override;
    int GetHistoryPageCount() override { return m_game.GetBacklogCount(); }
    void StopSkipAndAuto() override;

private:
    CAdvApp& m_app;
    platform::GlyphSource* m_glyphSource = nullptr;
    // The movie and weather tasks the interpreter drives; made before it,
    // so they outlive it.
    CMovieDxShow m_movie;
    CEasyRain m_rain;
    CEasySnow m_snow;
    CEasyLeaf m_leaf;
    CTextRenderer m_renderer;
    CTextFormatter m_formatter;
    CAnimeManager m_anime;
    CImageObjectManager m_images;
    CTransitionSet m_transitions;
    CGameMain m_game;
    CDrawMessage m_drawMessage;

    // Play lifecycle and the title (CGamePlayLifecycle.cpp).
    void WireLifecycle();
    void PrepareTargets();
    FirstScreen m_firstScreen = FirstScreen::kPlay;
    CTitle m_title;

    // What every menu screen is given (CGamePlayScreens.cpp); call after
    // the application's draw object exists.
    MenuScreenServices MakeScreenServices();
    // A named picture of the game's archives into a surface: 1 when one
    // was loaded (CGamePlayScreens.cpp). What the screens are given to load with.
    std::function<int(std::string_view name, CDirectDrawSurface& surface)> PictureLoader();

    // The configuration screen, opened from play and from the title
    // (CGamePlayConfig.cpp); wired once the draw object exists.
public:
    CConfig& GetConfig() { return m_config; }

private:
    void WireConfig();
    CConfig m_config;
    // The backlog screen, opened from play (CGamePlayHistory.cpp); wired
    // at InitSystem, once the draw object exists.
public:
    CHistory& GetHistory() { return m_history; }

private:
    void WireHistory();
    CHistory m_history;
    // The flow chart, opened from play and from the title's appendix
    // (CGamePlayFlowChart.cpp); wired once the screen's surfaces exist.
public:
    CFlowChart& GetFlowChart() { return m_flowChart; }

private:
    void WireFlowChart();
    CFlowChart m_flowChart;
    // The music room (CGamePlayMusicRoom.cpp): opened from the title's
    // appendix menu, and opened again when a script started from it
    // returns. Wired once the draw object exists (InitSystem).
    void WireMusicRoom();
    CModeSound m_musicRoom;

public:
    // For the tests that play through it.
    CModeSound& GetMusicRoom() { return m_musicRoom; }
    // The save and load screen, opened from play and from the title
    // (CGamePlaySaveLoad.cpp); wired once the application's surfaces exist.
public:
    CSaveLoad& GetSaveLoad() { return m_saveLoad; }

private:
    void WireSaveLoad();
    CSaveLoad m_saveLoad;
    // The CG gallery and the scene replay: opened from the title's appendix
    // menu, and back when a replay they started returns to the menu
    // (CGamePlayExtras.cpp). Call once the draw object exists.
    void WireExtras();
    CModeCg m_modeCg;
    CModeScene m_modeScene;
};
