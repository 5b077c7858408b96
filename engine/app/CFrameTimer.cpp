/*
 * Keeps a schedule of frame starts against the millisecond clock, which SetFps begins anew and
 * Wait moves on.
 */
#include "engine/app/CFrameTimer.h"

#include "engine/util/EngineClock.h"

CFrameTimer::CFrameTimer() : m_start(NowMs()) {}

void CFrameTimer::SetFps(int fps)
{
    m_start = NowMs();
    if (fps <= 0) {
        m_fps = 0;
        return;
    }
    if (fps > kMaxFps)
        fps = kMaxFps;
    m_fps = fps;
    m_acc = 0;
    m_period = 65536000u / static_cast<std::uint32_t>(fps);
}

void CFrameTimer::Wait()
{
    const std::uint32_t now = NowMs();
    if (m_fps == 0)
        return;
    m_acc = (m_acc & 0xFFFFu) + m_period;
    const std::uint32_t frame = m_acc >> 16;
    // The unsigned difference stays right when the clock wraps.
    const std::uint32_t elapsed = now - m_start;
    if (elapsed < frame) {
        Sleep(frame - elapsed);
        m_start += frame;
        return;
    }
    const std::uint32_t over = elapsed - frame;
    // At 60 fps a first frame of 16 ms reached after 20 is 4 over, so the start becomes now - 4.
    m_start = over < kRestartMs ? now - over : now;
}
