// A task that only lets time pass: it calls its owner back when the time
// is up or when the player clicks or presses Enter. Its clock is the
// transitions' stepped level, so a wait of 256 ms or more ends after
// 255 x (ms / 256) ms (765 ms for 1,000).
#pragma once

#include "game/presentation/transition/CUpdateBase.h"

class CTimeWait : public CUpdateBase {
public:
    static constexpr std::uint32_t kMaxLevel = 255;

    CTimeWait();

    // Answers the task base's Start result (0 linked).
    std::uint32_t Start(std::uint32_t ms, CBaseTask* owner, Callback callback);

    std::uint32_t GetWeight() const { return m_factor; }

private:
    void Process();
};
