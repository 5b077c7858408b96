/*
 * Runs the real application inside a test, without screen or sound, and lets the test drive it
 * frame by frame. The constructor installs the sample into a temporary folder, points the
 * environment at it and swaps in a test clock, an in-memory presenter and a message box recorder.
 * Run takes the program's start-up steps; the application then calls back through
 * RunnerApp::MessageLoop into the test's body, which uses Frame, Settle and the input helpers. The
 * destructor undoes the process-wide changes, so runners are to be used one after another.
 */
#include "tests/support/FrameRunner.h"

#include "engine/app/CDisplayMode.h"
#include "engine/app/CEngineGlobals.h"
#include "game/runtime/app/QuitSignal.h"
#include "platform/display/DisplayMode.h"
#include "platform/display/Presenter.h"
#include "platform/display/ScreenDirectDraw.h"
#include "platform/msgbox/MessageBox.h"
#include "platform/win/Resources.h"
#include "platform/win/WinMessages.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/SdlInput.h"
#include "tools/install/Installer.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace framerunner {

namespace fs = std::filesystem;

// The engine's process-wide set-up for one run, in the order the program
// has it, undone in reverse.
struct FrameRunner::Engine {
    // Members are destroyed in reverse order, so declaring this first keeps message boxes recorded
    // while the globals are torn down.
    std::unique_ptr<platform::ScopedMessageBoxSink> boxes;
    std::unique_ptr<CEngineGlobals> globals;
};

// The application with the frame loop handed to the test: the same stages
// as CAdvApp::MessageLoop, with the body between start-up and the end.
class FrameRunner::RunnerApp : public CAdvApp {
public:
    explicit RunnerApp(FrameRunner& runner) : m_runner(runner) {}
    void MessageLoop() override
    {
        if (!BeginRun())
            return;
        m_runner.m_running = true;
        m_runner.RunBody();
        // Frame calls EndRun itself and clears the flag when the application stops. The test here
        // keeps EndRun from running twice.
        if (m_runner.m_running) {
            m_runner.m_running = false;
            EndRun();
        }
    }

private:
    FrameRunner& m_runner;
};

namespace {

void SetEnv(std::vector<std::pair<std::string, std::string>>& saved, const char* name, const std::string& value)
{
    const char* old = std::getenv(name);
    // The leading '=' tells a variable that was set but empty, saved as "=", from one that was not
    // set, saved as "". The copy is made before setenv, which may invalidate the pointer from
    // getenv.
    saved.emplace_back(name, old ? std::string(1, '=') + old : std::string());
    setenv(name, value.c_str(), 1);
}

} // namespace

FrameRunner::FrameRunner()
{
    // Must be a writable array, as mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/moriha2-run-XXXXXX";
    if (!mkdtemp(pattern))
        throw std::runtime_error("FrameRunner: no temporary folder");
    m_folder = pattern;

    // SDL reads the driver names when its video and audio start, so they have to be set before the
    // application is created.
    SetEnv(m_savedEnv, "SDL_VIDEODRIVER", "dummy");
    SetEnv(m_savedEnv, "SDL_AUDIODRIVER", "dummy");
    SetEnv(m_savedEnv, "XDG_RUNTIME_DIR", m_folder);
    SetEnv(m_savedEnv, "MORIHA2_REGISTRY", RegistryFilePath());

    tools::InstallOptions install;
    install.sampleDir = MORIHA2_SAMPLE_DIR;
    install.targetDir = m_folder;
    std::string error;
    if (!tools::InstallSample(install, &error))
        throw std::runtime_error("FrameRunner: " + error);
    m_registry = tools::InstallationKey(m_folder);

    m_clockScope = std::make_unique<platform::ScopedClock>(m_clock);
    platform::SetPresenterFactory([](HWND hwnd, int w, int h, int format) {
        return std::make_unique<platform::MemoryPresenter>(hwnd, w, h, format);
    });
    platform::ThreadQueue().Clear();
    platform::ResetInputState();
    CDisplayMode::SetMenuHidden(0);
    ResetQuitSignal();

    m_engine = std::make_unique<Engine>();
    m_engine->boxes = std::make_unique<platform::ScopedMessageBoxSink>(
        [this](const std::string& title, const std::string& text) { m_boxes.emplace_back(title, text); });
    m_engine->globals = std::make_unique<CEngineGlobals>();
    m_app = std::make_unique<RunnerApp>(*this);
}

FrameRunner::~FrameRunner()
{
    // The application goes first, while the engine globals and the test clock it ran with still
    // exist.
    m_app.reset();
    m_engine.reset();
    platform::RestoreDisplayMode();
    platform::SetDisplayWindow(nullptr);
    platform::SetDisplayPictureSize(0, 0);
    platform::SetPresenterFactory(nullptr);
    platform::ThreadQueue().Clear();
    m_clockScope.reset();
    // Going backwards means that a name saved twice would end with its oldest value.
    for (auto it = m_savedEnv.rbegin(); it != m_savedEnv.rend(); ++it) {
        if (it->second.empty())
            unsetenv(it->first.c_str());
        else
            setenv(it->first.c_str(), it->second.c_str() + 1, 1);
    }
    std::error_code ec;
    // The overload with an error code does not throw for file errors, which matters in a
    // destructor.
    fs::remove_all(m_folder, ec);
}

CAdvApp& FrameRunner::App() { return *m_app; }

// Returns whether the body was reached. It is false when one of the start-up checks or BeginRun
// refuses, so a test should check it before trusting that its body ran.
bool FrameRunner::Run(Body body)
{
    if (m_writeRegistry && !m_registry.Save(RegistryFilePath()))
        throw std::runtime_error("FrameRunner: the registry file cannot be written");
    m_body = std::move(body);
    m_bodyRan = false;
    // The program entry's steps (AdvAppMain), on the runner's object.
    if (m_app->CheckMultipleBoot() && m_app->ReadRegistry()) {
        platform::SetStringResource(CAdvApp::kStringTitle, CAdvApp::kTitle);
        platform::SetStringResource(CAdvApp::kStringClassName, CAdvApp::kClassName);
        CMAVApp::SetAppInfo(nullptr, nullptr, "", SW_SHOW, CAdvApp::kIconId, CAdvApp::kStringTitle,
                            CAdvApp::kStringClassName);
        m_app->Run(CAdvApp::kWidth, CAdvApp::kHeight, CDirectDrawSurface::kCapsSystemMemory, 0);
    }
    m_body = nullptr;
    return m_bodyRan;
}

void FrameRunner::RunBody()
{
    m_bodyRan = true;
    if (m_body)
        m_body(*this);
}

bool FrameRunner::Frame()
{
    if (!m_running)
        return false;
    // The frame that ends the application also runs EndRun here, and further calls return false at
    // once. A body may thus keep calling Frame after the end.
    if (!m_app->RunFrame()) {
        m_running = false;
        m_app->EndRun();
        return false;
    }
    return true;
}

// The frame on which the application ends is not counted, so a result below n means the run is
// over.
int FrameRunner::Frames(int n)
{
    int ran = 0;
    while (ran < n && Frame())
        ++ran;
    return ran;
}

void FrameRunner::Post(UINT msg, WPARAM wParam, LPARAM lParam)
{
    platform::PostMessageA(m_app->GetWindow().GetHandle(), msg, wParam, lParam);
}

// Runs frames until the queue is empty, the limit is reached or the application ends. Messages
// posted during a frame are waited for too, hence the limit.
int FrameRunner::Settle(int maxFrames)
{
    int ran = 0;
    while (ran < maxFrames && platform::ThreadQueue().Size() > 0 && Frame())
        ++ran;
    return ran;
}

void FrameRunner::Click(int x, int y)
{
    const LPARAM at = MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
    Post(WM_LBUTTONDOWN, MK_LBUTTON, at);
    // The press is worked off before the release is posted, so the application sees them in
    // different frames.
    Settle();
    Post(WM_LBUTTONUP, 0, at);
    Settle();
}

void FrameRunner::Key(WPARAM virtualKey)
{
    Post(WM_KEYDOWN, virtualKey, 1);
    Settle();
    // As in a real release, the count is 1 and the bits for "was down before" and "is going up"
    // are set.
    Post(WM_KEYUP, virtualKey, static_cast<LPARAM>(1 | KF_REPEAT_BIT | KF_UP_BIT));
    Settle();
}

void FrameRunner::Command(UINT id)
{
    Post(WM_COMMAND, id, 0);
    Settle();
}

tools::Picture FrameRunner::BackPicture()
{
    CDirectDrawSurface* back = m_app->GetDraw().GetBackSurface();
    tools::Picture picture(back->GetWidth(), back->GetHeight());
    const std::uint8_t* bits = back->Lock();
    // If the surface cannot be locked, the picture is returned with its size but without copied
    // pixels, and there is nothing to unlock.
    if (!bits)
        return picture;
    const int pitch = back->GetPitch();
    VisitSurfaceFormat(back->GetPixelFormat(), [&](auto traits) {
        using T = decltype(traits);
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) {
                // Rows are pitch bytes apart, which can be more than width * kBytes. The cast
                // keeps the row offset from being worked out in int.
                const std::uint32_t v = T::Load(bits + static_cast<std::ptrdiff_t>(y) * pitch + x * T::kBytes);
                picture.SetPixel(x, y, static_cast<std::uint8_t>(T::Red(v)), static_cast<std::uint8_t>(T::Green(v)),
                                 static_cast<std::uint8_t>(T::Blue(v)));
            }
        return true;
    });
    back->Unlock();
    return picture;
}

} // namespace framerunner
