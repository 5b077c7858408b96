/*
 * Passes calls both ways between the dialog held here and the game: the dialog's questions go to
 * the play services installed at that moment, the application's quit question to the dialog.
 */
#include "game/runtime/app/CAppDialogHost.h"

#include "game/runtime/app/CAdvApp.h"

int CAppDialogHost::GetConfirmSetting()
{
    // Without play there is no setting to say otherwise: ask.
    CPlayServices* play = m_app.GetPlayServices();
    return play ? play->GetSettingsWord(kSettingConfirm) : 1;
}

int CAppDialogHost::GetGameMode()
{
    CPlayServices* play = m_app.GetPlayServices();
    return play ? play->GetGameMode() : 0;
}

void CAppDialogHost::StopSkipAndAuto()
{
    if (CPlayServices* play = m_app.GetPlayServices())
        play->StopSkipAndAuto();
}

CDirectDrawSurface* CAppDialogHost::GetScreen() { return m_app.GetDraw().GetBackSurface(); }

bool CAppDialogHost::IsOpen() { return m_dialog.IsOpen() != 0; }

bool CAppDialogHost::Show(int kind) { return m_dialog.Show(kind) != 0; }

int CAppDialogHost::GetResult() { return m_dialog.GetAnswer(); }

// An answer outlives its question, so an old YES must be overwritten here before the next one.
void CAppDialogHost::SetResult(int result) { m_dialog.SetAnswer(result); }
