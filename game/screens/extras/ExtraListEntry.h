// One entry of the CG and scene lists: its name (a script to replay, a
// "全部" label, or "×" for an empty slot), how it unlocks and up to 20
// names (global variables, or event pictures that must have been seen).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class CVariableTable;

struct ExtraListEntry {
    static constexpr int kNames = 20;

    enum UnlockMode : std::int32_t {
        kByFlags = 0,
        kBySeenCgs = 1,
    };

    std::string name;
    std::int32_t unlockMode = kByFlags;
    std::array<std::string, kNames> names{}; // an empty name ends them

    // "×…": a slot with nothing in it, neither drawn nor clicked.
    bool IsEmptySlot() const;
    // "全部…": every picture must have been seen, and the viewer shows all.
    bool NeedsAll() const;
    // Any of the names is a variable at 1.
    bool AnyFlagSet(CVariableTable& vars) const;
};
