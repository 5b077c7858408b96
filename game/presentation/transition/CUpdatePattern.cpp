/*
 * Plays an animated tile strip over the new picture until its last frame has been drawn. Start
 * checks the arguments, derives the tile grid and the frame timing and hands them on to the base
 * class. Process, registered as phase 1, turns the elapsed time into a frame number and has
 * DrawFrame repaint the whole grid with it.
 */
#include "game/presentation/transition/CUpdatePattern.h"

#include "engine/graphics/CDirectDrawSurface.h"
#include "engine/util/CLogFile.h"

#include <algorithm>
#include <cmath>

CUpdatePattern::CUpdatePattern() : CUpdateBase("CUpdatePattern") { SetPhase(1, &CUpdatePattern::Process); }

std::uint32_t CUpdatePattern::Start(std::uint32_t ms, int frames, int tileWidth, int tileHeight,
                                    CDirectDrawSurface* destination, CDirectDrawSurface* newPicture,
                                    CDirectDrawSurface* strip, CBaseTask* owner, Callback callback)
{
    const std::uint32_t duration = AtLeast1(ms);
    m_pStrip = strip;
    bool refused = !destination || !newPicture || !strip;
    if (frames < 1 || tileWidth < 1 || tileHeight < 1) {
        EngineLog().Printf("CUpdatePattern::Start: frames %d, tile %dx%d", frames, tileWidth, tileHeight);
        refused = true;
    }
    if (!refused) {
        m_frames = frames;
        m_tileWidth = tileWidth;
        m_tileHeight = tileHeight;
        // Rounded to the nearest count: a last part narrower than half a
        // tile is left to the new picture drawn at the start.
        m_columns = static_cast<int>(std::floor(static_cast<double>(destination->GetWidth()) / tileWidth + 0.5));
        m_rows = static_cast<int>(std::floor(static_cast<double>(destination->GetHeight()) / tileHeight + 0.5));
        // Milliseconds per frame and frames per millisecond, each held at 1 or more. 1000 ms for
        // 20 frames gives 50 and 1; 10 ms for 40 frames gives 1 and 4.
        m_step = AtLeast1(duration / static_cast<std::uint32_t>(frames));
        m_factor = AtLeast1(static_cast<std::uint32_t>(frames) / duration);
    }
    return Begin(duration, destination, nullptr, newPicture, owner, std::move(callback), refused);
}

void CUpdatePattern::DrawFrame(int f)
{
    const int width = m_pDestination->GetWidth(), height = m_pDestination->GetHeight();
    const int sx = m_tileWidth * f;
    for (int j = 0; j < m_rows; ++j) {
        const int y = m_tileHeight * j;
        const int h = std::min(m_tileHeight, height - y);
        if (h <= 0)
            break;
        for (int i = 0; i < m_columns; ++i) {
            const int x = m_tileWidth * i;
            // The rounded count can leave the last column partly outside: 800 / 64 gives 13
            // columns, and the one at x = 768 is cut to 32 pixels.
            const int w = std::min(m_tileWidth, width - x);
            if (w <= 0)
                break;
            // The new picture goes first to wipe out the previous frame; otherwise the blended
            // frames would pile up.
            m_pDestination->Blt(x, y, w, h, m_pNew, x, y, 0);
            m_pDestination->Blt(x, y, w, h, m_pStrip, sx, 0, 2);
        }
    }
}

void CUpdatePattern::Process()
{
    if (FinishIfRefused())
        return;
    const int last = m_frames - 1;
    // A click jumps to the last frame, so the screen ends as after a full run.
    if (GetClicked()) {
        DrawFrame(last);
        End();
        return;
    }
    const std::uint32_t elapsed = Elapsed();
    if (elapsed / m_step == 0) {
        CopyToDestination(m_pNew);
        return;
    }
    const int f = static_cast<int>(LevelAt(elapsed, m_step, m_factor, static_cast<std::uint32_t>(last)));
    DrawFrame(f);
    if (f >= last)
        End();
}
