// The movie player behind the movie task: the platform's FFmpeg player with
// the off-screen surface its pictures are converted into, in the display's
// pixel format, and the movie's volume.
#pragma once

#include "engine/graphics/CDirectDrawSurface.h"
#include "platform/movie/MoviePlayer.h"

#include <cstdint>
#include <memory>

namespace platform {
class ByteSource;
class DirectDraw;
class MovieClock;
class SoundDevice;
}

class CDxShowStream {
public:
    CDxShowStream() = default;
    virtual ~CDxShowStream();
    CDxShowStream(const CDxShowStream&) = delete;
    CDxShowStream& operator=(const CDxShowStream&) = delete;

    // 1 when the movie is ready: stream opened, frame surface of the frame
    // size made in the format code (through the DirectDraw object, or plain
    // memory without one). 0 on any failure, with everything released.
    int Open(std::unique_ptr<platform::ByteSource> source, platform::DirectDraw* directDraw, int format,
             platform::SoundDevice* sound);
    // Applies the volume and starts the movie from its beginning.
    void Play();
    // Converts the picture that is due into the frame surface, or, given a
    // screen surface, straight into its top-left w x h instead (a movie
    // shown on the screen needs no second copy of each picture). 1 while
    // the movie goes on, 0 at its end or on a read or decode failure
    // (logged). rendered tells whether a new picture was converted.
    int Update(CDirectDrawSurface* screen = nullptr, int w = 0, int h = 0, bool* rendered = nullptr);
    // Converts the current picture into the screen surface again.
    bool Redraw(CDirectDrawSurface* screen, int w, int h);
    // The frame surface stays as it is: our surfaces are never lost. 1, or 0
    // when nothing is open.
    int CreateSample();
    void Seek(std::int64_t time);
    // 100 ns units; the duration is the largest time when unknown.
    std::int64_t GetTime();
    std::int64_t GetDuration();
    // Clamps to -10000..0, stores, and sets it on the sound.
    void SetVolume(LONG level);
    LONG GetVolume() const { return m_volume; }
    void Release();

    int IsOpen() const { return m_player.IsOpen() ? 1 : 0; }
    // The frame surface with the current picture in it.
    CDirectDrawSurface* GetFrameSurface();
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    platform::MoviePlayer& GetPlayer() { return m_player; }
    // Paces the movie by another clock (tests).
    void SetClock(platform::MovieClock* clock) { m_player.SetClock(clock); }

private:
    platform::MoviePlayer m_player;
    CDirectDrawSurface m_frame;
    int m_width = 0;
    int m_height = 0;
    LONG m_volume = 0;
    // The current picture went to a screen surface only.
    bool m_frameStale = false;
};
