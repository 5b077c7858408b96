/*
 * Keeps registered receivers in a vector and offers each window message to them by position under
 * the list's lock. While m_dispatchDepth is above zero no slot is erased: Purge does nothing,
 * Forget only nulls a slot, and the outermost Dispatch purges on its way out. Each receiver's
 * m_pList mirrors its membership, and m_count counts the non-null slots.
 */
#include "engine/core/CReceiverList.h"

#include "platform/win/DefWindowProc.h"

#include <algorithm>

CReceiverList::~CReceiverList()
{
    CCriticalSectionLock lock(m_lock);
    // Clearing the back pointers keeps a receiver that outlives the list from calling Forget on
    // it.
    for (CMessageReceiver* r : m_receivers) {
        if (r)
            r->m_pList = nullptr;
    }
    m_receivers.clear();
    m_count = 0;
}

int CReceiverList::Add(CMessageReceiver* receiver)
{
    if (!receiver)
        return 0;
    CCriticalSectionLock lock(m_lock);
    // Membership first: a receiver that re-registers with a removal pending
    // must stay, even when the list is full.
    if (receiver->m_pList == this) {
        receiver->m_bRemoveRequest = 0;
        return 1;
    }
    // m_count leaves out null slots, so during a dispatch the vector may be longer than the limit.
    if (receiver->m_pList || m_count >= kMaxReceivers)
        return 0;
    // A request left over from before the registration would drop the new
    // entry at the next purge.
    receiver->m_bRemoveRequest = 0;
    m_receivers.push_back(receiver);
    receiver->m_pList = this;
    ++m_count;
    return 1;
}

LRESULT CReceiverList::Dispatch(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    {
        CCriticalSectionLock lock(m_lock);
        struct DepthScope {
            CReceiverList& list;
            explicit DepthScope(CReceiverList& l) : list(l) { ++list.m_dispatchDepth; }
            ~DepthScope()
            {
                // Runs on early return and exception too, so the depth cannot stay raised and
                // block later purges.
                if (--list.m_dispatchDepth == 0)
                    list.PurgeNow();
            }
        } depth(*this);

        // By position: receivers appended by a handler are reached in the
        // same dispatch, and a handler may register without invalidating
        // the loop.
        for (std::size_t i = 0; i < m_receivers.size(); ++i) {
            CMessageReceiver* r = m_receivers[i];
            if (!r || r->m_bRemoveRequest)
                continue;
            // The handler may destroy r, so r is not touched after the call.
            const LRESULT result = r->OnMessage(hwnd, msg, wParam, lParam);
            if (result != 0)
                return result;
        }
    }
    // The lock and depth taken above are released by now, so default handling runs outside this
    // dispatch's hold on the list.
    if (platform::HasDialogProc(hwnd))
        return 0;
    return platform::DefWindowProcA(hwnd, msg, wParam, lParam);
}

void CReceiverList::Purge()
{
    CCriticalSectionLock lock(m_lock);
    if (m_dispatchDepth == 0)
        PurgeNow();
}

void CReceiverList::PurgeNow()
{
    auto gone = [this](CMessageReceiver* r) {
        // Null slots were already subtracted by Forget, so only live receivers lower m_count here.
        if (!r)
            return true;
        if (!r->m_bRemoveRequest)
            return false;
        r->m_bRemoveRequest = 0;
        r->m_pList = nullptr;
        --m_count;
        return true;
    };
    m_receivers.erase(std::remove_if(m_receivers.begin(), m_receivers.end(), gone), m_receivers.end());
}

void CReceiverList::Forget(CMessageReceiver* receiver)
{
    CCriticalSectionLock lock(m_lock);
    auto it = std::find(m_receivers.begin(), m_receivers.end(), receiver);
    if (it != m_receivers.end()) {
        if (m_dispatchDepth > 0)
            *it = nullptr;
        else
            m_receivers.erase(it);
        --m_count;
    }
    receiver->m_pList = nullptr;
}

std::size_t CReceiverList::GetCount() const
{
    CCriticalSectionLock lock(m_lock);
    return m_count;
}

std::vector<CMessageReceiver*> CReceiverList::GetReceivers() const
{
    CCriticalSectionLock lock(m_lock);
    std::vector<CMessageReceiver*> out;
    for (CMessageReceiver* r : m_receivers)
        if (r)
            out.push_back(r);
    return out;
}
