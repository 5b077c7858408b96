/*
 * Packs bytes into a stream of literals and back references, eight items to a flag byte.
 * MatchFinder holds the input behind a run of zeros and finds earlier copies through hash chains;
 * Writer encodes the choices. LzssPack drives both: it asks for a match, may put it off by one
 * byte, and enters every position it passes into the finder, since later searches see only what
 * was inserted.
 */
#include "tools/archive/LzssPacker.h"

#include <algorithm>
#include <cstring>

namespace tools {

namespace {

constexpr std::size_t kRingSize = 4096;
constexpr std::size_t kRingStart = 0xFEE;
constexpr std::size_t kMinMatch = 3;
constexpr std::size_t kMaxMatch = 18;
// Farthest reference: a source this far back has not yet been overwritten
// by the bytes the reference itself writes.
constexpr std::size_t kMaxDistance = kRingSize - kMaxMatch;
constexpr std::size_t kHashBits = 15;
// Bounds the search on repetitive data, where a chain can grow very long; a longer match further
// down is then missed, but the stream stays valid.
constexpr std::size_t kMaxChain = 256;
constexpr std::uint32_t kNone = 0xFFFFFFFFu;

// A flag byte is set down ahead of the eight items it describes and filled in as they come: bit 1
// for a literal, bit 0 for a reference. m_bit starts at 8, so the first item opens a flag byte.
class Writer {
public:
    explicit Writer(std::vector<std::uint8_t>& out) : m_out(out) {}

    void Literal(std::uint8_t b)
    {
        Flag(true);
        m_out.push_back(b);
    }

    // Takes 12 bits of position and 4 bits of length. Position 0xFEE with length 18 gives EE, then
    // F0 | 15 = FF. A length outside 3-18 would spill into the position bits.
    void Reference(std::size_t ringPos, std::size_t len)
    {
        Flag(false);
        m_out.push_back(static_cast<std::uint8_t>(ringPos & 0xFF));
        m_out.push_back(static_cast<std::uint8_t>(((ringPos >> 4) & 0xF0) | (len - kMinMatch)));
    }

private:
    void Flag(bool literal)
    {
        if (m_bit == 8) {
            // Kept as an index, not a pointer, because the vector may move as it grows.
            m_flagPos = m_out.size();
            m_out.push_back(0);
            m_bit = 0;
        }
        if (literal)
            m_out[m_flagPos] = static_cast<std::uint8_t>(m_out[m_flagPos] | (1u << m_bit));
        ++m_bit;
    }

    std::vector<std::uint8_t>& m_out;
    std::size_t m_flagPos = 0;
    unsigned m_bit = 8;
};

// The data is searched with the ring's initial zeros in front of it, so
// leading zeros (black rows of a picture) can be references too.
class MatchFinder {
public:
    // Puts 4078 zeros before the data and enters them all, so data byte 0 already has sources
    // behind it.
    MatchFinder(const std::uint8_t* data, std::size_t size) : m_buf(kMaxDistance + size, 0)
    {
        if (size > 0)
            std::memcpy(m_buf.data() + kMaxDistance, data, size);
        m_head.assign(std::size_t{1} << kHashBits, kNone);
        m_prev.assign(m_buf.size(), kNone);
        for (std::size_t i = 0; i < kMaxDistance; ++i)
            Insert(i);
    }

    std::size_t Start() const { return kMaxDistance; }
    std::size_t End() const { return m_buf.size(); }
    std::uint8_t At(std::size_t i) const { return m_buf[i]; }

    // Positions must go in once each and in rising order, which keeps every chain running from
    // newest to oldest. The last two are left out, since the hash reads three bytes.
    void Insert(std::size_t i)
    {
        if (i + kMinMatch > m_buf.size())
            return;
        const std::size_t h = Hash(i);
        m_prev[i] = m_head[h];
        m_head[h] = static_cast<std::uint32_t>(i);
    }

    // Longest match for position i among the positions inserted so far.
    std::size_t Longest(std::size_t i, std::size_t& source) const
    {
        const std::size_t limit = std::min(kMaxMatch, m_buf.size() - i);
        if (limit < kMinMatch)
            return 0;
        std::size_t best = 0;
        std::size_t chain = 0;
        for (std::uint32_t c = m_head[Hash(i)]; c != kNone && chain < kMaxChain; c = m_prev[c], ++chain) {
            // Chains only get older from here, so no later candidate can be near enough.
            if (i - c > kMaxDistance)
                break;
            std::size_t len = 0;
            // The source may run into position i itself: after one byte 41, a source one back can
            // cover 18 more of them, as the reader copies byte by byte.
            while (len < limit && m_buf[c + len] == m_buf[i + len])
                ++len;
            // Strictly longer, so the nearest of equal matches wins. Hash collisions do no harm,
            // because the bytes themselves are compared.
            if (len > best) {
                best = len;
                source = c;
                if (len == limit)
                    break;
            }
        }
        return best >= kMinMatch ? best : 0;
    }

    // The ring position that held buffer byte c.
    static std::size_t RingPos(std::size_t c) { return (kRingStart + c - kMaxDistance) & (kRingSize - 1); }

private:
    std::size_t Hash(std::size_t i) const
    {
        const std::uint32_t v = m_buf[i] | m_buf[i + 1] << 8 | m_buf[i + 2] << 16;
        return (v * 2654435761u) >> (32 - kHashBits);
    }

    std::vector<std::uint8_t> m_buf;
    std::vector<std::uint32_t> m_head;
    std::vector<std::uint32_t> m_prev;
};

} // namespace

std::vector<std::uint8_t> LzssPack(const std::uint8_t* data, std::size_t size, LzssMode mode)
{
    std::vector<std::uint8_t> out;
    // Room for the worst case, all literals: 16 bytes need 16 + 2 flag bytes, within the 19
    // reserved.
    out.reserve(size + size / 8 + 1);
    Writer writer(out);
    if (mode == LzssMode::LiteralOnly) {
        for (std::size_t i = 0; i < size; ++i)
            writer.Literal(data[i]);
        return out;
    }

    MatchFinder finder(data, size);
    std::size_t i = finder.Start();
    while (i < finder.End()) {
        std::size_t source = 0;
        std::size_t len = finder.Longest(i, source);
        // A match of 18 skips the look-ahead, as nothing can beat it.
        if (len > 0 && len < kMaxMatch) {
            // A longer match one byte on is worth a literal now.
            finder.Insert(i);
            std::size_t nextSource = 0;
            const std::size_t next = finder.Longest(i + 1, nextSource);
            // If 4 bytes match here and 7 match one byte on, this byte goes out as a literal and
            // the 7 as a reference. On a tie the earlier match stays.
            if (next > len) {
                writer.Literal(finder.At(i));
                ++i;
                source = nextSource;
                len = next;
                finder.Insert(i);
            }
            // Position i is already in the finder on both paths, so this starts at 1.
            for (std::size_t k = 1; k < len; ++k)
                finder.Insert(i + k);
        } else if (len > 0) {
            for (std::size_t k = 0; k < len; ++k)
                finder.Insert(i + k);
        } else {
            finder.Insert(i);
            writer.Literal(finder.At(i));
            ++i;
            continue;
        }
        writer.Reference(MatchFinder::RingPos(source), len);
        i += len;
    }
    return out;
}

} // namespace tools
