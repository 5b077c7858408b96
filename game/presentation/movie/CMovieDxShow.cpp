/*
 * Runs a movie as a task that also receives window messages. Play finds and opens the file, gives
 * it to the stream and lets Begin register the task; from then on Update moves the stream on by
 * one step per call until it ends, fails or is skipped. Finish is the common way out: it closes
 * the stream, asks for the task's removal and sets both the signal and the finished flag. Skip
 * only marks the movie as over and leaves the closing to the next Update.
 */
#include "game/presentation/movie/CMovieDxShow.h"

#include "engine/app/CDirectDrawManager.h"
#include "engine/app/CEngineGlobals.h"
#include "engine/app/CMAVApp.h"
#include "engine/core/CReceiverList.h"
#include "engine/core/CTaskHost.h"
#include "engine/core/CTaskManager.h"
#include "engine/graphics/CDirectDrawSurface.h"
#include "engine/sound/CSoundManager.h"
#include "engine/util/CLogFile.h"
#include "game/runtime/files/CFileAccess.h"
#include "platform/display/PixelCopy.h"
#include "platform/file/File.h"
#include "platform/file/FilePath.h"
#include "platform/movie/ByteSource.h"
#include "platform/movie/DisguisedMovie.h"
#include "platform/msgbox/MessageBox.h"
#include "platform/text/ShiftJis.h"
#include "platform/win/WinMessages.h"

#include <algorithm>

namespace {

constexpr char kNotFoundText[] = "ムービーファイルが見当たりません。";
constexpr char kNotFoundCaption[] = "ERROR";
constexpr char kInitErrorText[] = "ムービー再生で初期化エラーが発生しました。";
constexpr char kInitErrorCaption[] = "ERROR.DxShow";
constexpr std::string_view kDisguisedExtension = ".bmp";

bool EndsWith(std::string_view s, std::string_view tail)
{
    // The size test has to come first: with a shorter s the unsigned subtraction would wrap and
    // substr would throw.
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// The file name of a path, without its folders.
std::string_view FileNameOf(std::string_view path)
{
    // The later of the two separators wins: "movie\op.bmp" has its backslash at 5, so cut becomes
    // 6 and "op.bmp" is left. The search goes by Shift-JIS characters because the second byte of a
    // two-byte character can equal a backslash.
    std::size_t cut = 0;
    for (const char separator : {'\\', '/'}) {
        const std::size_t at = sjis::FindLastChar(path, separator);
        if (at != std::string_view::npos)
            cut = std::max(cut, at + 1);
    }
    return path.substr(cut);
}

}  // namespace

CMovieDxShow::CMovieDxShow()
{
    CMessageReceiver::SetName("CMovieDxShow");
    CTask::SetName("CMovieDxShow::【ムービー】");
    SetPhase(0, &CMovieDxShow::Poll);
    SetPhase(1, &CMovieDxShow::Update);
}

CMovieDxShow::~CMovieDxShow() { m_stream.Release(); }

bool CMovieDxShow::PlayFile(std::string_view path) { return Play(path, 1, nullptr); }

bool CMovieDxShow::Play(std::string_view path, int toScreen, CDirectDrawSurface* target)
{
    const bool noMovies = m_files ? m_files->CheckMovieIni() == 0 : platform::CanOpenForRead("movie.ini");
    if (noMovies) {
        // A caller that polls GetFinished must not wait for a movie that never starts.
        m_finished = 1;
        return false;
    }
    // A movie still running gives way to the new one.
    if (m_stream.IsOpen())
        Finish();
    // Set only after an earlier movie has gone through Finish, which still reads that movie's
    // m_concealed.
    m_toScreen = toScreen;
    m_target = target;
    m_concealed = 0;

    std::string full;
    // A name that is not accepted leaves full empty. Both ways of opening are then skipped, and
    // the call ends at the not-found box.
    if (m_files) {
        if (!m_files->MakeInstallFilePath(path, full))
            full.clear();
    } else if (platform::IsPlainDataName(path)) {
        full.assign(path);
    }
    if (full.empty())
        EngineLog().Printf("CMovieDxShow::Play ファイル名が正しくありません");
    std::unique_ptr<platform::ByteSource> source;
    std::string played = full;
    if (!full.empty() && EndsWith(path, kDisguisedExtension)) {
        std::string_view name = FileNameOf(path);
        name.remove_suffix(kDisguisedExtension.size());
        // This name is only noted for GetPath; the bytes come from the ".bmp" file in full. With
        // path "movie\op.bmp" it becomes the installation path followed by "movie\op.mpg".
        played = (m_files ? m_files->GetInstallPath() : std::string()) + "movie\\" + std::string(name) + ".mpg";
        source = RestoreMovieFile(full);
        m_concealed = source ? 1 : 0;
    } else if (!full.empty()) {
        source = platform::FileByteSource::Open(full);
    }
    if (!source) {
        platform::MessageBox(kNotFoundCaption, kNotFoundText);
        return false;
    }

    CDirectDrawManager* manager = EngineDirectDrawManager();
    CDirectDrawSurface* back = GetBackSurface();
    platform::DirectDraw* directDraw = manager ? manager->GetDirectDraw() : nullptr;
    // The back surface's own format comes first, then the manager's; 8888 serves when there is
    // neither.
    const int format = back ? back->GetPixelFormat() : manager ? manager->GetFormat() : platform::kPixelFormat8888;
    if (!m_stream.Open(std::move(source), directDraw, format, CSoundManager::GetDirectSound())) {
        m_concealed = 0;
        platform::MessageBox(kInitErrorCaption, kInitErrorText);
        return false;
    }
    // The target is made anew in the movie's size, so whatever it held is lost. Only the pointer
    // is kept, and Update draws through it later, so the surface must live as long as the movie
    // uses it.
    if (m_target) {
        m_target->Release();
        if (m_target->CreateSurface(directDraw, m_stream.GetWidth(), m_stream.GetHeight(),
                                    CDirectDrawSurface::kCapsSystemMemory, format) == 0)
            CDirectDrawManager::RegisterSurface(m_target);
    }
    if (!Begin()) {
        m_stream.Release();
        m_concealed = 0;
        return false;
    }
    m_path = played;
    // Cleared only when everything has worked; a failure on the way here does not reset the flag.
    m_finished = 0;
    return true;
}

bool CMovieDxShow::Begin()
{
    CTaskHost* host = GetTaskHost();
    if (!host) {
        EngineLog().Printf("CMovieDxShow::Play アプリケーションがありません");
        return false;
    }
    CTaskManager& tasks = host->GetTaskManager();
    host->GetReceiverList().Add(this);
    // Finished earlier in this frame: still listed, so it only stays.
    if (tasks.Contains(this)) {
        SetEnd(0);
    } else {
        SetEnd(0);
        SetPause(0);
        if (tasks.AddTask(this, kPriority) != CTaskManager::kAdded) {
            SetRemoveRequest(1);
            EngineLog().Printf("CMovieDxShow::Play タスクを登録できません");
            return false;
        }
    }
    // Update returns at once while the signal is set, so a signal left by an earlier movie would
    // keep this one from advancing.
    m_signal.Set(0);
    m_stream.Play();
    return true;
}

std::unique_ptr<platform::ByteSource> CMovieDxShow::RestoreMovieFile(const std::string& path)
{
    auto file = platform::FileByteSource::Open(path);
    // A file that cannot be opened gives null without a log line; only a failed restore is logged
    // here. Play shows the same box for both.
    if (!file)
        return nullptr;
    std::string why;
    auto restored = platform::RestoreDisguisedMovie(std::move(file), &why);
    if (!restored)
        EngineLog().Printf("CMovieDxShow::RestoreMovieFile %s: %s", path.c_str(), why.c_str());
    return restored;
}

void CMovieDxShow::HideMovieFile() { m_concealed = 0; }

CDirectDrawSurface* CMovieDxShow::GetBackSurface() const
{
    if (m_back)
        return m_back;
    CMAVApp* app = GetMAVApp();
    return app ? app->GetDraw().GetBackSurface() : nullptr;
}

void CMovieDxShow::Update()
{
    // After Finish the stream is closed, so a further call must not ask it for pictures.
    if (m_signal.Get())
        return;
    int going = 1;
    if (m_toScreen) {
        CDirectDrawSurface* to = m_target ? m_target : GetBackSurface();
        // The frame covers the screen at most; a smaller frame only its own part.
        const int w = std::min(kScreenWidth, m_stream.GetWidth());
        const int h = std::min(kScreenHeight, m_stream.GetHeight());
        // Each new picture is converted straight into the screen. Between
        // pictures the screen keeps the last one, unless something has
        // drawn there since (this frame's dirty rectangle): then it is put
        // back, as a copy every frame would.
        const bool drawnOver = to && to->IsDirty();
        bool rendered = false;
        going = m_stream.Update(to, w, h, &rendered);
        if (!rendered && drawnOver)
            rendered = m_stream.Redraw(to, w, h);
        if (rendered)
            to->AddDirtyRect(0, 0, w, h);
    } else {
        going = m_stream.Update();
    }
    // The end of the stream ends the movie too: a container's duration is
    // only an estimate, and a stream that stops short must not play forever.
    if (!going || m_stream.GetTime() >= m_stream.GetDuration() || m_finished)
        Finish();
}

void CMovieDxShow::Finish()
{
    CTaskHost* host = GetTaskHost();
    // A task that is not in the manager or has already ended is left alone, so the steps below run
    // once for each started movie, even if Finish is called again.
    if (!host || !host->GetTaskManager().Contains(this) || GetEnd())
        return;
    m_stream.Release();
    SetEnd(1);
    SetRemoveRequest(1);
    // Stops further work in Update and is what GetEnded reports.
    m_signal.Set(1);
    m_finished = 1;
    if (m_concealed)
        HideMovieFile();
    if (CMAVApp* app = GetMAVApp()) {
        app->GetDraw().SetExternalPresent(0);
        app->GetWindow().SetIgnoredMessage(0);
    }
}

void CMovieDxShow::Skip()
{
    if (DialogRunning())
        return;
    m_stream.Seek(m_stream.GetDuration());
    // Nothing is closed here. The next Update finds the flag set and calls Finish, so the stream
    // is still open when Skip returns.
    m_finished = 1;
    // The last Update before the end no longer touches the caller's target; when showing to the
    // screen it falls back to the back surface.
    m_target = nullptr;
}

void CMovieDxShow::SetVolume(LONG level) { m_stream.SetVolume(level); }

int CMovieDxShow::BlitToSurface(CDirectDrawSurface* target, int x, int y, int w, int h, int sx, int sy)
{
    platform::PixelView to;
    if (!target || target->GetDC(&to) != 0)
        return 0;
    // Fetched before the frame is locked below, because a stale frame is converted inside this
    // call under a lock of its own.
    CDirectDrawSurface* frame = m_stream.GetFrameSurface();
    platform::PixelView from;
    int copied = 0;
    if (frame->GetDC(&from) == 0) {
        copied = platform::CopyPixels(to, x, y, w, h, from, sx, sy) ? 1 : 0;
        frame->ReleaseDC(from);
    }
    target->ReleaseDC(to);
    return copied;
}

LRESULT CMovieDxShow::OnMessage(HWND, UINT msg, WPARAM wParam, LPARAM)
{
    switch (msg) {
    case WM_LBUTTONUP:
    case WM_KEYUP:
        // A released left button or Enter key skips, and any other key is passed over. The dialog
        // is asked here as well as in Skip so that the return value is right: 1 is returned only
        // when the message really skipped the movie.
        if (!m_skippable || (msg == WM_KEYUP && wParam != VK_RETURN) || DialogRunning())
            return 0;
        Skip();
        return 1;
    case WM_QUERYNEWPALETTE:
    case WM_PALETTEISCHANGING:
    case WM_PALETTECHANGED:
    case WM_SYSCOLORCHANGE:
    case WM_DEVMODECHANGE:
    case WM_DISPLAYCHANGE:
        if (m_stream.IsOpen() && !m_stream.CreateSample()) {
            m_stream.Release();
            m_finished = 1;
        }
        return 0;
    default: return 0;
    }
}
