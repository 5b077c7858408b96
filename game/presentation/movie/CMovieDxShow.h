// The movie task: plays one MPEG movie of the installation's movie folder,
// a frame of it per game frame, until it is over or skipped.
//
// Two ways of showing it: to the screen (each frame copied into the back
// surface, or into a target surface, over 800 x 600 at most), or kept ready
// for a caller that copies the current frame where it wants it with
// BlitToSurface (the interpreter's way). Callers poll GetFinished.
//
// A movie named with the extension ".bmp" (exactly so) is shipped disguised
// as a picture; it is restored in memory while it plays, and the file on
// disk is never written. With "movie.ini" in the installation folder no
// movie plays.
#pragma once

#include "engine/core/CMessageReceiver.h"
#include "engine/core/CTask.h"
#include "game/presentation/movie/CDxShowStream.h"
#include "game/presentation/movie/CWaitSignal.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class CDirectDrawSurface;
class CFileAccess;

namespace platform {
class ByteSource;
}

class CMovieDxShow : public CTask, public CMessageReceiver {
public:
    static constexpr std::uint32_t kPriority = 0xA0000000u;
    static constexpr int kScreenWidth = 800;
    static constexpr int kScreenHeight = 600;

    CMovieDxShow();
    ~CMovieDxShow() override;

    // Starts playback of path (relative to the installation folder, a plain
    // name such as "movie\op.mpg"). True when the movie started; false,
    // after the reason's box, when the file is missing or will not play,
    // and false with the finished flag set when "movie.ini" forbids movies.
    bool Play(std::string_view path, int toScreen, CDirectDrawSurface* target);
    bool PlayFile(std::string_view path);
    // Ends the movie at the next frame; nothing while the yes/no dialog runs.
    void Skip();
    // Hundredths of a decibel, -10000..0, at once (the BGM system channel's
    // combined level, applied by the interpreter).
    void SetVolume(LONG level);
    // Copies (sx, sy, w, h) of the current frame to (x, y) of target,
    // converting formats, cut to both. 1 copied; 0 when the target has no
    // surface (or there is no frame).
    int BlitToSurface(CDirectDrawSurface* target, int x, int y, int w, int h, int sx, int sy);

    // Phase 0: the ended flag is all there is to look at.
    void Poll() {}
    // Phase 1.
    void Update();
    LRESULT OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    int GetFinished() const { return m_finished; }
    void SetSkippable(int flag) { m_skippable = flag; }
    int GetSkippable() const { return m_skippable; }
    int GetEnded() const { return m_signal.Get(); }
    int GetToScreen() const { return m_toScreen; }
    int IsConcealed() const { return m_concealed; }
    const std::string& GetPath() const { return m_path; }
    CDxShowStream& GetStream() { return m_stream; }

    // Where the task looks things up. The installation folder and
    // "movie.ini" come from the file access object (without one the current
    // folder serves); the back surface defaults to the application's.
    void SetFileAccess(CFileAccess* files) { m_files = files; }
    void SetBackSurface(CDirectDrawSurface* back) { m_back = back; }
    // Answers 1 while the yes/no dialog runs (it keeps the movie going).
    void SetDialogQuery(std::function<int()> query) { m_dialogRunning = std::move(query); }

private:
    void Finish();
    // The disguised movie's bytes as they were before disguise, or null
    // (logged) when the file is not one.
    std::unique_ptr<platform::ByteSource> RestoreMovieFile(const std::string& path);
    // Our restore leaves the file on disk as shipped: nothing to undo.
    void HideMovieFile();
    bool Begin();
    CDirectDrawSurface* GetBackSurface() const;
    int DialogRunning() const { return m_dialogRunning ? m_dialogRunning() : 0; }

    CWaitSignal m_signal;
    std::int32_t m_finished = 0;
    std::int32_t m_skippable = 0;
    CDxShowStream m_stream;
    std::string m_path;
    CDirectDrawSurface* m_target = nullptr;
    std::int32_t m_toScreen = 0;
    std::int32_t m_concealed = 0;

    CFileAccess* m_files = nullptr;
    CDirectDrawSurface* m_back = nullptr;
    std::function<int()> m_dialogRunning;
};
