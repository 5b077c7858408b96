// Picks the row kernels for this processor once; tests and benchmarks may
// lower the level to compare the forms.

#include "engine/pixels/BlendRows.h"

#include <atomic>

namespace pixelrows {

#if !(defined(__x86_64__) || defined(__i386__))
// Keeps the chosen kernel table in an atomic pointer and hands it to the callers. ActiveKernels
// fills it with the detected level's table on first use, and SetSimdLevel replaces both the level
// and the table. Off x86 only the portable table exists.
const Kernels* KernelsFor(SimdLevel level)
{
    static const Kernels portable{AlphaProductPortable, AlphaMmx32Portable, AlphaTable32Portable, BlendMmxPortable,
                                  BlendTablePortable, MaskMmx32Portable, MaskTable32Portable,
                                  ZoomHPortable, ZoomVPortable, ZoomPointPortable};
    return level == SimdLevel::Portable ? &portable : nullptr;
}

SimdLevel DetectedSimdLevel() { return SimdLevel::Portable; }
#endif

namespace {
std::atomic<const Kernels*> g_active{nullptr};
// -1 means that no level was set, so ActiveSimdLevel reports the detected one.
std::atomic<int> g_level{-1};
}  // namespace

SimdLevel ActiveSimdLevel()
{
    const int level = g_level.load(std::memory_order_relaxed);
    return level < 0 ? DetectedSimdLevel() : static_cast<SimdLevel>(level);
}

void SetSimdLevel(SimdLevel level)
{
    // Without the cut, KernelsFor could give null or a table whose instructions the processor
    // lacks.
    if (static_cast<int>(level) > static_cast<int>(DetectedSimdLevel()))
        level = DetectedSimdLevel();
    g_level.store(static_cast<int>(level), std::memory_order_relaxed);
    g_active.store(KernelsFor(level), std::memory_order_relaxed);
}

const Kernels& ActiveKernels()
{
    const Kernels* k = g_active.load(std::memory_order_relaxed);
    if (!k) {
        k = KernelsFor(DetectedSimdLevel());
        g_active.store(k, std::memory_order_relaxed);
    }
    return *k;
}

}  // namespace pixelrows
