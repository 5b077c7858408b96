/*
 * Sweeps a gradient across the screen and uses it as the blend mask between the two pictures.
 * Start derives the number of levels from the screen's length along the direction and creates the
 * mask plane. On each drawn step BuildMask lays out the whole mask afresh for the level, so
 * skipped levels leave no traces, and MaskBlend applies it. The gradient is held by pointer and
 * read on each of those steps, so it must outlive the run.
 */
#include "game/presentation/transition/CUpdateImageCross_Direction.h"

#include "engine/graphics/CAlphaPlane.h"
#include "engine/graphics/CDirectDrawSurface.h"

#include <algorithm>

namespace {

bool Horizontal(int direction)
{
    return direction == CUpdateImageCross_Direction::kLeft || direction == CUpdateImageCross_Direction::kRight;
}

}  // namespace

CUpdateImageCross_Direction::CUpdateImageCross_Direction() : CUpdateBase("CUpdateImageCross_Direction")
{
    SetPhase(1, &CUpdateImageCross_Direction::Process);
}

// Defined here because the header just declares CAlphaPlane, and destroying the unique_ptr needs
// the complete type.
CUpdateImageCross_Direction::~CUpdateImageCross_Direction() = default;

std::uint32_t CUpdateImageCross_Direction::Start(std::uint32_t ms, const CAlphaPlane* gradient,
                                                 CDirectDrawSurface* destination, CDirectDrawSurface* oldPicture,
                                                 CDirectDrawSurface* newPicture, int direction, CBaseTask* owner,
                                                 Callback callback)
{
    const std::uint32_t duration = AtLeast1(ms);
    const bool refused = !destination || !oldPicture || !newPicture || !gradient || gradient->IsEmpty() ||
                         direction < kLeft || direction > kBottom;
    m_pGradient = gradient;
    m_direction = direction;
    if (!refused) {
        const int length = Horizontal(direction) ? destination->GetWidth() : destination->GetHeight();
        // At 8 pixels a level, a length of 640 gives 240 levels. Over 1000 ms the step is then 4
        // ms and the run ends at 960 ms.
        m_sweep = AtLeast1(static_cast<std::uint32_t>(3 * length / 8));
        m_step = AtLeast1(duration / m_sweep);
        m_factor = AtLeast1(m_sweep / duration);
        m_pMask = std::make_unique<CAlphaPlane>();
        if (m_pMask->Create(destination->GetWidth(), destination->GetHeight()) != 0)
            m_pMask.reset();
    }
    // A mask that could not be created also makes the start a refused one, so Process never
    // dereferences a null m_pMask.
    return Begin(duration, destination, oldPicture, newPicture, owner, std::move(callback), refused || !m_pMask);
}

void CUpdateImageCross_Direction::BuildMask(CAlphaPlane& mask, const CAlphaPlane* gradient, int direction, int p)
{
    const bool horizontal = Horizontal(direction);
    const int length = horizontal ? mask.GetWidth() : mask.GetHeight();
    const int across = horizontal ? mask.GetHeight() : mask.GetWidth();
    // Where the gradient's near edge lies along the direction of travel.
    int c = 0;
    switch (direction) {
    case kLeft: c = 8 * p - mask.GetWidth(); break;
    case kTop: c = 8 * p - mask.GetHeight(); break;
    case kRight: c = mask.GetWidth() - 8 * p; break;
    default: c = mask.GetHeight() - 8 * p; break;
    }
    const bool entersLow = direction == kLeft || direction == kTop;
    // 0 keeps the old picture and 255 shows the new one. From the left at width 640, level 40
    // gives c = -320: the right half is not reached yet and gets 0. Level 120 gives c = 320: the
    // left half has been passed and gets 255. From the right or bottom the signs swap.
    const std::uint8_t uncovered = (c < 0) == entersLow ? 0 : 255;
    const int from = std::max(c, 0), to = std::min(c + length, length);
    // The gradient lies wholly off the screen. In the example above this holds from level 160 on,
    // where c reaches 640 and the whole mask becomes 255.
    if (to <= from) {
        mask.Fill(uncovered);
        return;
    }
    // A span [a, b) along the direction, across the whole screen.
    auto span = [&](int a, int b, std::uint8_t v) {
        if (b <= a)
            return;
        if (horizontal)
            mask.FillRect(a, 0, b - a, across, v);
        else
            mask.FillRect(0, a, across, b - a, v);
    };
    if (c < 0)
        span(c + length, length, uncovered);
    else
        span(0, c, uncovered);
    // The gradient's part on the screen; where the picture is smaller than
    // the screen its missing part reads as 0.
    span(from, to, 0);
    // The source offset from - c skips the part of the gradient that is off the screen. At c =
    // -320 the screen's left half takes the gradient from its column 320 on.
    if (horizontal)
        mask.Blt(from, 0, to - from, across, gradient, from - c, 0, 0);
    else
        mask.Blt(0, from, across, to - from, gradient, 0, from - c, 0);
}

void CUpdateImageCross_Direction::Process()
{
    std::uint32_t p = 0;
    if (!StepLevel(m_sweep, p))
        return;
    BuildMask(*m_pMask, m_pGradient, m_direction, static_cast<int>(p));
    m_pDestination->MaskBlend(m_pOld, m_pNew, m_pMask->GetBits(),
                              static_cast<std::size_t>(m_pMask->GetWidth()) * m_pMask->GetHeight());
}

void CUpdateImageCross_Direction::Finish()
{
    // Freed before End runs, so that a restart from the callback cannot lose the mask it has just
    // created.
    m_pMask.reset();
    CUpdateBase::Finish();
}
