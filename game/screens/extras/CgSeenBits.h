// The CG-seen question answered from the bits themselves: bit i (byte
// i / 8, from the least significant bit) belongs to entry i of the
// event-CG list.
#pragma once

#include "game/screens/extras/ICgSeen.h"

#include <cstdint>
#include <span>

class CEventCgList;

class CgSeenBits : public ICgSeen {
public:
    // Both are borrowed and must outlive this object.
    CgSeenBits(const CEventCgList& list, std::span<const std::uint8_t> bits) : m_list(list), m_bits(bits) {}

    int IsCgSeen(std::string_view picture) const override;

private:
    const CEventCgList& m_list;
    std::span<const std::uint8_t> m_bits;
};
