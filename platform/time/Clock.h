// The millisecond clock and sleep that the engine runs on.
//
// Everything that reads the time or sleeps goes through the current clock,
// so tests can replace it by a ManualClock and run timing code without
// waiting. Milliseconds are uint32_t and wrap after about 49.7 days, like the
// Windows tick counters; compare them by unsigned difference.
#pragma once

#include <atomic>
#include <cstdint>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::uint32_t NowMs() = 0;
    virtual void Sleep(std::uint32_t ms) = 0;
};

// Monotonic time since an arbitrary start, truncated to 32 bits.
class SystemClock final : public Clock {
public:
    std::uint32_t NowMs() override;
    void Sleep(std::uint32_t ms) override;
};

// A clock that moves only when told to; Sleep advances it by the time slept.
class ManualClock final : public Clock {
public:
    explicit ManualClock(std::uint32_t start = 0) : m_now(start) {}
    std::uint32_t NowMs() override { return m_now.load(); }
    void Sleep(std::uint32_t ms) override;
    void Advance(std::uint32_t ms) { m_now.fetch_add(ms); }
    void Set(std::uint32_t ms) { m_now.store(ms); }
    std::uint32_t SleptMs() const { return m_slept.load(); }
    std::uint32_t SleepCalls() const { return m_sleepCalls.load(); }

private:
    std::atomic<std::uint32_t> m_now;
    std::atomic<std::uint32_t> m_slept{0};
    std::atomic<std::uint32_t> m_sleepCalls{0};
};

// The clock in use: the system clock unless one was installed.
Clock& CurrentClock();
// Installs a clock (nullptr restores the system clock); answers the old one.
Clock* SetCurrentClock(Clock* clock);

// Installs a clock for one scope.
class ScopedClock {
public:
    explicit ScopedClock(Clock& clock) : m_old(SetCurrentClock(&clock)) {}
    ~ScopedClock() { SetCurrentClock(m_old); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    Clock* m_old;
};

} // namespace platform
