// The plain cross-fade: the old picture blended towards the new one at one
// level for the whole rectangle, 256 levels over the duration. Also the
// fade-in of every menu screen.
#pragma once

#include "game/presentation/transition/CUpdateBase.h"
#include "platform/win/WinTypes.h"

class CUpdateCross : public CUpdateBase {
public:
    static constexpr std::uint32_t kMaxLevel = 255;

    CUpdateCross();

    // rect (left, top, right, bottom) limits the fade; null means the whole
    // destination. Answers 0 when the task is linked.
    std::uint32_t Start(std::uint32_t ms, CDirectDrawSurface* destination, CDirectDrawSurface* oldPicture,
                        CDirectDrawSurface* newPicture, const RECT* rect, CBaseTask* owner, Callback callback);

private:
    void Process();
    void Finish() override;
    void ShowOld() override;

    Area m_area;
};
