// The main window's ordered list of message receivers.
//
// A message goes to the receivers in registration order, passing over those
// that asked for removal; the first non-zero answer ends the dispatch, and
// without one the message gets the default window procedure. Receivers may
// register and ask for removal at any time, also from inside a handler:
// removals are carried out when the outermost dispatch ends, since a handler
// can cause a nested dispatch (a resize or mode change sends messages
// synchronously). The list does not own its receivers.
#pragma once

#include "engine/core/CMessageReceiver.h"
#include "engine/util/CCriticalSection.h"

#include <cstddef>
#include <vector>

class CReceiverList {
public:
    static constexpr std::size_t kMaxReceivers = 256;

    CReceiverList() = default;
    // Empties the list; the receivers stay alive.
    ~CReceiverList();
    CReceiverList(const CReceiverList&) = delete;
    CReceiverList& operator=(const CReceiverList&) = delete;

    // 1 registered (at the end, with no removal pending), or already
    // registered (a pending removal is then withdrawn and the receiver keeps
    // its place); 0 when the list already
    // holds 256 receivers or the receiver belongs to another list.
    int Add(CMessageReceiver* receiver);
    LRESULT Dispatch(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    // Unlinks every receiver that asked for removal. Inside a dispatch this
    // waits for the outermost dispatch to end.
    void Purge();

    std::size_t GetCount() const;
    // The registered receivers in order (those asking for removal included),
    // for viewers and tests.
    std::vector<CMessageReceiver*> GetReceivers() const;

private:
    friend class CMessageReceiver;

    void PurgeNow();
    // Called by a receiver's destructor.
    void Forget(CMessageReceiver* receiver);

    mutable CCriticalSection m_lock;
    // Registration order. A receiver destroyed during a dispatch leaves a
    // null slot, so the positions of the running loops stay valid.
    std::vector<CMessageReceiver*> m_receivers;
    std::size_t m_count = 0;
    int m_dispatchDepth = 0;
};
