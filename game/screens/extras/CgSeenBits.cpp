/*
 * Finds a picture's index in the event-CG list and tests its bit, answering 0 for an index past
 * the bits.
 */
#include "game/screens/extras/CgSeenBits.h"

#include "game/runtime/data/CEventCgList.h"

int CgSeenBits::IsCgSeen(std::string_view picture) const
{
    const int i = m_list.Find(picture);
    if (i < 0 || static_cast<std::size_t>(i) / 8 >= m_bits.size())
        return 0;
    // Index 10 reads bit 2 of byte 1.
    return (m_bits[static_cast<std::size_t>(i) / 8] >> (i % 8)) & 1;
}
