// A fade from the old picture into grey noise and from the noise into the
// new picture, each half taking half the duration; the noise is drawn
// afresh every step into a surface of the caller's.
#pragma once

#include "game/presentation/transition/CUpdateBase.h"
#include "platform/win/WinTypes.h"

class CUpdateNoise : public CUpdateBase {
public:
    static constexpr std::uint32_t kMaxLevel = 255;

    CUpdateNoise();

    // noise: the surface the noise is drawn into, at the rectangle's place;
    // rect as for CUpdateCross. Answers 0 when the task is linked.
    std::uint32_t Start(std::uint32_t ms, CDirectDrawSurface* destination, CDirectDrawSurface* oldPicture,
                        CDirectDrawSurface* newPicture, CDirectDrawSurface* noise, const RECT* rect, CBaseTask* owner,
                        Callback callback);

    // 0 towards the noise, 1 from it.
    int GetPhase() const { return m_phase; }

private:
    void Process();
    void Finish() override;

    CDirectDrawSurface* m_pNoise = nullptr;
    int m_phase = 0;
    Area m_area;
};
