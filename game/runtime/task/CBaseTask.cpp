#include "game/runtime/task/CBaseTask.h"

#include "engine/core/CReceiverList.h"
#include "engine/core/CTaskHost.h"
#include "engine/core/CTaskManager.h"
#include "engine/util/CLogFile.h"
#include "platform/win/WinMessages.h"

std::uint32_t CBaseTask::Start(std::uint32_t priority)
{
    m_priority = priority;
    const std::uint32_t result = Link("CBaseTask::Start", priority);
    m_bClicked = 0;
    return result;
}

std::uint32_t CBaseTask::Suspend(int flag)
{
    if (flag) {
        if (!IsLinked())
            return 0;
        SetEnd(1);
        SetRemoveRequest(1);
        return 1;
    }
    if (IsLinked())
        return 1;
    return Link("CBaseTask::Suspend", m_priority);
}

std::uint32_t CBaseTask::Link(const char* caller, std::uint32_t priority)
{
    CTaskHost* host = GetTaskHost();
    if (!host) {
        EngineLog().Printf("%s アプリケーションがありません", caller);
        return CTaskManager::kBadPriority;
    }
    CTaskManager& tasks = host->GetTaskManager();
    // A task that ended while it was not linked would otherwise keep its
    // end flag, be linked without ever running and drop out after a pass.
    if (!tasks.Contains(this)) {
        SetEnd(0);
        SetPause(0);
    }
    host->GetReceiverList().Add(this);
    const std::uint32_t result = tasks.AddTask(this, priority);
    // Registering cancelled any pending removal of the listener; a task that
    // is not going to stay in the list must not keep listening.
    const bool staysLinked = result == CTaskManager::kAdded || (tasks.Contains(this) && !GetEnd());
    if (!staysLinked)
        SetRemoveRequest(1);
    return result;
}

void CBaseTask::End()
{
    SetEnd(1);
    SetRemoveRequest(1);
    if (m_pOwner && m_callback) {
        // Cleared before the call, so that the callback may hand this task a
        // new owner and callback, and an End from inside it calls nothing.
        CBaseTask* owner = m_pOwner;
        Callback callback = std::move(m_callback);
        m_pOwner = nullptr;
        m_callback = nullptr;
        callback(*owner);
    }
    m_bClicked = 0;
}

void CBaseTask::OnTransitionEnd() { Start(kDefaultPriority); }

LRESULT CBaseTask::OnMessage(HWND, UINT msg, WPARAM wParam, LPARAM)
{
    if ((msg == WM_KEYUP && wParam == VK_RETURN) || msg == WM_LBUTTONUP || msg == WM_RBUTTONUP)
        m_bClicked = 1;
    return 0;
}

int CBaseTask::IsLinked() const
{
    CTaskHost* host = GetTaskHost();
    return host && host->GetTaskManager().Contains(this) ? 1 : 0;
}

void CBaseTask::SetNames(std::string className, std::string description)
{
    CMessageReceiver::SetName(std::move(className));
    CTask::SetName(std::move(description));
}

void CBaseTask::ReportWrongOwner()
{
    EngineLog().Printf("CBaseTask::End コールバックの所有者が違います");
}
