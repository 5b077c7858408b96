// The task viewer: the task list in run order and the archives' dates.
#pragma once

#include "game/screens/viewer/CViewerWindow.h"

#include <array>
#include <string>
#include <vector>

class CFileAccess;
class CTaskManager;

class CViewerTask : public CViewerWindow {
public:
    CViewerTask(CTaskManager& tasks, CFileAccess& files);

    // Fills the list and the texts of the dialog from the live state.
    void Refresh();

    // "【タスクリスト】", then "%08X %s" (priority, description) per task.
    const std::vector<std::string>& GetTaskLines() const { return m_taskLines; }
    // The dates of archives 0, 1, 2, 4 and 5.
    const std::array<std::string, 5>& GetArchiveDates() const { return m_archiveDates; }
    const std::string& GetModeText() const { return m_modeText; }

private:
    CTaskManager& m_tasks;
    CFileAccess& m_files;
    std::vector<std::string> m_taskLines;
    std::array<std::string, 5> m_archiveDates;
    std::string m_modeText;
};
