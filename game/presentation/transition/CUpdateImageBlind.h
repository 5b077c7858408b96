// A rule picture used as a threshold: as the level rises, every pixel
// whose rule value plus the level reaches 255 turns to the new picture and
// stays; bright rule pixels turn first. The soft edge ramps the last 20
// values instead of switching.
#pragma once

#include "game/presentation/transition/CUpdateBase.h"
#include "game/presentation/transition/RuleMask.h"

#include <vector>

class CAlphaPlane;

class CUpdateImageBlind : public CUpdateBase {
public:
    static constexpr std::uint32_t kMaxLevel = 255;
    enum EdgeMode { kHardEdge = 0, kSoftEdge = 1 };

    CUpdateImageBlind();

    // rule: any size, read as 0 where it does not reach; edgeMode 0 hard,
    // 1 soft. Answers 0 when the task is linked.
    std::uint32_t Start(std::uint32_t ms, const CAlphaPlane* rule, CDirectDrawSurface* destination,
                        CDirectDrawSurface* oldPicture, CDirectDrawSurface* newPicture, int edgeMode,
                        CBaseTask* owner, Callback callback);

    const std::vector<std::uint8_t>& GetMask() const { return m_mask; }

private:
    void Process();
    void Finish() override;

    rulemask::RuleBytes m_rule;
    std::vector<std::uint8_t> m_mask;
    int m_edgeMode = kHardEdge;
};
