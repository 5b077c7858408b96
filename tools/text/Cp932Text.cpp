/*
 * Turns UTF-8 text into the bytes the game reads. Line ends are made uniform before the
 * conversion, so the search for a bad line can split on CR LF alone and still count lines as the
 * source has them.
 */
#include "tools/text/Cp932Text.h"

#include "game/runtime/data/LibFile.h"
#include "platform/text/ShiftJis.h"

namespace tools {

std::optional<std::string> Utf8ToCp932Text(std::string_view utf8, std::string* error)
{
    std::string normalized;
    normalized.reserve(utf8.size() + utf8.size() / 16);
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (c == '\r') {
            // Skips the LF of a CR LF pair, which would otherwise give a second line end.
            if (i + 1 < utf8.size() && utf8[i + 1] == '\n')
                ++i;
            normalized += "\r\n";
        } else if (c == '\n') {
            normalized += "\r\n";
        } else {
            normalized += c;
        }
    }
    auto converted = sjis::FromUtf8(normalized);
    if (!converted && error) {
        // Name the first line that does not convert.
        std::size_t lineNo = 1;
        std::size_t start = 0;
        while (start < normalized.size()) {
            std::size_t end = normalized.find("\r\n", start);
            if (end == std::string::npos)
                end = normalized.size();
            if (!sjis::FromUtf8(std::string_view(normalized).substr(start, end - start)))
                break;
            // After the last line this passes the end of the text and stops the loop.
            start = end + 2;
            ++lineNo;
        }
        *error = "line " + std::to_string(lineNo) + " has a character without a CP932 form";
    }
    return converted;
}

std::vector<std::uint8_t> ScrambleLib(std::string_view text, std::string_view key)
{
    // The global ScrambleLib works in place, so it is given a copy; the leading :: keeps this
    // function from calling itself.
    std::vector<std::uint8_t> out(text.begin(), text.end());
    ::ScrambleLib(out.data(), out.size(), key);
    return out;
}

} // namespace tools
