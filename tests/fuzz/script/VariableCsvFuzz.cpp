// Loads arbitrary bytes as variable.csv and uses every record: names and
// texts must come out terminated, and lookups by them must find them.
#include "game/runtime/script/CVariableTable.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    // The vector has the input's exact length and no terminator, so a parser relying on a closing
    // zero would read out of bounds.
    const std::vector<char> bytes(data, data + size);
    CVariableTable table;
    table.LoadText(std::string_view(bytes.data(), bytes.size()));

    char text[300];
    for (int i = 0; i < table.NumberCount(); ++i) {
        NumberVariable* v = table.GetNumberRecord(i);
        // The bounded strnlen comes first, because FindNumber gets the name as a bare pointer and
        // needs its terminator.
        if (strnlen(v->name, sizeof v->name) >= sizeof v->name || !table.FindNumber(v->name))
            __builtin_trap();
        // Flipping the lowest bit always gives a different value, such as 4 to 5 or 5 to 4.
        table.SetValue(v->name, v->value ^ 1);
        unsigned char stored[NumberVariable::kStoredSize];
        v->Store(stored);
        v->Restore(stored);
    }
    for (int i = 0; i < table.StringCount(); ++i) {
        StringVariable* v = table.GetStringRecord(i);
        if (strnlen(v->name, sizeof v->name) >= sizeof v->name || strnlen(v->text, sizeof v->text) >= sizeof v->text)
            __builtin_trap();
        // The capacity runs from 1 to 300 and starts over: record 0 leaves room for one char,
        // record 299 for the whole buffer. The lookup must succeed at every capacity.
        if (!table.GetString(v->name, text, 1 + i % sizeof text))
            __builtin_trap();
        table.SetString(v->name, v->text);
    }
    return 0;
}
