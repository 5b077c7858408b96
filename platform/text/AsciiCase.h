// Case-insensitive comparison of names in which only ASCII letters fold:
// every byte of 0x80 and above compares as it is, so UTF-8 names (whose
// multi-byte characters use only such bytes) are never altered.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

inline bool EqualsAsciiNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

} // namespace platform
