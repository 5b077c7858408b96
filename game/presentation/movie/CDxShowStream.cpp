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

int CDxShowStream::Update()
{
    if (!m_player.IsOpen())
        return 0;
    platform::PixelView view;
    const bool locked = m_frame.GetDC(&view) == 0;
    const int result = m_player.Advance(locked ? view : platform::PixelView{});
    if (locked)
        m_frame.ReleaseDC(view);
    if (result == platform::MoviePlayer::kFailed) {
        EngineLog().Printf("CDxShowStream::Update %s", m_player.GetError().c_str());
        return 0;
    }
    return result == platform::MoviePlayer::kEnded ? 0 : 1;
}

int CDxShowStream::CreateSample() { return m_player.IsOpen() ? 1 : 0; }

void CDxShowStream::Seek(std::int64_t time) { m_player.Seek(time); }

std::int64_t CDxShowStream::GetTime() { return m_player.GetTime(); }

std::int64_t CDxShowStream::GetDuration() const { return m_player.GetDuration(); }

void CDxShowStream::SetVolume(LONG level)
{
    m_volume = std::clamp<LONG>(level, -10000, 0);
    m_player.SetVolume(m_volume);
}

void CDxShowStream::Release()
{
    m_player.Close();
    CDirectDrawManager::UnregisterSurface(&m_frame);
    m_frame.Release();
    m_width = m_height = 0;
}
