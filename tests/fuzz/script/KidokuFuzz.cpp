// Loads arbitrary bytes as kidoku.dat over a fixed table: stored counts must
// never be trusted, and every flag must come out 0 or 1.
#include "game/runtime/script/CReadState.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::map<std::string, std::string> scripts{
        {"a.txt", "<KW><SltAdd 0,x,y><KW><KW>"},
        {"b.txt", "<KW>"},
        {"c.txt", "<SltAdd 0,x,y><SltAdd 1,x,y>"},
    };
    CReadState table;
    table.Build({"a.txt", "b.txt", "c.txt"}, [](const std::string& name, std::string& out) {
        out = scripts.at(name);
        return 1;
    });
    const std::vector<unsigned char> bytes(data, data + size);
    table.LoadBytes(bytes.data(), bytes.size());
    for (int i = 0; i < table.EntryCount(); ++i) {
        for (uint8_t f : table.Entry(i).pageFlags)
            if (f > 1)
                __builtin_trap();
        for (uint8_t f : table.Entry(i).choiceFlags)
            if (f > 1)
                __builtin_trap();
    }
    if (table.SaveBytes().size() != 4 + 4 + 3 * 8 + 3 + 1 + 1 + 2)
        __builtin_trap();
    return 0;
}
