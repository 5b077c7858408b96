/*
 * Fades one picture into another while circular waves shift the image sideways. Start checks that
 * the surfaces match and prepares the lookup tables. On each step Process blends both pictures
 * into the work surface, and Ripple copies that surface to the destination in displaced blocks.
 * The tables stay in the object, so a later start at the same size reuses them.
 */
#include "game/presentation/transition/CUpdateWater.h"

#include "engine/graphics/CDirectDrawSurface.h"
#include "engine/pixels/SurfaceAccess.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// Blocks of format T moved by the shift of their ripple phase.
template <int Bytes>
void MoveBlocks(std::uint8_t* dst, std::ptrdiff_t dstPitch, const std::uint8_t* src, std::ptrdiff_t srcPitch,
                int width, int height, const int* radial, int phase, const int* shift)
{
    // Only whole 2x2 blocks are moved: with an odd width or height the last column or row is not
    // written. The width must be at least 2, or the clamp below has no valid range.
    const int blocksX = width / 2;
    for (int y = 0; y + 1 < height; y += 2) {
        const int* r = radial + static_cast<std::size_t>(y / 2) * blocksX;
        std::uint8_t* d0 = dst + y * dstPitch;
        std::uint8_t* d1 = d0 + dstPitch;
        const std::uint8_t* s0 = src + y * srcPitch;
        const std::uint8_t* s1 = s0 + srcPitch;
        for (int b = 0; b < blocksX; ++b) {
            const int x = 2 * b;
            // The mask wraps the table index and also works for negative sums: r = 64 with phase
            // -100 gives -36, which becomes 988. Clamping to width - 2 keeps both source pixels
            // inside the row.
            const int sx = std::clamp(x + shift[(r[b] + phase) & (CUpdateWater::kSineSize - 1)], 0, width - 2);
            std::memcpy(d0 + x * Bytes, s0 + sx * Bytes, 2 * Bytes);
            std::memcpy(d1 + x * Bytes, s1 + sx * Bytes, 2 * Bytes);
        }
    }
}

}  // namespace

CUpdateWater::CUpdateWater() : CUpdateBase("CUpdateWater") { SetPhase(1, &CUpdateWater::Process); }

int CUpdateWater::Sine(int i)
{
    // Yields 0..254 with 127 at i = 0, so the result can index the displacement table directly.
    return static_cast<int>(std::floor((std::sin(i * 2 * std::numbers::pi / kSineSize) + 1) * 127));
}

// Signed shift in pixels, growing with m. At m = 254, s = 0 gives -127 and s = 254 gives 125.
int CUpdateWater::Displacement(int s, int m) { return m * (s - 128) / 255; }

int CUpdateWater::Radial(int x, int y, int width, int height)
{
    const double dx = x - width / 2, dy = y - height / 2;
    // Each 2 pixels of distance add 32 phase steps, so one full wave of 1024 steps spans 64
    // pixels.
    return 32 * static_cast<int>(std::floor(std::sqrt(dx * dx + dy * dy) / 2));
}

void CUpdateWater::BuildTables(int width, int height)
{
    // These two tables do not depend on the picture size and are filled once; the radial map below
    // is rebuilt whenever the size changes.
    if (!m_bTablesBuilt) {
        for (int i = 0; i < kSineSize; ++i)
            m_sine[i] = Sine(i);
        m_displacement.resize(256 * 256);
        for (int s = 0; s < 256; ++s)
            for (int m = 0; m < 256; ++m)
                m_displacement[s * 256 + m] = Displacement(s, m);
        m_bTablesBuilt = true;
    }
    if (width == m_tableWidth && height == m_tableHeight)
        return;
    m_tableWidth = width;
    m_tableHeight = height;
    const int blocksX = width / 2, blocksY = height / 2;
    m_radial.resize(static_cast<std::size_t>(blocksX) * blocksY);
    for (int by = 0; by < blocksY; ++by)
        for (int bx = 0; bx < blocksX; ++bx)
            m_radial[static_cast<std::size_t>(by) * blocksX + bx] = Radial(2 * bx, 2 * by, width, height);
}

std::uint32_t CUpdateWater::Start(std::uint32_t ms, CDirectDrawSurface* destination, CDirectDrawSurface* oldPicture,
                                  CDirectDrawSurface* newPicture, CDirectDrawSurface* work, CBaseTask* owner,
                                  Callback callback)
{
    const std::uint32_t duration = AtLeast1(ms);
    // Milliseconds per fade level and levels per millisecond: 2560 ms gives 10 and 1, 64 ms gives
    // 1 and 4.
    m_step = AtLeast1(duration >> 8);
    m_factor = AtLeast1(256 / duration);
    m_pWork = work;
    // Ripple copies raw bytes using the destination's size and pixel width for both surfaces, so
    // the work surface must agree in size and format.
    const bool refused = !destination || !oldPicture || !newPicture || !work ||
                         work->GetWidth() != destination->GetWidth() ||
                         work->GetHeight() != destination->GetHeight() ||
                         work->GetPixelFormat() != destination->GetPixelFormat();
    if (!refused)
        BuildTables(destination->GetWidth(), destination->GetHeight());
    return Begin(duration, destination, oldPicture, newPicture, owner, std::move(callback), refused);
}

void CUpdateWater::Ripple(int m, int phase)
{
    // One amplitude for the whole frame: the displacement of every sine
    // phase, looked up once.
    std::array<int, kSineSize> shift;
    // Here m must lie in 0..255, the row length of the table. At m = 0 every shift is 0 and the
    // work surface is copied straight.
    for (int i = 0; i < kSineSize; ++i)
        shift[i] = m_displacement[m_sine[i] * 256 + m];
    const int width = m_pDestination->GetWidth(), height = m_pDestination->GetHeight();
    m_pDestination->AddDirtyRect(0, 0, width, height);
    pixels::SurfaceLock workLock(m_pWork);
    pixels::SurfaceLock dstLock(m_pDestination);
    if (!workLock.Bits() || !dstLock.Bits())
        return;
    const std::ptrdiff_t dstPitch = m_pDestination->GetPitch(), srcPitch = m_pWork->GetPitch();
    const int* radial = m_radial.data();
    switch (platform::BytesPerPixel(m_pDestination->GetPixelFormat())) {
    case 2:
        MoveBlocks<2>(dstLock.Bits(), dstPitch, workLock.Bits(), srcPitch, width, height, radial, phase, shift.data());
        break;
    case 3:
        MoveBlocks<3>(dstLock.Bits(), dstPitch, workLock.Bits(), srcPitch, width, height, radial, phase, shift.data());
        break;
    case 4:
        MoveBlocks<4>(dstLock.Bits(), dstPitch, workLock.Bits(), srcPitch, width, height, radial, phase, shift.data());
        break;
    default: break;
    }
}

void CUpdateWater::Process()
{
    if (FinishIfRefused())
        return;
    if (GetClicked()) {
        Finish();
        return;
    }
    const std::uint32_t t = Elapsed();
    // Until the first level is reached the destination is left as it is.
    if (t / m_step == 0)
        return;
    const int a = static_cast<int>(LevelAt(t, m_step, m_factor, kMaxLevel));
    if (a >= static_cast<int>(kMaxLevel)) {
        Finish();
        return;
    }
    // Blending into a separate surface matters: the shifted reads in Ripple would otherwise pick
    // up pixels that were already moved.
    m_pWork->BlendBlt(nullptr, m_pOld, 0, 0, m_pWork->GetWidth(), m_pWork->GetHeight(), m_pNew, 0, 0, a);
    // The phase falls by 100 per second, so a given wave crest moves to larger distances and the
    // rings run outwards.
    Ripple(Amplitude(a), Phase(t));
}

