// Recorded input files: every event read lies in its ranges.
#include "game/runtime/app/CInputReplay.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CInputReplay replay;
    replay.Parse(std::string(reinterpret_cast<const char*>(data), size));
    for (const auto& e : replay.Events())
        if (e.x < 0 || e.x > 4095 || e.y < 0 || e.y > 4095)
            std::abort();
    return 0;
}
