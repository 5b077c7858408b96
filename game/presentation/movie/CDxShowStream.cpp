/*
 * Plays one movie by driving the platform player and giving it pixel views to convert pictures
 * into. Open has to succeed before Update will do anything; Play then starts from the beginning,
 * and Update is called again and again until it returns 0. A picture goes either into the
 * off-screen frame or straight into a screen surface. The second way leaves the frame behind, so a
 * stale flag is raised and GetFrameSurface catches up only when the frame is asked for.
 */
#include "game/presentation/movie/CDxShowStream.h"

#include "engine/app/CDirectDrawManager.h"
#include "engine/util/CLogFile.h"

#include <algorithm>
#include <string>

CDxShowStream::~CDxShowStream() { Release(); }

int CDxShowStream::Open(std::unique_ptr<platform::ByteSource> source, platform::DirectDraw* directDraw, int format,
                        platform::SoundDevice* sound)
{
    Release();
    std::string why;
    if (!m_player.Open(std::move(source), sound, &why)) {
        EngineLog().Printf("CDxShowStream::Open %s", why.c_str());
        return 0;
    }
    m_width = m_player.GetWidth();
    m_height = m_player.GetHeight();
    if (m_frame.CreateSurface(directDraw, m_width, m_height, CDirectDrawSurface::kCapsSystemMemory, format) != 0) {
        EngineLog().Printf("CDxShowStream::Open フレーム面を作れません %dx%d", m_width, m_height);
        Release();
        return 0;
    }
    CDirectDrawManager::RegisterSurface(&m_frame);
    return 1;
}

void CDxShowStream::Play()
{
    m_player.SetVolume(m_volume);
    m_player.Seek(0);
    m_player.Start();
}

namespace {

// The top-left w x h of a surface's pixels, or an empty view.
platform::PixelView TopLeft(const platform::PixelView& view, int w, int h)
{
    // Only the size shrinks, and the rest of the view is kept. A view 640 wide asked for 800 stays
    // 640.
    platform::PixelView part = view;
    part.width = std::min(view.width, w);
    part.height = std::min(view.height, h);
    return part;
}

}  // namespace

int CDxShowStream::Update(CDirectDrawSurface* screen, int w, int h, bool* rendered)
{
    if (rendered)
        *rendered = false;
    if (!m_player.IsOpen())
        return 0;
    CDirectDrawSurface* to = screen ? screen : &m_frame;
    platform::PixelView view;
    const bool locked = to->GetDC(&view) == 0;
    if (screen)
        view = TopLeft(view, w, h);
    // The player is advanced even when the surface could not be locked. It then gets an empty
    // view, so the movie still moves on and its end is still noticed.
    const int result = m_player.Advance(locked ? view : platform::PixelView{});
    if (locked)
        to->ReleaseDC(view);
    if (result == platform::MoviePlayer::kNewFrame) {
        m_frameStale = screen != nullptr;
        if (rendered)
            *rendered = locked && view;
    }
    if (result == platform::MoviePlayer::kFailed) {
        EngineLog().Printf("CDxShowStream::Update %s", m_player.GetError().c_str());
        return 0;
    }
    // Any result other than the end or a failure counts as going on, so 1 also comes back when no
    // new picture was due.
    return result == platform::MoviePlayer::kEnded ? 0 : 1;
}

bool CDxShowStream::Redraw(CDirectDrawSurface* screen, int w, int h)
{
    platform::PixelView view;
    if (!screen || screen->GetDC(&view) != 0)
        return false;
    const bool done = m_player.ConvertCurrent(TopLeft(view, w, h));
    screen->ReleaseDC(view);
    return done;
}

CDirectDrawSurface* CDxShowStream::GetFrameSurface()
{
    if (m_frameStale) {
        platform::PixelView view;
        if (m_frame.GetDC(&view) == 0) {
            m_player.ConvertCurrent(view);
            m_frame.ReleaseDC(view);
        }
        m_frameStale = false;
    }
    return &m_frame;
}

int CDxShowStream::CreateSample() { return m_player.IsOpen() ? 1 : 0; }

void CDxShowStream::Seek(std::int64_t time) { m_player.Seek(time); }

std::int64_t CDxShowStream::GetTime() { return m_player.GetTime(); }

std::int64_t CDxShowStream::GetDuration() { return m_player.GetDuration(); }

void CDxShowStream::SetVolume(LONG level)
{
    // The clamped level is kept as well as set, because Play applies it again: 500 is stored as 0,
    // and -12000 as -10000.
    m_volume = std::clamp<LONG>(level, -10000, 0);
    m_player.SetVolume(m_volume);
}

void CDxShowStream::Release()
{
    m_player.Close();
    CDirectDrawManager::UnregisterSurface(&m_frame);
    m_frame.Release();
    m_width = m_height = 0;
    m_frameStale = false;
}
