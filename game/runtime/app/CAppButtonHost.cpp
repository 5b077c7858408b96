/*
 * Answers the system-button bar from the yes/no dialog and play services installed in the
 * application, fetched again on each call because either can be replaced or be null; without them
 * the answers are false or 0.
 */
#include "game/runtime/app/CAppButtonHost.h"

#include "game/runtime/app/CAdvApp.h"

namespace {

constexpr int kSettingSkipUnread = 7;

} // namespace

bool CAppButtonHost::IsYesNoRunning()
{
    CYesNoServices* dialog = m_app.GetYesNoServices();
    return dialog && dialog->IsOpen();
}

bool CAppButtonHost::IsMoviePlaying()
{
    CPlayServices* play = m_app.GetPlayServices();
    return play && play->IsMoviePlaying();
}

int CAppButtonHost::GetGameMode()
{
    CPlayServices* play = m_app.GetPlayServices();
    return play ? play->GetGameMode() : 0;
}

bool CAppButtonHost::IsChoiceOpen()
{
    CPlayServices* play = m_app.GetPlayServices();
    return play && play->IsChoiceOpen();
}

bool CAppButtonHost::IsCurrentPageRead()
{
    CPlayServices* play = m_app.GetPlayServices();
    return play && play->IsCurrentPageRead();
}

int CAppButtonHost::GetSkipUnread()
{
    CPlayServices* play = m_app.GetPlayServices();
    return play ? play->GetSettingsWord(kSettingSkipUnread) : 0;
}

int CAppButtonHost::GetHistoryPageCount()
{
    CPlayServices* play = m_app.GetPlayServices();
    return play ? play->GetHistoryPageCount() : 0;
}

void CAppButtonHost::RunAction(std::string_view name)
{
    CPlayServices* play = m_app.GetPlayServices();
    const bool timedChoice = play && play->IsTimedChoiceRunning();
    // The 0 stands for a release: DoAction ignores presses, so passing 1 here would make every
    // button dead. DoAction also drops the action while a question is open or when its number is
    // out of range.
    m_app.DoAction(CInputTable::ActionFromName(name, timedChoice), 0);
}
