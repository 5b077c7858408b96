// The engine's application base: owns the drawing object, the task manager,
// the sound manager and the main window; Run opens the window, brings
// drawing, sound and the mouse up in a fixed order and hands control to the
// virtual main routine the game overrides.
#pragma once

#include "engine/app/CDraw.h"
#include "engine/app/CMAVWindow.h"
#include "engine/core/CMessageReceiver.h"
#include "engine/core/CTaskHost.h"
#include "engine/core/CTaskManager.h"
#include "engine/sound/CSoundManager.h"

#include <cstdint>
#include <string>

class CMouse;

class CMAVApp : public CMessageReceiver, public CTaskHost {
public:
    CMAVApp();
    ~CMAVApp() override;

    LRESULT OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
    // The main routine: the base pumps messages until WM_QUIT.
    virtual void MessageLoop();
    // Answers 0.
    virtual int Run(int width, int height, std::uint32_t backCaps, int gdiOnly);

    // Stores the program's start-up values and loads the icon, the window
    // title and the window-class name (string-table entries, up to 255 bytes).
    static void SetAppInfo(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int showCommand,
                           std::uintptr_t iconId, UINT titleId, UINT classNameId);

    // 0 when WM_QUIT arrived, else 1; handles at most one message.
    int PumpMessage();

    CDraw& GetDraw() { return m_draw; }
    CTaskManager& GetTaskManager() override { return m_taskManager; }
    CReceiverList& GetReceiverList() override { return m_window.GetReceiverList(); }
    CSoundManager& GetSoundManager() { return m_soundManager; }
    CMAVWindow& GetWindow() { return m_window; }
    static CMouse* GetMouse();
    SIZE GetSize() const { return SIZE{m_width, m_height}; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    const char* GetTitle() const { return GetTitleStatic(); }
    const char* GetWindowClassName() const { return GetWindowClassNameStatic(); }
    // The start folder, ending in one separator.
    const char* GetCurrentDir() const;

    static HINSTANCE GetInstance();
    static HICON GetIcon();
    static const char* GetTitleStatic();
    static const char* GetWindowClassNameStatic();
    static const char* GetCommandLine();
    static int GetShowCommand();

protected:
    // Run's sound step: initialise the sound manager for the window.
    virtual void InitSound(HWND hwnd);

private:
    CDraw m_draw;
    int m_width = 0;
    int m_height = 0;
    CTaskManager m_taskManager;
    CSoundManager m_soundManager;
    CMAVWindow m_window;
};

// The published application, from step 5 of Run to the end of the program.
CMAVApp* GetMAVApp();
void SetMAVApp(CMAVApp* app);
