// A gradient picture swept across the screen from one side: where it has
// passed the new picture shows, where it has not yet come the old one, and
// the gradient itself is the soft edge between them. It travels 8 pixels a
// level, from fully outside one side to fully outside the other.
#pragma once

#include "game/presentation/transition/CUpdateBase.h"

#include <memory>

class CAlphaPlane;

class CUpdateImageCross_Direction : public CUpdateBase {
public:
    enum Direction { kLeft = 0, kTop = 1, kRight = 2, kBottom = 3 };

    CUpdateImageCross_Direction();
    ~CUpdateImageCross_Direction() override;

    // gradient: any size, read as 0 where it does not reach; direction 0
    // left, 1 top, 2 right, 3 bottom (the side the new picture enters from).
    // Answers 0 when the task is linked.
    std::uint32_t Start(std::uint32_t ms, const CAlphaPlane* gradient, CDirectDrawSurface* destination,
                        CDirectDrawSurface* oldPicture, CDirectDrawSurface* newPicture, int direction,
                        CBaseTask* owner, Callback callback);

    // The sweep length in levels: 3/8 of the screen's length along the direction.
    std::uint32_t GetSweepLength() const { return m_sweep; }
    // The mask of the last frame; null when the task is not running.
    const CAlphaPlane* GetMask() const { return m_pMask.get(); }

    // The mask at level p into mask (the screen's size): what every frame
    // blends with.
    static void BuildMask(CAlphaPlane& mask, const CAlphaPlane* gradient, int direction, int p);

private:
    void Process();
    void Finish() override;

    const CAlphaPlane* m_pGradient = nullptr;
    int m_direction = 0;
    std::uint32_t m_sweep = 1;
    std::unique_ptr<CAlphaPlane> m_pMask;
};
