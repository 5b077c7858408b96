#include "game/runtime/interpreter/CGamePlay.h"

#include "engine/util/CLogFile.h"
#include "game/presentation/button/CSystemButtonManager.h"
#include "game/runtime/app/CAdvApp.h"
#include "game/runtime/script/CReadState.h"
#include "game/runtime/script/ArchiveFileReader.h"

CGamePlay::CGamePlay(CAdvApp& app)
    : m_app(app), m_formatter(&m_renderer), m_anime(app.GetFileAccess()), m_images(app.GetFileAccess(), m_anime),
      m_drawMessage(m_game)
{
    CFileAccess& files = m_app.GetFileAccess();
    auto loadPicture = [&files](std::string_view name, CDirectDrawSurface& surface) {
        files.LoadSurface(name, &surface);
        return surface.GetWidth() > 0 ? 1 : 0;
    };
    m_formatter.SetPictureLoader([loadPicture](const char* name, CDirectDrawSurface& surface) {
        return loadPicture(name, surface);
    });
    GameMainLinks links;
    links.loadPicture = loadPicture;
    links.requestClose = [this] { m_app.OnCloseRequest(); };
    links.enableTitleMenu = [this](int enabled) { m_app.EnableTitleMenu(enabled); };
    links.scriptError = [this](std::string_view line) { m_app.GetErrorLog().Report(line); };
    // The dialog is looked up at each call: a test may install its own.
    links.isDialogOpen = [this] {
        CYesNoServices* dialog = m_app.GetYesNoServices();
        return dialog && dialog->IsOpen() ? 1 : 0;
    };
    links.openDialog = [this](int kind) {
        if (CYesNoServices* dialog = m_app.GetYesNoServices())
            dialog->Show(kind);
    };
    links.dialogAnswer = [this] {
        CYesNoServices* dialog = m_app.GetYesNoServices();
        return dialog ? dialog->GetResult() : 0;
    };
    links.showSystemBar = [this](const SystemBarState& state) {
        CSystemButtonManager& bar = m_app.GetSystemButtons();
        bar.SetGroupVisible(0, state.groupVisible);
        bar.SetSkipLit(state.skipLamp);
        bar.SetAutoLit(state.autoLamp);
    };
    links.drawSystemBar = [this](CDirectDrawSurface* target) { m_app.GetSystemButtons().Draw(target); };
    links.suspendOverlays = [this](int suspend) {
        m_drawMessage.Suspend(suspend);
        m_app.GetSystemButtons().Suspend(suspend);
    };
    m_game.SetLinks(std::move(links));
    m_game.SetVariables(&m_app.GetVariableTable());
    m_game.SetReadState(&m_app.GetReadState());
    m_game.SetFormatter(&m_formatter);
    m_game.SetScriptReader(FileAccessReader(files, kArchiveScript));
    m_game.SetPictureServices({&files, &m_anime, &m_images, nullptr});
}

CGamePlay::~CGamePlay() = default;

void CGamePlay::InitSystem()
{
    m_game.GetSettings().SetDefaults();
    m_app.LoadVariables();
    m_renderer.Init(m_glyphSource);
    m_formatter.LoadIconList(m_app.GetFileAccess());
}

void CGamePlay::StartFirstScreen()
{
    CDirectDrawSurface* back = m_app.GetDraw().GetBackSurface();
    m_game.SetTarget(back);
    m_game.SetSurfaceFormat(back->GetPixelFormat());
    if (!m_game.StartScript(kFirstScript)) {
        EngineLog().Printf("CGamePlay::StartFirstScreen %s を始められません", kFirstScript);
        return;
    }
    m_drawMessage.Start(back);
    m_app.StartSystemButtons();
    const SystemBarState state = m_game.GetSystemBar();
    m_game.GetLinks().showSystemBar(state);
}

void CGamePlay::Close()
{
    m_app.SaveReadState();
    m_drawMessage.Suspend(1);
    m_app.EndSystemButtons();
    m_game.Suspend(1);
}

bool CGamePlay::IsMouseOverSystemButton()
{
    CSystemButtonManager& bar = m_app.GetSystemButtons();
    return bar.IsLinked() && bar.GetHoverButton() >= 0;
}

bool CGamePlay::IsMoviePlaying()
{
    const GameMainLinks& links = m_game.GetLinks();
    return links.isMovieListed && links.isMovieListed();
}

bool CGamePlay::IsCurrentPageRead() { return m_app.GetReadState().IsPageRead() != 0; }

void CGamePlay::StopSkipAndAuto()
{
    if (!m_game.IsLinked())
        return;
    m_game.StopSkip();
    m_game.StopAuto();
}

std::int32_t CGamePlay::GetSettingsWord(int index)
{
    if (index < 0 || index >= SettingsBlock::kWordCount)
        return 0;
    return m_game.GetSettings()[index];
}

void CGamePlay::SetSettingsWord(int index, std::int32_t value)
{
    if (index >= 0 && index < SettingsBlock::kWordCount)
        m_game.GetSettings()[index] = value;
}
