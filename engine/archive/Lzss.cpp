#include "engine/archive/Lzss.h"

#include <bit>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "the word copies assume little-endian words");

namespace lzss {

namespace {

constexpr std::size_t kRingMask = kRingSize - 1;
// A group is one flag byte and eight tokens of at most two bytes each,
// and a run of literals is copied as a whole word.
constexpr std::size_t kMaxGroupIn = 1 + 8 * 2 + 8;
// Eight of the longest references, and slack for a short-distance copy
// that moves whole 8-byte words past the end of its reference.
constexpr std::size_t kMaxGroupOut = 8 * kMaxMatch + 8;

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

// Copies one reference inside the fast path, where at least len + 8
// bytes of room follow op and the source lies within the output. Every
// chunk is at most as long as its distance back, so each reads only bytes
// already written, which gives the byte-by-byte result.
inline void CopyFar(std::uint8_t* dst, std::size_t d, std::size_t len)
{
    if (d >= 16) {
        std::memcpy(dst, dst - d, 16);
        std::memcpy(dst + 16, dst - d + 16, 2);
    } else if (d >= 8) {
        std::memcpy(dst, dst - d, 8);
        std::memcpy(dst + 8, dst - d + 8, 8);
        std::memcpy(dst + 16, dst - d + 16, 2);
    } else if (d == 1) {
        std::memset(dst, dst[-1], len);
    } else if (d == 2 || d == 4) {
        // The period divides a word: one word repeats.
        std::uint64_t w = 0;
        std::memcpy(&w, dst - d, d);
        w = d == 2 ? w * 0x0001000100010001ull : w * 0x0000000100000001ull;
        std::memcpy(dst, &w, 8);
        std::memcpy(dst + 8, &w, 8);
        std::memcpy(dst + 16, &w, 8);
    } else if (d == 3) {
        // A repeated 24-bit pixel: three words, each the pattern at the
        // phase its offset (0, 8, 16) falls on.
        std::uint64_t p = 0;
        std::memcpy(&p, dst - 3, 3);
        const std::uint64_t w0 = p | p << 24 | p << 48;
        const std::uint64_t w1 = (w0 >> 16) | (w0 << 32);
        const std::uint64_t w2 = (w0 >> 8) | (w0 << 16);
        std::memcpy(dst, &w0, 8);
        std::memcpy(dst + 8, &w1, 8);
        std::memcpy(dst + 16, &w2, 8);
    } else {
        // Lay down the first period multiple of at least 8 bytes one by
        // one, then copy words from that far back, which keeps the phase.
        static constexpr std::uint8_t kStep[8] = {0, 8, 8, 9, 8, 10, 12, 14};
        const std::size_t step = kStep[d];
        const std::uint8_t* src = dst - d;
        std::size_t k = 0;
        for (; k < step && k < len; ++k)
            dst[k] = src[k];
        for (; k < len; k += 8)
            std::memcpy(dst + k, dst + k - step, 8);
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
            // reference may write a little past its end (the excess is
            // overwritten by the tokens after it).
            unsigned flags = in[ip++];
            unsigned left = 8;
            while (true) {
                // A run of literals goes as one word copy; the flag bits
                // past the group are zero, so the run stops at its end.
                const unsigned run = static_cast<unsigned>(std::countr_one(flags));
                if (run > 0) {
                    std::memcpy(out + op, in + ip, 8);
                    op += run;
                    ip += run;
                    left -= run;
                    if (left == 0)
                        break;
                    flags >>= run;
                }
                const unsigned b0 = in[ip];
                const unsigned b1 = in[ip + 1];
                ip += 2;
                const std::size_t len = (b1 & 0x0F) + kMinMatch;
                const std::size_t d = Distance(b0 | ((b1 & 0xF0u) << 4), op);
                if (d <= op)
                    CopyFar(out + op, d, len);
                else
                    CopyNear(out, op, d, len);
                op += len;
                flags >>= 1;
                if (--left == 0)
                    break;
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
