// Paces frames: Wait sleeps out what is left of the current frame.
//
// The frame period is 16.16 fixed point (65536000 / fps) and its fraction
// is carried from frame to frame, so 30 fps gives 33, 33, 33, 34, ... ms.
// A late frame keeps the schedule's phase (the next frames run without
// sleeping until it has caught up), unless it is 250 ms or more late: then
// the schedule starts again from now instead of running a burst of frames.
#pragma once

#include <cstdint>

class CFrameTimer {
public:
    static constexpr std::uint32_t kRestartMs = 250;
    // Rates above this are taken as this.
    static constexpr int kMaxFps = 1000;

    CFrameTimer();

    // 0 (or less) switches waiting off.
    void SetFps(int fps);
    void Wait();

    int GetFps() const { return m_fps; }
    std::uint32_t GetPeriod() const { return m_period; }
    std::uint32_t GetScheduledStart() const { return m_start; }

private:
    int m_fps = 60;
    std::uint32_t m_period = 65536000u / 60u;
    std::uint32_t m_start = 0;
    std::uint32_t m_acc = 0;
};

// The drawing task's limiter.
class CFrameRate {
public:
    void SetFps(int fps) { m_timer.SetFps(fps); }
    void Wait() { m_timer.Wait(); }
    const CFrameTimer& GetTimer() const { return m_timer; }

private:
    CFrameTimer m_timer;
};
