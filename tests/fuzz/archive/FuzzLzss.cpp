// LZSS streams of the fuzzer's bytes: the engine's decoder must never
// read or write outside its buffers, and must agree with the plain ring
// decoder on the answer and, when it succeeds, on every byte.
#include "engine/archive/Lzss.h"
#include "tests/engine/archive/LzssReference.h"

#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    // The first two bytes give the output size (up to 64 KiB).
    const std::size_t outSize = static_cast<std::size_t>(data[0]) | static_cast<std::size_t>(data[1]) << 8;
    const std::uint8_t* in = data + 2;
    const std::size_t inSize = size - 2;

    auto fast = std::make_unique<std::uint8_t[]>(outSize + 1);
    auto plain = std::make_unique<std::uint8_t[]>(outSize + 1);
    const bool ok = lzss::Unpack(in, inSize, fast.get(), outSize);
    const bool plainOk = lzss_reference::Unpack(in, inSize, plain.get(), outSize);
    if (ok != plainOk)
        std::abort();
    if (ok && outSize > 0 && std::memcmp(fast.get(), plain.get(), outSize) != 0)
        std::abort();
    return 0;
}
