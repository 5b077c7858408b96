/*
 * Starts and runs the application. SetAppInfo fills a process-wide record and has to come before
 * Run, because the window takes its class name, icon and title from there. Run opens the window,
 * brings up drawing and sound and stays in MessageLoop. The window's receiver list carries
 * messages to this object, the back surface and the sound manager. WM_DESTROY posts the quit
 * message that ends the loop.
 */
#include "engine/app/CMAVApp.h"

#include "engine/app/CEngineGlobals.h"
#include "engine/fx/CFxTables.h"
#include "engine/graphics/CDIB.h"
#include "engine/pixels/BlendTables.h"
#include "engine/util/CLogFile.h"
#include "engine/util/CMouse.h"
#include "platform/msgbox/MessageBox.h"
#include "platform/text/ShiftJis.h"
#include "platform/win/Resources.h"
#include "platform/win/WinMessages.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/SdlInput.h"
#include "platform/window/Window.h"

#include <unistd.h>

#include <climits>
#include <vector>

namespace {

// The program-wide values the entry hands over.
struct AppInfo {
    HINSTANCE instance = nullptr;
    HINSTANCE previous = nullptr;
    std::string commandLine;
    int showCommand = 0;
    HICON icon = nullptr;
    std::string title;
    std::string className;
    std::string startDir;
};

// Built at the first call, so it does not depend on the order in which static objects are set up.
AppInfo& Info()
{
    static AppInfo info;
    return info;
}

CMAVApp* g_pApp = nullptr;

std::string LoadString255(UINT id)
{
    char buffer[256];
    platform::LoadStringA(Info().instance, id, buffer, sizeof buffer);
    return buffer;
}

// The current folder in the game's encoding, ending in one separator.
std::string StartFolder()
{
    std::vector<char> buffer(PATH_MAX + 1, '\0');
    std::string dir;
    // A path that cannot be converted keeps its original bytes. If getcwd fails, dir stays empty
    // and the result is a lone backslash.
    if (::getcwd(buffer.data(), buffer.size()))
        dir = sjis::FromUtf8(buffer.data()).value_or(buffer.data());
    if (dir.empty() || (dir.back() != '\\' && dir.back() != '/'))
        dir += '\\';
    return dir;
}

} // namespace

CMAVApp* GetMAVApp() { return g_pApp; }
void SetMAVApp(CMAVApp* app) { g_pApp = app; }

CMAVApp::CMAVApp()
{
    SetName("CMAVApp");
    // The blend tables depend on the MMX test, which a DIB runs when made.
    { CDIB probe; }
    BuildBlendTables();
}

// Withdraws the published pointers only while they still name this object, so another
// application's registration survives.
CMAVApp::~CMAVApp()
{
    if (g_pApp == this)
        g_pApp = nullptr;
    if (GetTaskHost() == this)
        SetTaskHost(nullptr);
}

void CMAVApp::SetAppInfo(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int showCommand,
                         std::uintptr_t iconId, UINT titleId, UINT classNameId)
{
    AppInfo& info = Info();
    // Set before the strings are loaded, since LoadString255 reads the instance from this same
    // record.
    info.instance = instance;
    info.previous = previous;
    info.commandLine = commandLine ? commandLine : "";
    info.showCommand = showCommand;
    info.icon = platform::LoadIconA(instance, iconId);
    info.title = LoadString255(titleId);
    info.className = LoadString255(classNameId);
}

HINSTANCE CMAVApp::GetInstance() { return Info().instance; }
HICON CMAVApp::GetIcon() { return Info().icon; }
const char* CMAVApp::GetTitleStatic() { return Info().title.c_str(); }
const char* CMAVApp::GetWindowClassNameStatic()
{
    // A class needs a name even when the string table has none.
    if (Info().className.empty())
        Info().className = "MAV_WINDOW_CLASS";
    // Points into the stored string, so it is good only until the name is assigned again.
    return Info().className.c_str();
}
const char* CMAVApp::GetCommandLine() { return Info().commandLine.c_str(); }
int CMAVApp::GetShowCommand() { return Info().showCommand; }
const char* CMAVApp::GetCurrentDir() const { return Info().startDir.c_str(); }

CMouse* CMAVApp::GetMouse() { return EngineMouse(); }

int CMAVApp::Run(int width, int height, std::uint32_t backCaps, int gdiOnly)
{
    // Taken once here; a later change of the working folder does not show in GetCurrentDir.
    Info().startDir = StartFolder();
    if (CFxTables* fx = EngineFxTables())
        fx->Build(width, height);
    m_width = width;
    m_height = height;

    EngineLog().Printf("CreateWindow");
    if (!m_window.Create()) {
        platform::MessageBox("err", "Create Window error.");
        // The same answer as a normal end, so the caller cannot tell the two apart by it.
        return 0;
    }
    EngineLog().Printf("CreateWindow done");
    SetMAVApp(this);
    SetTaskHost(this);
    m_window.GetReceiverList().Add(this);

    EngineLog().Printf("CDraw Initializing");
    // Needs the window's handle and so follows Create; the 0 asks for a window, not full screen.
    m_draw.Init(m_window.GetHandle(), width, height, 0, backCaps, gdiOnly);
    EngineLog().Printf("CDraw Initalized");

    m_window.GetReceiverList().Add(m_draw.GetBackSurface());
    InitSound(m_window.GetHandle());
    m_window.GetReceiverList().Add(&m_soundManager);
    if (CMouse* mouse = GetMouse())
        mouse->Register();

    // Create made the window 400 by 400. It gets its real size first, because Center works from
    // the outer size, and is shown last.
    m_window.SetClientSize(width, height);
    m_window.Center();
    m_window.Show(SW_SHOW);

    MessageLoop();

    // A window the user closed is already gone, and Destroy then only clears the handles; an
    // overriding MessageLoop may return with it still open.
    m_window.Destroy();
    return 0;
}

void CMAVApp::InitSound(HWND hwnd)
{
    const HRESULT hr = m_soundManager.Init(hwnd);
    // S_OK and S_FALSE both count as started; other results are logged and Run goes on.
    if (hr != 0 && hr != 1)
        EngineLog().Printf("CMAVApp::Run sound could not start (%d); running silent", static_cast<int>(hr));
}

void CMAVApp::MessageLoop()
{
    MSG msg;
    for (;;) {
        // PM_NOREMOVE leaves the message queued for GetMessageA, which answers 0 for WM_QUIT and
        // so ends the loop.
        if (!platform::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            // Nothing to do until a message comes.
            platform::WaitForSdlEvent(10);
            continue;
        }
        if (!platform::GetMessageA(&msg, nullptr, 0, 0))
            return;
        platform::TranslateMessage(&msg);
        platform::DispatchMessageA(&msg);
    }
}

int CMAVApp::PumpMessage()
{
    MSG msg;
    // An empty queue answers 1, just as a handled message does, so a caller's own loop ends only
    // on 0.
    if (!platform::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE))
        return 1;
    if (!platform::GetMessageA(&msg, nullptr, 0, 0))
        return 0;
    platform::TranslateMessage(&msg);
    platform::DispatchMessageA(&msg);
    return 1;
}

LRESULT CMAVApp::OnMessage(HWND, UINT msg, WPARAM, LPARAM)
{
    if (msg == WM_DESTROY)
        platform::PostQuitMessage(0);
    return 0;
}
