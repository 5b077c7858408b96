// The one top-level window: registers its class, creates the window and
// routes every message through its receiver list. The window property
// "MAV_CLASS" leads from the window back to this object.
#pragma once

#include "engine/core/CMessageReceiver.h"
#include "engine/core/CReceiverList.h"

class CMAVWindow : public CMessageReceiver {
public:
    static constexpr DWORD kStyle = 0x00C00000 | 0x00080000 | 0x00020000;  // caption, system menu, minimize box
    static constexpr const char* kProperty = "MAV_CLASS";

    CMAVWindow();
    ~CMAVWindow() override;

    LRESULT OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    // 1 created, 0 when the class or the window could not be made.
    int Create();
    // Safe to call again (and without a window): only a live window goes.
    void Destroy();
    void Show(int command);
    void Center();
    void SetClientSize(int width, int height);
    // Keeps the client area at the application's size; answers the old menu.
    HMENU SetMenu(HMENU menu);
    void SetIgnoredMessage(UINT msg) { m_ignoredMessage = msg; }
    UINT GetIgnoredMessage() const { return m_ignoredMessage; }

    CReceiverList& GetReceiverList() { return m_receivers; }
    HWND GetHandle() const { return m_hWnd; }
    HMENU GetMenu() const { return m_hMenu; }

    static LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    // The receiver list of the window behind hwnd (through its property).
    static CReceiverList* ReceiverListOf(HWND hwnd);

private:
    UINT m_ignoredMessage = 0;
    CReceiverList m_receivers;
    WNDCLASSA m_windowClass;
    HWND m_hWnd = nullptr;
    HMENU m_hMenu = nullptr;
};
