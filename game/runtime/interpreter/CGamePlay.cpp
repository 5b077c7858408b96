#include "game/runtime/interpreter/CGamePlay.h"

#include "engine/util/CLogFile.h"
#include "game/runtime/app/CAdvApp.h"
#include "game/runtime/script/ArchiveFileReader.h"

CGamePlay::CGamePlay(CAdvApp& app) : m_app(app), m_formatter(&m_renderer), m_drawMessage(m_game)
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
    m_game.SetLinks(std::move(links));
    m_game.SetVariables(&m_app.GetVariableTable());
    m_game.SetReadState(&m_app.GetReadState());
    m_game.SetFormatter(&m_formatter);
    m_game.SetScriptReader(FileAccessReader(files, kArchiveScript));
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
}

void CGamePlay::Close()
{
    m_app.SaveReadState();
    m_drawMessage.Suspend(1);
    m_game.Suspend(1);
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
