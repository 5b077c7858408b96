// system2.lib's text as the game reads it, scrambled or not: every slot
// holds an action of the list or none.
#include "game/runtime/data/LibFile.h"
#include "game/runtime/input/CInputTable.h"

#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An exact copy, so a read one past the end is caught.
    auto bytes = std::make_unique<std::uint8_t[]>(size ? size : 1);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = data[i];
    for (int pass = 0; pass < 2; ++pass) {
        CInputTable table;
        if (table.Load(reinterpret_cast<const char*>(bytes.get()), size) != 1)
            std::abort();
        for (int code = -1; code <= CInputTable::kCodeCount; ++code) {
            const int action = table.Get(code);
            if (action < 0 || action > kActionLast)
                std::abort();
        }
        DescrambleIfLib("system2.lib", bytes.get(), size);
    }
    return 0;
}
