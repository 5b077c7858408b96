#include "engine/archive/Lzss.h"

#include <cstring>

namespace lzss {

namespace {

constexpr std::size_t kRingMask = kRingSize - 1;
// A group is one flag byte and eight tokens of at most two bytes each.
constexpr std::size_t kMaxGroupIn = 1 + 8 * 2;
constexpr std::size_t kMaxGroupOut = 8 * kMaxMatch;

// The ring never needs to exist: output byte o was stored at ring position
// (kRingStart + o) mod 4096, so a reference is a distance back into the
// output, and a distance reaching before the first byte reads the zeros
// the ring started with.
inline std::size_t Distance(std::size_t ringPos, std::size_t outPos)
{
    const std::size_t writePos = (kRingStart + outPos) & kRingMask;
    return ((writePos - ringPos - 1) & kRingMask) + 1; // 1..4096
}

// Copies len bytes from distance d back, one at a time so that a
// reference may repeat the bytes it produces; bytes before the start of
// the output are the ring's initial zeros.
inline void CopyNear(std::uint8_t* out, std::size_t op, std::size_t d, std::size_t len)
{
    for (std::size_t k = 0; k < len; ++k) {
        const std::size_t pos = op + k;
        out[pos] = pos >= d ? out[pos - d] : 0;
    }
}

} // namespace

bool Unpack(const std::uint8_t* in, std::size_t inSize, std::uint8_t* out, std::size_t outSize)
{
    std::size_t ip = 0;
    std::size_t op = 0;
    while (op < outSize) {
        if (ip >= inSize)
            return false;

        if (inSize - ip >= kMaxGroupIn && outSize - op >= kMaxGroupOut) {
            // Room for a whole group both ways: no per-byte checks, and a
            // far reference may copy a fixed 18 bytes (the excess is
            // overwritten by the tokens after it).
            unsigned flags = in[ip++];
            for (int bit = 0; bit < 8; ++bit, flags >>= 1) {
                if (flags & 1) {
                    out[op++] = in[ip++];
                    continue;
                }
                const unsigned b0 = in[ip];
                const unsigned b1 = in[ip + 1];
                ip += 2;
                const std::size_t len = (b1 & 0x0F) + kMinMatch;
                const std::size_t d = Distance(b0 | ((b1 & 0xF0u) << 4), op);
                std::uint8_t* dst = out + op;
                if (d >= 16 && d <= op) {
                    std::memcpy(dst, dst - d, 16);
                    std::memcpy(dst + 16, dst - d + 16, 2);
                } else {
                    CopyNear(out, op, d, len);
                }
                op += len;
            }
            continue;
        }

        unsigned flags = in[ip++];
        for (int bit = 0; bit < 8 && op < outSize; ++bit, flags >>= 1) {
            if (flags & 1) {
                if (ip >= inSize)
                    return false;
                out[op++] = in[ip++];
                continue;
            }
            if (inSize - ip < 2)
                return false;
            const unsigned b0 = in[ip];
            const unsigned b1 = in[ip + 1];
            ip += 2;
            std::size_t len = (b1 & 0x0F) + kMinMatch;
            if (len > outSize - op)
                len = outSize - op;
            CopyNear(out, op, Distance(b0 | ((b1 & 0xF0u) << 4), op), len);
            op += len;
        }
    }
    return true;
}

} // namespace lzss
