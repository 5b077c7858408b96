// The application's yes/no dialog as play sees it and as it sees play: it
// answers the dialog's questions about the game from the play services
// and offers the dialog to the application's quit question. It holds the
// dialog.
#pragma once

#include "game/presentation/dialog/CYesNoHost.h"
#include "game/presentation/dialog/CYesNoManager.h"
#include "game/runtime/app/CGameServices.h"

class CAdvApp;
class CFileAccess;

class CAppDialogHost : public CYesNoHost, public CYesNoServices {
public:
    static constexpr int kSettingConfirm = 22;

    CAppDialogHost(CAdvApp& app, CFileAccess& files) : m_app(app), m_dialog(files, *this) {}

    CYesNoManager& GetDialog() { return m_dialog; }

    int GetConfirmSetting() override;
    int GetGameMode() override;
    void StopSkipAndAuto() override;
    CDirectDrawSurface* GetScreen() override;

    bool IsOpen() override;
    bool Show(int kind) override;
    int GetResult() override;
    void SetResult(int result) override;

private:
    CAdvApp& m_app;
    CYesNoManager m_dialog;
};
