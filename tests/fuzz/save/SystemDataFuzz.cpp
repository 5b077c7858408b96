// Arbitrary bytes as option.dat: whatever the reader takes has its settings
// words within their ranges and writes out to the same size.
#include "game/runtime/save/SystemDataFile.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SystemData out;
    std::string why;
    if (!SystemDataFile::Read(data, size, out, why))
        return 0;
    for (int w = SettingsBlock::kTextRate; w <= SettingsBlock::kSeVolume; ++w)
        if (out.settings[w] < 0 || out.settings[w] > 10)
            __builtin_trap();
    if (SystemDataFile::Write(out).size() != size)
        __builtin_trap();
    return 0;
}
