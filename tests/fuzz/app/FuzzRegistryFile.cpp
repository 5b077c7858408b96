// The registry file: whatever it holds, what was read writes out and reads
// back to the same values.
#include "platform/registry/RegistryFile.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    platform::RegistryFile key;
    key.Parse(text);
    key.Query("INSTALL_PATH", 260);
    key.Query("INSTALL_TYPE", 4);
    const auto written = key.Serialize();
    if (!written)
        return 0; // a value without a form in the file (refused on writing)
    platform::RegistryFile back;
    if (!back.Parse(*written) || !back.Problems().empty() || back.Values().size() != key.Values().size())
        std::abort();
    for (const auto& v : key.Values()) {
        if (v.kind == platform::RegistryFile::Kind::Dword ? back.GetDword(v.name) != v.dword
                                                          : back.GetString(v.name) != v.text)
            std::abort();
    }
    return 0;
}
