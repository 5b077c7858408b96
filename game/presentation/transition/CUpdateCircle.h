// An iris opening from the centre (mode 0) or a sweep around the centre
// (mode 1), driven by the effect tables: per 4x4 block the table value plus
// the progress picks a step of the ramp, and the ramp is the block's mask.
// The sweep starts 512 steps early, so it lasts 1.5 times the duration.
#pragma once

#include "game/presentation/transition/CUpdateBase.h"

#include <array>
#include <vector>

class CFxTables;

class CUpdateCircle : public CUpdateBase {
public:
    static constexpr int kMaxProgress = 1023;
    static constexpr int kBlock = 4;

    CUpdateCircle();

    // mode 0 iris, 1 sweep (any other value means 0). Answers 0 when the
    // task is linked.
    std::uint32_t Start(std::uint32_t ms, int mode, CDirectDrawSurface* destination, CDirectDrawSurface* oldPicture,
                        CDirectDrawSurface* newPicture, CBaseTask* owner, Callback callback);

    // The effect tables read (the engine's own unless set); they must have
    // been built for the destination's size, else a start only finishes.
    void SetTables(const CFxTables* tables) { m_pTables = tables; }

    // The mask at progress p into mask (width x height bytes).
    static void BuildMask(std::uint8_t* mask, int width, int height, const std::int16_t* table,
                          const std::uint8_t* ramp, int p, int mode);
    // The progress after elapsed ms: 1024 steps over the duration, the
    // sweep's 512 later.
    static int Progress(std::uint32_t elapsed, std::uint32_t ms, int mode);

    const std::vector<std::uint8_t>& GetMask() const { return m_mask; }

private:
    void Process();

    const CFxTables* m_pTables = nullptr;
    int m_mode = 0;
    // Kept from the first start to the destruction, as the screen's size.
    std::vector<std::uint8_t> m_mask;
    std::array<std::uint8_t, 1024> m_ramp{};
    const std::int16_t* m_pTable = nullptr;
};
