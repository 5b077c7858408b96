// A cross-fade paced per pixel by a rule picture: over 512 levels every
// pixel goes from the old picture to a mix proportional to its rule value
// at half time, and on to the new picture; bright rule pixels change first.
#pragma once

#include "game/presentation/transition/CUpdateBase.h"
#include "game/presentation/transition/RuleMask.h"

#include <vector>

class CAlphaPlane;

class CUpdateImageCross : public CUpdateBase {
public:
    static constexpr std::uint32_t kMaxLevel = 511;

    CUpdateImageCross();

    // rule: any size, read as 0 where it does not reach. Answers 0 when the
    // task is linked.
    std::uint32_t Start(std::uint32_t ms, const CAlphaPlane* rule, CDirectDrawSurface* destination,
                        CDirectDrawSurface* oldPicture, CDirectDrawSurface* newPicture, CBaseTask* owner,
                        Callback callback);

    // The mask of the last frame (width x height of the destination).
    const std::vector<std::uint8_t>& GetMask() const { return m_mask; }

private:
    void Process();
    void Finish() override;

    rulemask::RuleBytes m_rule;
    std::vector<std::uint8_t> m_mask;
};
