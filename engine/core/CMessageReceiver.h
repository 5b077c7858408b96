// The root of everything that sees window messages.
//
// The main window offers each message to its receiver list, which hands it
// to the receivers in registration order until one answers non-zero.
#pragma once

#include "platform/win/WinTypes.h"

#include <cstdint>
#include <string>

class CReceiverList;

class CMessageReceiver {
public:
    CMessageReceiver();
    // A receiver destroyed while registered leaves its list, so a list never
    // holds a dangling receiver whatever the order of destruction.
    virtual ~CMessageReceiver();
    CMessageReceiver(const CMessageReceiver&) = delete;
    CMessageReceiver& operator=(const CMessageReceiver&) = delete;

    // Non-zero: the message is handled; the dispatch stops and the window
    // procedure answers this value.
    virtual LRESULT OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) = 0;

    // 1 asks to leave the list (skipped at once, unlinked by the next purge);
    // 0 withdraws the request.
    void SetRemoveRequest(std::int32_t flag) { m_bRemoveRequest = flag; }
    std::int32_t GetRemoveRequest() const { return m_bRemoveRequest; }

    void SetName(std::string name) { m_name = std::move(name); }
    const std::string& GetName() const { return m_name; }

    // The list that holds the receiver, or null.
    CReceiverList* GetList() const { return m_pList; }

private:
    friend class CReceiverList;

    std::string m_name;
    std::int32_t m_bRemoveRequest = 0;
    CReceiverList* m_pList = nullptr;
};
