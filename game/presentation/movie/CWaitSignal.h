// The movie task's ended flag: 0 from the start of playback, 1 once the
// movie task has finished.
#pragma once

#include <cstdint>

class CWaitSignal {
public:
    void Set(std::uint8_t flag) { m_flag = flag; }
    std::uint8_t Get() const { return m_flag; }

private:
    std::uint8_t m_flag = 0;
};
