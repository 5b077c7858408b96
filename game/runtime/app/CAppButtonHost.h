// What the system-button bar reads of the game, answered by the
// application from its yes/no dialog and the play services; a button's
// action runs through the application's input actions.
#pragma once

#include "game/presentation/button/CSystemButtonHost.h"

class CAdvApp;

class CAppButtonHost : public CSystemButtonHost {
public:
    explicit CAppButtonHost(CAdvApp& app) : m_app(app) {}

    bool IsYesNoRunning() override;
    bool IsMoviePlaying() override;
    int GetGameMode() override;
    bool IsChoiceOpen() override;
    bool IsCurrentPageRead() override;
    int GetSkipUnread() override;
    int GetHistoryPageCount() override;
    void RunAction(std::string_view name) override;

private:
    CAdvApp& m_app;
};
