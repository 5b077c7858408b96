#include "platform/font/Cp932Table.h"

#include <iconv.h>

#include <array>
#include <cstring>
#include <memory>

namespace platform {

namespace {

using Table = std::array<char32_t, 0x10000>;

bool IsLead(unsigned c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

char32_t Convert(iconv_t cd, const char* bytes, std::size_t length)
{
    char in[2];
    std::memcpy(in, bytes, length);
    char out[8] = {};
    char* src = in;
    char* dst = out;
    std::size_t srcLeft = length;
    std::size_t dstLeft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1) || srcLeft != 0 ||
        sizeof out - dstLeft != 4)
        return 0;
    return static_cast<char32_t>(static_cast<unsigned char>(out[0]) | static_cast<unsigned char>(out[1]) << 8 |
                                 static_cast<unsigned char>(out[2]) << 16 | static_cast<unsigned char>(out[3]) << 24);
}

std::unique_ptr<Table> Build()
{
    auto table = std::make_unique<Table>();
    table->fill(0);
    iconv_t cd = iconv_open("UTF-32LE", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return table;
    for (unsigned c = 1; c < 0x100; ++c) {
        if (IsLead(c))
            continue;
        const char byte = static_cast<char>(c);
        (*table)[c] = Convert(cd, &byte, 1);
    }
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        if (!IsLead(lead))
            continue;
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
            const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            (*table)[lead << 8 | trail] = Convert(cd, pair, 2);
        }
    }
    iconv_close(cd);
    return table;
}

} // namespace

char32_t Cp932ToUnicode(std::uint16_t code)
{
    static const std::unique_ptr<Table> table = Build();
    return (*table)[code];
}

} // namespace platform
