/*
 * Blends the old picture into the new one through a mask rebuilt on every drawn step. Start picks
 * a table by mode, copies the ramp column and sizes the mask; if one of these cannot be had, the
 * run is refused. Process turns elapsed time into a progress value with Progress, lets BuildMask
 * look up each block, and hands the mask to MaskBlend. It keeps its own pace, without m_step,
 * m_factor or StepLevel.
 */
#include "game/presentation/transition/CUpdateCircle.h"

#include "engine/fx/CFxTables.h"
#include "engine/graphics/CDirectDrawSurface.h"
#include "engine/util/CLogFile.h"

#include <algorithm>
#include <cstring>
#include <new>

CUpdateCircle::CUpdateCircle() : CUpdateBase("CUpdateCircle") { SetPhase(1, &CUpdateCircle::Process); }

std::uint32_t CUpdateCircle::Start(std::uint32_t ms, int mode, CDirectDrawSurface* destination,
                                   CDirectDrawSurface* oldPicture, CDirectDrawSurface* newPicture, CBaseTask* owner,
                                   Callback callback)
{
    const std::uint32_t duration = AtLeast1(ms);
    m_mode = mode == 1 ? 1 : 0;
    bool refused = !destination || !oldPicture || !newPicture;
    const CFxTables& fx = m_pTables ? *m_pTables : FxTables();
    if (!refused) {
        const int w = destination->GetWidth(), h = destination->GetHeight();
        m_pTable = m_mode == 0 ? fx.GetIrisTable() : fx.GetAngleTable();
        const std::uint8_t* ramp = fx.GetRampTable();
        // BuildMask walks the table with the destination's width and height, so a table of another
        // size would be read at wrong offsets or past its end.
        if (!m_pTable || !ramp || fx.GetWidth() != w || fx.GetHeight() != h) {
            EngineLog().Printf("CUpdateCircle::Start: no effect tables for %dx%d", w, h);
            refused = true;
        } else {
            // Column 0 of the ramp's 1024 rows, kept together.
            for (int d = 0; d < CFxTables::kRampRows; ++d)
                m_ramp[d] = ramp[static_cast<std::size_t>(d) * CFxTables::kRampRowSize];
            try {
                // One byte per destination pixel. A later start at the same size reuses the
                // storage; running out of memory turns the start into a refused one.
                m_mask.resize(static_cast<std::size_t>(w) * h);
            } catch (const std::bad_alloc&) {
                EngineLog().Printf("CUpdateCircle::Start: no memory for the mask");
                refused = true;
            }
        }
    }
    return Begin(duration, destination, oldPicture, newPicture, owner, std::move(callback), refused);
}

int CUpdateCircle::Progress(std::uint32_t elapsed, std::uint32_t ms, int mode)
{
    // With 1000 ms, 500 ms gives q = 512, which is progress 512 for mode 0 and 0 for mode 1. Mode
    // 0 reaches 1023 at 1000 ms and mode 1 at 1500 ms. The product needs 64 bits because elapsed
    // times 1024 can pass 32.
    const std::uint64_t q = (static_cast<std::uint64_t>(elapsed) * 1024 / AtLeast1(ms)) % (1u << 22);
    const std::int64_t p = mode == 1 ? static_cast<std::int64_t>(q) - 512 : static_cast<std::int64_t>(q);
    return static_cast<int>(std::min<std::int64_t>(kMaxProgress, p));
}

void CUpdateCircle::BuildMask(std::uint8_t* mask, int width, int height, const std::int16_t* table,
                              const std::uint8_t* ramp, int p, int mode)
{
    for (int y = 0; y < height; y += kBlock) {
        const int rows = std::min(kBlock, height - y);
        std::uint8_t* out = mask + static_cast<std::size_t>(y) * width;
        const std::int16_t* t = table + static_cast<std::size_t>(y) * width;
        int x = 0;
        // Whole blocks write their four bytes at once per row.
        for (; x + kBlock <= width; x += kBlock) {
            // The block's top left table entry stands for all its pixels. An entry of 600 at
            // progress 500 gives 1100, held to 1023; a sum below 0 reads ramp entry 0, so the
            // index stays within the 1024 ramp bytes.
            int d = std::min(t[x] + p, kMaxProgress);
            if (mode == 1 && d < 1)
                d = 0;
            const std::uint32_t v = ramp[std::max(d, 0)] * 0x01010101u;
            for (int j = 0; j < rows; ++j)
                std::memcpy(out + static_cast<std::size_t>(j) * width + x, &v, 4);
        }
        // A width that is not a multiple of 4 leaves a narrow last block: at 802 the loop stops at
        // x = 800 and two columns are filled here, so no row is written past its end.
        if (x < width) {
            int d = std::min(t[x] + p, kMaxProgress);
            if (mode == 1 && d < 1)
                d = 0;
            const std::uint8_t v = ramp[std::max(d, 0)];
            for (int j = 0; j < rows; ++j)
                std::memset(out + static_cast<std::size_t>(j) * width + x, v, static_cast<std::size_t>(width - x));
        }
    }
}

void CUpdateCircle::Process()
{
    // Must come first: after a refused start the destination, the table or the mask may not be
    // usable.
    if (FinishIfRefused())
        return;
    // A click ends it as it stands: the opener redraws the screen.
    if (GetClicked()) {
        End();
        return;
    }
    const int p = Progress(Elapsed(), m_ms, m_mode);
    const int w = m_pDestination->GetWidth(), h = m_pDestination->GetHeight();
    BuildMask(m_mask.data(), w, h, m_pTable, m_ramp.data(), p, m_mode);
    m_pDestination->MaskBlend(m_pOld, m_pNew, m_mask.data(), m_mask.size());
    // The frame at full progress is blended before the run ends, and no separate copy of the new
    // picture follows it.
    if (p >= kMaxProgress)
        End();
}
