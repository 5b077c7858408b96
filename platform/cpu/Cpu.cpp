/*
 * Answers processor feature questions on x86 and says false on other processors. The AVX answers
 * are kept in function statics, so later calls only read them.
 */
#include "platform/cpu/Cpu.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace platform {

bool CpuHasMmx() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // Zero means leaf 1 is not available, so the registers hold no answer.
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0)
        return false;
    return (edx & (1u << 23)) != 0;
#else
    return false;
#endif
}

// A 32-bit x86 build answers false without asking the processor.
bool CpuHasSse2() noexcept
{
#if defined(__x86_64__)
    return true;
#else
    return false;
#endif
}

bool CpuHasAvx2() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
#else
    return false;
#endif
}

bool CpuHasAvx512Vbmi() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                            __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi");
    return has;
#else
    return false;
#endif
}

}  // namespace platform
