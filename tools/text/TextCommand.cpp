/*
 * Converts one UTF-8 file to CP932 text and writes it, scrambled if a key was given. The key and
 * the number of paths are checked before any file is read, and the output is written only once the
 * whole text has converted, so a failed conversion leaves an existing output file alone.
 */
#include "tools/text/TextCommand.h"

#include "platform/text/ShiftJis.h"
#include "tools/archive/ArcWriter.h"
#include "tools/text/Cp932Text.h"

#include <iostream>

namespace tools {

int RunTextCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    std::string libKey;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--lib" && i + 1 < args.size()) {
            const auto key = sjis::FromUtf8(args[++i]);
            // An empty key is refused because an empty libKey means plain output further down; it
            // would silently turn the scrambling off.
            if (!key || key->empty()) {
                err << "cp932text: the .lib key must be CP932 text\n";
                return 2;
            }
            libKey = *key;
        } else {
            files.push_back(args[i]);
        }
    }
    if (files.size() != 2) {
        err << "usage: cp932text [--lib KEY] IN.txt OUT\n";
        return 2;
    }
    std::vector<std::uint8_t> input;
    std::string error;
    if (!ReadFileBytes(files[0], input, &error)) {
        err << "cp932text: " << error << "\n";
        return 1;
    }
    const std::string source(input.begin(), input.end());
    const auto text = Utf8ToCp932Text(source, &error);
    if (!text) {
        err << "cp932text: " << files[0] << ": " << error << "\n";
        return 1;
    }
    const std::vector<std::uint8_t> bytes =
        libKey.empty() ? std::vector<std::uint8_t>(text->begin(), text->end()) : ScrambleLib(*text, libKey);
    if (!WriteFileBytes(files[1], bytes, &error)) {
        err << "cp932text: " << error << "\n";
        return 1;
    }
    out << files[1] << ": " << bytes.size() << " bytes\n";
    return 0;
}

} // namespace tools
