// What the processor offers, from CPUID.
#pragma once

namespace platform {

// CPUID leaf 1, EDX bit 23.
bool CpuHasMmx() noexcept;
// SSE2 is part of x86-64; AVX2 is asked of the processor once.
bool CpuHasSse2() noexcept;
bool CpuHasAvx2() noexcept;
// AVX-512 with byte and word lanes (BW), its 256-bit forms (VL) and byte
// permutes (VBMI): the processor, and the system's saving of its
// registers, asked once.
bool CpuHasAvx512Vbmi() noexcept;

}  // namespace platform
