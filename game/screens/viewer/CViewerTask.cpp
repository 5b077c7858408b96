/*
 * Takes a text snapshot of the task list, the archive dates and the run mode; it does not follow
 * later changes until Refresh runs again.
 */
#include "game/screens/viewer/CViewerTask.h"

#include "engine/core/CTaskManager.h"
#include "game/runtime/files/ArchiveConfig.h"
#include "game/runtime/files/CFileAccess.h"

#include <cstdio>

CViewerTask::CViewerTask(CTaskManager& tasks, CFileAccess& files)
    : CViewerWindow("CViewerTask", "CViewerTask::【タスクビュア】"), m_tasks(tasks), m_files(files)
{
}

void CViewerTask::Refresh()
{
    m_taskLines.clear();
    m_taskLines.emplace_back("【タスクリスト】");
    const CTask* tail = m_tasks.GetTail();
    // The walk starts after the head and stops before the tail, so neither end is listed.
    for (const CTask* task = m_tasks.GetHead()->GetNext(); task && task != tail; task = task->GetNext()) {
        char line[32];
        std::snprintf(line, sizeof line, "%08X ", static_cast<unsigned>(task->GetPriority()));
        // The name is appended outside the fixed buffer, so its length has no limit here.
        m_taskLines.push_back(line + task->GetName());
    }
    static constexpr int kShown[5] = {kArchiveScript, kArchivePicture, kArchiveSound, kArchiveData, kArchiveSystem};
    for (int i = 0; i < 5; ++i)
        m_files.GetArchiveDate(kShown[i], m_archiveDates[static_cast<std::size_t>(i)]);
    m_modeText = m_files.IsArchiveMode() ? "実行形式：アーカイブ" : "実行形式：ファイル";
}
