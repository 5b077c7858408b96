/*
 * Ties the engine's window, drawing and task list to the game's files, dialogs and play services.
 * CheckMultipleBoot and ReadRegistry come before Run, since Initialize opens the archives from the
 * paths ReadRegistry stored. MessageLoop then goes through BeginRun, RunFrame until it returns
 * false, and EndRun, which saves the settings and shuts down. Closing by question goes through
 * m_bQuitPending and the yes/no wrappers at the end, which also work with no dialog installed.
 */
#include "game/runtime/app/CAdvApp.h"

#include "engine/app/CEngineGlobals.h"
#include "engine/util/CLogFile.h"
#include "engine/util/EngineClock.h"
#include "engine/util/StdRandom.h"
#include "game/presentation/button/CSystemButtonManager.h"
#include "game/runtime/app/CAppButtonHost.h"
#include "game/runtime/app/CAppDialogHost.h"
#include "game/runtime/app/QuitSignal.h"
#include "game/runtime/data/Buffer.h"
#include "game/runtime/data/LibFile.h"
#include "game/screens/panic/CPanicManager.h"
#include "platform/display/DisplayMode.h"
#include "platform/file/FilePath.h"
#include "platform/msgbox/MessageBox.h"
#include "platform/registry/RegistryFile.h"
#include "platform/text/ShiftJis.h"
#include "platform/win/Resources.h"
#include "platform/win/WinMessages.h"
#include "platform/window/Menu.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/SdlInput.h"
#include "platform/window/Window.h"

#include <optional>

namespace {

// A string value of at most maxBytes with its NUL, as the game's fixed
// buffers take it; std::nullopt when it is missing, not a string or too long.
std::optional<std::string> QueryString(const platform::RegistryFile& key, const char* name, std::size_t maxBytes)
{
    // GetString only tests that the value exists as a string; Query then applies the size limit.
    if (!key.GetString(name))
        return std::nullopt;
    std::optional<std::string> data = key.Query(name, maxBytes);
    if (!data)
        return std::nullopt;
    data->pop_back(); // the NUL
    return data;
}

bool EndsInSeparator(std::string_view path)
{
    if (path.empty())
        return false;
    if (path.back() == '/')
        return true;
    // In Shift-JIS a trail byte can equal the backslash, so the last byte alone proves nothing;
    // FindLastChar looks for a whole character.
    return sjis::FindLastChar(path, '\\') == path.size() - 1;
}

// The drive and folder of a path, with its separator ("" when it has none).
std::string FolderOf(std::string_view path)
{
    std::size_t cut = sjis::FindLastChar(path, '\\');
    const std::size_t slash = path.rfind('/'); // '/' is never a trail byte
    // The later of the two separators wins: "C:\game/snd.arc" gives "C:\game/".
    if (slash != std::string_view::npos && (cut == std::string_view::npos || slash > cut))
        cut = slash;
    return cut == std::string_view::npos ? std::string() : std::string(path.substr(0, cut + 1));
}

} // namespace

// Null when the current application is not a CAdvApp.
CAdvApp* GetAdvApp() { return dynamic_cast<CAdvApp*>(GetMAVApp()); }

CAdvApp::CAdvApp()
{
    SetName("CAdvApp");
    m_errorLog = std::make_unique<CErrorLog>();
    m_inputTable = std::make_unique<CInputTable>();
    m_startupSetting = std::make_unique<CStartupSetting>();
    m_panic = std::make_unique<CPanicManager>();
    m_scriptText = std::make_unique<CScriptText>();
    m_variables = std::make_unique<CVariableTable>();
    m_buttonHost = std::make_unique<CAppButtonHost>(*this);
    m_systemButtons = std::make_unique<CSystemButtonManager>(m_files, *m_buttonHost);
    m_readState = std::make_unique<CReadState>();
    m_dialogHost = std::make_unique<CAppDialogHost>(*this, m_files);
    // A plain pointer to the host that m_dialogHost owns; the question wrappers go through it and
    // test it for null.
    m_yesNo = m_dialogHost.get();
    m_eventCgList = std::make_unique<CEventCgList>();

    m_readState->SetErrorLog(m_errorLog.get());
    // The reader returns 0 and leaves out untouched when the file cannot be read; otherwise the
    // unscrambled bytes are copied into out before the buffer goes out of scope.
    m_variables->SetFileReader([this](const std::string& name, std::string& out) {
        BufferHolder buffer;
        std::uint32_t size = 0;
        if (!m_files.ReadFile(name, kArchiveData, buffer, size))
            return 0;
        DescrambleIfLib(name, buffer.get(), size);
        out.assign(reinterpret_cast<const char*>(buffer.get()), size);
        return 1;
    });
    m_files.SetReportSink([this](std::string_view text, std::string_view detail) {
        m_errorLog->ReportError(text, detail);
    });
    m_files.SetReloadArchiveSink([](CArchive* archive) {
        if (CDirectDrawManager* manager = EngineDirectDrawManager())
            manager->SetArchive(archive);
    });
    m_errorLog->SetTitleSink([](HWND hwnd, const std::string& title) {
        if (hwnd)
            platform::SetWindowTextA(hwnd, title.c_str());
    });
}

CAdvApp::~CAdvApp()
{
    // The reload sink gave the manager an archive pointer, which is withdrawn before m_files is
    // destroyed.
    if (CDirectDrawManager* manager = EngineDirectDrawManager())
        manager->SetArchive(nullptr);
}

int CAdvApp::CheckMultipleBoot()
{
    // The menu's lock is only tested here; the one this run holds is kAppLock.
    if (platform::NamedLock::IsHeldElsewhere(kMenuLock)) {
        platform::MessageBox(kTitle, kMenuRunning);
        return 0;
    }
    // Testing and taking the lock is one step: two starts at the same
    // moment cannot both get through.
    switch (m_instanceLock.TryAcquire(kAppLock)) {
    case platform::NamedLock::Result::HeldElsewhere:
        platform::MessageBox(kTitle, kAlreadyRunning);
        return 0;
    case platform::NamedLock::Result::Failed:
        EngineLog().Printf("CAdvApp::CheckMultipleBoot the instance lock cannot be taken; starting without it");
        return 1;
    case platform::NamedLock::Result::Acquired:
        break;
    }
    return 1;
}

// Gathers every value into locals and stores them in the members only after the last check, so a
// failed read leaves the application's paths unchanged.
int CAdvApp::ReadRegistry()
{
    platform::RegistryFile key;
    const std::string file = platform::RegistryFilePath();
    // Returns 0 so that each check can report the missing value and leave in one statement.
    auto notInstalled = [&](const char* value) {
        EngineLog().Printf("CAdvApp::ReadRegistry %s: %s is missing", file.c_str(), value);
        platform::MessageBox(kTitle, kNotInstalled);
        return 0;
    };
    if (!key.Load(file))
        return notInstalled("the key");

    std::optional<std::string> path = QueryString(key, "INSTALL_PATH", kMaxRegistryString);
    if (!path || path->empty())
        return notInstalled("INSTALL_PATH");
    // File names are appended to the folder as they are.
    if (!EndsInSeparator(*path))
        *path += '\\';
    // Tested after the separator is added, so that the extra byte counts towards the limit.
    if (path->size() > kMaxInstallPath)
        return notInstalled("INSTALL_PATH (too long)");

    struct ArchiveValue {
        const char* name;
        int index;
    };
    const ArchiveValue archives[] = {
        {"PICT_ARC", kArchivePicture}, {"SCRIPT_ARC", kArchiveScript}, {"SOUND_ARC", kArchiveSound},
        {"DATA_ARC", kArchiveData},    {"LIB_ARC", kArchiveSystem},
    };
    std::array<std::string, kArchiveCount> paths;
    for (const ArchiveValue& a : archives) {
        std::optional<std::string> value = QueryString(key, a.name, kMaxRegistryString);
        if (!value)
            return notInstalled(a.name);
        paths[static_cast<std::size_t>(a.index)] = *value;
        // The second sound archive has no value of its own: it is looked for beside the first, so
        // "D:\snd\snd.arc" yields "D:\snd\snd2.arc".
        if (a.index == kArchiveSound) {
            std::string second = FolderOf(*value) + "snd2.arc";
            if (second.size() > kMaxInstallPath)
                return notInstalled("SOUND_ARC (too long)");
            paths[kArchiveSound2] = std::move(second);
        }
    }
    std::optional<std::string> media = QueryString(key, "MEDIA_TYPE", kMaxRegistryString);
    if (!media)
        return notInstalled("MEDIA_TYPE");
    // Read without QueryString, so it is not tested for being a string and its last byte is not
    // removed.
    std::optional<std::string> type = key.Query("INSTALL_TYPE", kMaxInstallType);
    if (!type)
        return notInstalled("INSTALL_TYPE");

    m_files.SetInstallPath(*path);
    m_archivePaths = std::move(paths);
    m_mediaType = std::move(*media);
    m_installType = std::move(*type);
    return 1;
}

int CAdvApp::Initialize()
{
    StdSrand(GetTickCount());
    m_archiveMode = 1;
    const std::string logPath = m_files.GetInstallPath() + "GameErrorLog.txt";
    // When no host path is found for the log, the unconverted path is used.
    m_errorLog->Init(1, GetWindow().GetHandle(), platform::FindHostPath(logPath).value_or(logPath));

    m_files.SetSurfaceFormat(GetDraw().GetBackSurface()->GetPixelFormat());
    m_files.OpenArchives(m_archivePaths);
    // Build lays out the read state from the script archive before Load brings in the saved one;
    // without that archive only Load runs.
    if (CArchive* scripts = m_files.GetArchive(kArchiveScript))
        m_readState->Build(*scripts);
    m_readState->Load(m_files, "kidoku.dat");

    LoadInputTable();
    LoadSystemButtons();
    m_eventCgList->Load(m_files);

    m_bQuitPending = 0;
    GetDraw().SetFps(kFrameRate);

    InstallMenu();
    m_hCursor = platform::LoadCursorA(nullptr, platform::IDC_ARROW);
    platform::SetCursor(m_hCursor);

    GetTaskManager().RemoveKilled();
    // The draw object is itself a task, so the task passes in RunFrame reach it along with the
    // game's tasks.
    GetTaskManager().AddTask(&GetDraw(), kDrawPriority);
    GetDraw().GetBackSurface()->Fill(0, 0, 0);

    // The work surfaces share the back surface's pixel format and use m_width and m_height, which
    // BeginRun must have set by now.
    const int code = GetDraw().GetBackSurface()->GetPixelFormat();
    for (CDirectDrawSurface& work : m_work)
        work.Create(m_width, m_height, CDirectDrawSurface::kCapsSystemMemory, code);
    return 1;
}

void CAdvApp::LoadInputTable()
{
    BufferHolder buffer;
    std::uint32_t size = 0;
    if (!m_files.ReadFile("system2.lib", kArchiveSystem, buffer, size)) {
        platform::MessageBox(kErrorCaption, kNoSystem2);
        // A missing file is not fatal: the user is told, the table is emptied and the start goes
        // on.
        m_inputTable->Clear();
        return;
    }
    DescrambleIfLib("system2.lib", buffer.get(), size);
    m_inputTable->Load(reinterpret_cast<const char*>(buffer.get()), size);
}

// Returns 1 only when the definition was read and parsed. A missing file brings a message box and
// an empty definition, while a file that ends too early only goes to the error log.
int CAdvApp::LoadSystemButtons()
{
    BufferHolder buffer;
    std::uint32_t size = 0;
    if (!m_files.ReadFile("system1.lib", kArchiveSystem, buffer, size)) {
        platform::MessageBox(kErrorCaption, kNoSystem1);
        m_systemButtons->LoadDefinition(nullptr, 0);
        return 0;
    }
    DescrambleIfLib("system1.lib", buffer.get(), size);
    if (!m_systemButtons->LoadDefinition(reinterpret_cast<const char*>(buffer.get()), size)) {
        m_errorLog->Report("system1.lib が途中で終わっています。");
        return 0;
    }
    return 1;
}

void CAdvApp::StartSystemButtons()
{
    m_systemButtons->Start(GetDraw().GetBackSurface());
    LoadSystemButtons();
}

void CAdvApp::EndSystemButtons() { m_systemButtons->End(); }

CYesNoManager& CAdvApp::GetYesNoDialog() { return m_dialogHost->GetDialog(); }

int CAdvApp::IsPanicMode() const { return m_panic->GetPanic(); }

void CAdvApp::InstallMenu()
{
    HMENU bar = platform::CreateMenu();
    HMENU file = platform::CreatePopupMenu();
    platform::AppendMenuA(file, MF_STRING, kCommandTitle, kMenuTitle);
    platform::AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
    platform::AppendMenuA(file, MF_STRING, kCommandQuit, kMenuExit);
    // With MF_POPUP the item's id argument carries the handle of the submenu.
    platform::AppendMenuA(bar, MF_POPUP, reinterpret_cast<std::uintptr_t>(file), kMenuFile);
    GetWindow().SetMenu(bar);
}

bool CAdvApp::BeginRun()
{
    // Copied before Initialize, which sizes the work surfaces by them.
    m_width = GetWidth();
    m_height = GetHeight();
    Initialize();
    // Format 0 means there is no usable back surface. The display mode is restored here because
    // MessageLoop skips EndRun, and with it Shutdown, when this returns false.
    if (GetDraw().GetBackSurface()->GetPixelFormat() == 0) {
        platform::MessageBox(kErrorCaption, kNoDirectDraw);
        platform::RestoreDisplayMode();
        return false;
    }
    if (m_play) {
        m_play->InitSystem();
        for (int i = 0; i < CPlayServices::kCountdownPictures; ++i) {
            // Picture names count from 1 while surface indexes count from 0.
            const std::string name = "カウントダウン" + std::to_string(i + 1) + ".bmp";
            if (CDirectDrawSurface* surface = m_play->GetCountdownSurface(i))
                m_files.LoadSurface(name, surface);
        }
        // The first screen: the title with its logo sequence.
        m_play->StartFirstScreen();
    }
    m_panic->Start(GetDraw().GetBackSurface(), &m_panicPicture);
    return true;
}

bool CAdvApp::RunFrame()
{
    // The hook gets the frame number before it is advanced, and runs even on the frame that ends
    // the loop.
    if (m_frameHook)
        m_frameHook(m_frame);
    ++m_frame;
    // Leaves before the tasks run, so a quit does not play one more frame.
    if (!PumpMessage() || QuitSignalled())
        return false;
    CTaskManager& tasks = GetTaskManager();
    tasks.BeginFrame();
    // Phase 0 goes through the whole list before phase 1, in which the weather effects draw.
    tasks.Run(0);
    tasks.Run(1);
    tasks.EndFrame();
    ::Sleep(1);
    // The quit is decided once the question has closed. Either answer clears the pending flag, so
    // NO lets the game go on; YES also resets the result, so that it is not taken as the answer to
    // a later question.
    if (m_bQuitPending == 1 && !QuestionOpen()) {
        m_bQuitPending = 0;
        if (QuestionResult() == 1) {
            SetQuestionResult(0);
            return false;
        }
    }
    return true;
}

void CAdvApp::EndRun()
{
    // Settings are saved and the countdown pictures released first, because Shutdown closes the
    // play and destroys the window.
    if (m_play)
        m_play->SaveSettings();
    ReleaseCountdownPictures();
    Shutdown();
}

void CAdvApp::MessageLoop()
{
    if (!BeginRun())
        return;
    // RunFrame does all the work; the empty body only repeats it until it returns false.
    while (RunFrame()) {
    }
    EndRun();
}

void CAdvApp::ReleaseCountdownPictures()
{
    if (!m_play)
        return;
    // The play may return null for a picture, as when they were loaded, and such an entry is
    // skipped.
    for (int i = 0; i < CPlayServices::kCountdownPictures; ++i)
        if (CDirectDrawSurface* surface = m_play->GetCountdownSurface(i))
            surface->Release();
}

int CAdvApp::Shutdown()
{
    // Full screen is left while the window still exists.
    if (GetDraw().IsFullScreen())
        GetDraw().SetFullScreen(0);
    for (CDirectDrawSurface& work : m_work)
        work.Release();
    if (m_play)
        m_play->Close();
    GetWindow().Destroy();
    platform::PostQuitMessage(0);
    // Last: a second start waits until this run's files are written.
    m_instanceLock.Release();
    return 1;
}

// Writes the same file that Initialize loads, and passes on the result of Save.
int CAdvApp::SaveReadState() { return m_readState->Save(m_files, "kidoku.dat"); }

int CAdvApp::LoadVariables()
{
    // The flag follows the latest attempt, so a failed reload clears it again.
    m_bVariablesLoaded = m_variables->Load("variable.csv") != 0;
    return m_bVariablesLoaded ? 1 : 0;
}

// The yes/no dialog. Without one installed, a question counts as opened
// and answered YES at once, so the window can still be closed.
bool CAdvApp::QuestionOpen() { return m_yesNo && m_yesNo->IsOpen(); }

bool CAdvApp::ShowQuestion(int kind)
{
    if (m_yesNo)
        return m_yesNo->Show(kind);
    // Stands in for the dialog: QuestionOpen is then false, QuestionResult gives 1, and with a
    // quit pending the next check in RunFrame ends the loop.
    m_bUnaskedYes = true;
    return true;
}

int CAdvApp::QuestionResult()
{
    if (m_yesNo)
        return m_yesNo->GetResult();
    // The unasked YES stays until SetQuestionResult is given something other than 1.
    return m_bUnaskedYes ? 1 : 0;
}

void CAdvApp::SetQuestionResult(int result)
{
    if (m_yesNo)
        m_yesNo->SetResult(result);
    else
        m_bUnaskedYes = result == 1;
}
