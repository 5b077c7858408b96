// Picture name plates of speakers: a rectangle of the name-plate picture
// per name. Nothing fills the table, so every speaker is shown as
// rendered text; the window drawing still asks it first.
#pragma once

#include <cstdint>
#include <string_view>

struct NamePlate {
    char name[44];
    std::int32_t x;
    std::int32_t y;
    std::int32_t width;
    std::int32_t height;
};
static_assert(sizeof(NamePlate) == 60);

class CNamePlateTable {
public:
    static constexpr int kMaxEntries = 100;

    // The first of the counted entries whose name equals the given one byte
    // for byte, or null.
    const NamePlate* Find(std::string_view name) const;
    int GetCount() const { return m_count; }

private:
    NamePlate m_entries[kMaxEntries] = {};
    std::int32_t m_count = 0;
};
