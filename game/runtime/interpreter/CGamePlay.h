// Play joined to the application: the interpreter, the message display,
// the text formatter and its glyph renderer, wired to the application's
// files, variables, read-state table, error log, yes/no dialog and
// system-button bar, and offered to the application as its play services.
#pragma once

#include "game/presentation/image/CAnimeManager.h"
#include "game/presentation/image/CImageObjectManager.h"
#include "game/presentation/message/CDrawMessage.h"
#include "game/presentation/text/CTextFormatter.h"
#include "game/presentation/text/CTextRenderer.h"
#include "game/runtime/app/CGameServices.h"
#include "game/runtime/interpreter/CGameMain.h"

class CAdvApp;

class CGamePlay : public CPlayServices {
public:
    static constexpr const char* kFirstScript = "main.txt";

    explicit CGamePlay(CAdvApp& app);
    ~CGamePlay() override;

    CGameMain& GetGameMain() { return m_game; }
    CDrawMessage& GetDrawMessage() { return m_drawMessage; }
    CTextFormatter& GetFormatter() { return m_formatter; }
    // Where glyphs come from (not owned); null, the default, is the
    // platform's fonts. Taken at InitSystem.
    void SetGlyphSource(platform::GlyphSource* source) { m_glyphSource = source; }

    void InitSystem() override;
    CDirectDrawSurface* GetCountdownSurface(int) override { return nullptr; }
    // Until the title screen exists the run starts playing the first script.
    void StartFirstScreen() override;
    void SaveSettings() override {}
    void Close() override;

    bool IsPlaying() override { return m_game.IsLinked() != 0; }
    bool IsTimedChoiceRunning() override { return false; }
    bool IsChoiceOpen() override { return m_game.IsChoiceOpen() || m_game.IsMaskChoiceOpen(); }
    bool IsMouseOverSystemButton() override;
    std::int32_t GetSettingsWord(int index) override;
    void SetSettingsWord(int index, std::int32_t value) override;

    void Decide() override { m_game.Decide(0); }
    void ToggleMessageWindows() override { m_game.HideWindow(); }
    void ToggleAuto() override { m_game.SetAutoMode(m_game.IsAutoMode() ? 0 : 1); }
    void ToggleSkip() override { m_game.SetSkipMode(m_game.IsSkipMode() ? 0 : 1); }
    // The screens and save files are not part of play yet.
    void OpenSave() override {}
    void OpenLoad() override {}
    void OpenFlowChart() override {}
    void OpenConfig() override {}
    void OpenBacklog() override {}
    void QuickSave() override {}
    void QuickLoad() override {}
    void RequestReturnToTitle() override {}

    int GetGameMode() override { return m_game.GetGameMode(); }
    bool IsMoviePlaying() override;
    bool IsCurrentPageRead() override;
    int GetHistoryPageCount() override { return m_game.GetBacklogCount(); }
    void StopSkipAndAuto() override;

private:
    CAdvApp& m_app;
    platform::GlyphSource* m_glyphSource = nullptr;
    CTextRenderer m_renderer;
    CTextFormatter m_formatter;
    CAnimeManager m_anime;
    CImageObjectManager m_images;
    CGameMain m_game;
    CDrawMessage m_drawMessage;
};
