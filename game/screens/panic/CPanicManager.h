// A task that covers the whole screen with one picture, above everything
// the game draws, while its panic flag is set. Started once at start-up
// and listed for the whole run.
#pragma once

#include "game/runtime/task/CBaseTask.h"

#include <cstdint>

class CDirectDrawSurface;

class CPanicManager : public CBaseTask {
public:
    static constexpr std::uint32_t kPriority = 0xFFFFFFFDu;

    CPanicManager();

    // Starts the overlay over screen with picture; the flag starts at 0.
    void Start(CDirectDrawSurface* screen, CDirectDrawSurface* picture);
    void Draw();

    std::int32_t GetPanic() const { return m_panic; }
    void SetPanic(std::int32_t flag) { m_panic = flag; }

private:
    std::int32_t m_panic = 0;
    CDirectDrawSurface* m_screen = nullptr;
    CDirectDrawSurface* m_picture = nullptr;
};
