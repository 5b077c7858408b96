/*
 * Finds a plate by linear scan; the bounded length lets a name fill its field without a
 * terminator.
 */
#include "game/presentation/message/CNamePlateTable.h"

#include <cstring>

const NamePlate* CNamePlateTable::Find(std::string_view name) const
{
    for (int i = 0; i < m_count && i < kMaxEntries; ++i) {
        const NamePlate& e = m_entries[i];
        if (std::string_view(e.name, strnlen(e.name, sizeof e.name)) == name)
            return &e;
    }
    return nullptr;
}
