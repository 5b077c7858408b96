// Blinds: 16-pixel strips that close one after the other. Strip s goes
// through its 16 stages at levels s .. s + 15, so neighbouring strips start
// one level apart; the strips are drawn into a work surface that keeps what
// earlier levels drew, and the work surface is shown every step.
#pragma once

#include "game/presentation/transition/CUpdateBase.h"

class CUpdateBlind : public CUpdateBase {
public:
    static constexpr int kStripSize = 16;

    CUpdateBlind();

    // direction 0: strips are columns advancing along x; other: rows along
    // y. blendMode 1: a strip is blended towards the new picture by stage;
    // other: its first stage + 1 columns (rows) take the new picture.
    // work: a surface of the destination's size, not owned. Answers 0 when
    // the task is linked.
    std::uint32_t Start(std::uint32_t ms, int direction, int blendMode, CDirectDrawSurface* destination,
                        CDirectDrawSurface* oldPicture, CDirectDrawSurface* newPicture, CDirectDrawSurface* work,
                        CBaseTask* owner, Callback callback);

    // The strip count: (screen length + 256) / 16.
    std::uint32_t GetStripCount() const { return m_strips; }
    std::uint32_t GetLastLevel() const { return m_last; }

private:
    void Process();
    void DrawLevel(int q);

    int m_direction = 0;
    int m_blendMode = 0;
    std::uint32_t m_strips = 1;
    std::uint32_t m_last = 0;
    CDirectDrawSurface* m_pWork = nullptr;
};
