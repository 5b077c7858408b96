#include "game/screens/extras/ExtraListEntry.h"

#include "game/runtime/script/CVariableTable.h"

namespace {

// Written as bytes, so that they hold whatever the compiler does with
// literals: "×" and "全部" in Shift-JIS.
constexpr std::string_view kEmptySlotMark = "\x81\x7E";
constexpr std::string_view kAllMark = "\x91\x53\x95\x94";

} // namespace

bool ExtraListEntry::IsEmptySlot() const { return name.starts_with(kEmptySlotMark); }

bool ExtraListEntry::NeedsAll() const { return name.starts_with(kAllMark); }

bool ExtraListEntry::AnyFlagSet(CVariableTable& vars) const
{
    for (const std::string& n : names) {
        if (n.empty())
            break;
        if (vars.GetValue(n) == 1)
            return true;
    }
    return false;
}
