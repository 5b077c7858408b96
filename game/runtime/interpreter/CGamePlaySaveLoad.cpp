// The save and load screen joined to play and to the title: the
// interpreter's save files and settings, the application's dialog and quit
// question, and the openers of play's save and load buttons and of the
// title's load item.
#include "game/runtime/interpreter/CGamePlay.h"

#include "game/runtime/app/CAdvApp.h"

void CGamePlay::WireSaveLoad()
{
    CFileAccess& files = m_app.GetFileAccess();
    m_saveLoad.SetServices(MakeScreenServices());

    SaveLoadLinks links;
    links.loadPicture = PictureLoader();
    links.loadLayout = [&files](ScreenLayout& layout, std::string_view name) { layout.Load(files, name); };
    links.lastSlot = [this](int& page, int& slot) {
        const SettingsBlock& settings = m_game.GetSettings();
        page = settings[SettingsBlock::kLastSavePage];
        slot = settings[SettingsBlock::kLastSaveSlot];
    };
    links.setLastSlot = [this](int page, int slot) { m_game.SetLastSaveSlot(page, slot); };
    links.saveExists = [this](std::string_view file) { return m_game.SaveFileExists(file); };
    links.loadThumbnail = [this](std::string_view file, CDirectDrawSurface* surface, int x, int y, int w, int h) {
        return m_game.LoadSaveThumbnail(file, surface, x, y, w, h);
    };
    links.drawDate = [this](std::string_view file, CDirectDrawSurface* surface, int x, int y) {
        return m_game.DrawSaveDate(file, surface, x, y);
    };
    links.saveGame = [this](std::string_view file) { return m_game.SaveGame(file); };
    links.loadGame = [this](std::string_view file) { return m_game.LoadGame(file); };
    // The dialog is looked up at each call: a test may install its own.
    links.showDialog = [this](int kind) {
        if (CYesNoServices* dialog = m_app.GetYesNoServices())
            dialog->Show(kind);
    };
    links.dialogAnswer = [this] {
        CYesNoServices* dialog = m_app.GetYesNoServices();
        return dialog ? dialog->GetResult() : 0;
    };
    links.setDialogAnswer = [this](int answer) {
        if (CYesNoServices* dialog = m_app.GetYesNoServices())
            dialog->SetResult(answer);
    };
    links.requestQuit = [this] { m_app.RequestQuit(1); };
    m_saveLoad.SetLinks(std::move(links));

    GameMainLinks& game = m_game.GetLinks();
    game.saveOpen = [this] {
        return m_saveLoad.Open(CSaveLoad::kSave, &m_game, CBaseTask::Resume(&CGameMain::OnTransitionEnd));
    };
    game.loadOpen = [this] {
        return m_saveLoad.Open(CSaveLoad::kLoad, &m_game, CBaseTask::Resume(&CGameMain::OnTransitionEnd));
    };
    // Returning to the title closes the other screens too.
    game.closeScreens = [this, others = std::move(game.closeScreens)] {
        if (others)
            others();
        m_saveLoad.Close();
    };

    TitleLinks& title = m_title.GetLinks();
    title.openLoad = [this](CBaseTask& owner) {
        return m_saveLoad.Open(CSaveLoad::kLoad, &owner, CBaseTask::Resume(&CBaseTask::OnTransitionEnd));
    };
    title.chosenFile = [this] { return m_saveLoad.GetChosenFile(); };
}
