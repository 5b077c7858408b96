/*
 * Changes number variables in a settings file from the command line. RunOptionCommand parses every
 * argument before it opens the file, SetOptionNumbers decodes the bytes, edits the values and
 * encodes them again, and only then is the file replaced. Wrong usage returns 2, a failure with
 * the file or a name returns 1.
 */
#include "tools/save/OptionEdit.h"

#include "game/runtime/save/SystemDataFile.h"
#include "platform/file/File.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <strings.h>

namespace tools {

// Edits a decoded copy and assigns bytes only once every name has been found, so an unknown name
// applies none of the changes. A name given twice ends with its last value.
bool SetOptionNumbers(std::vector<std::uint8_t>& bytes, const std::vector<std::pair<std::string, int>>& values,
                      std::string& why)
{
    SystemData data;
    if (!SystemDataFile::Read(bytes.data(), bytes.size(), data, why))
        return false;
    for (const auto& [name, value] : values) {
        auto it = std::find_if(data.numbers.begin(), data.numbers.end(),
                               [&](const NumberVariable& v) { return strcasecmp(v.name, name.c_str()) == 0; });
        if (it == data.numbers.end()) {
            why = "no number variable " + name;
            return false;
        }
        // In a variable ranging over 0..100, a value of 250 is stored as 100.
        it->value = std::clamp(value, it->minimum, it->maximum);
    }
    bytes = SystemDataFile::Write(data);
    return true;
}

int RunOptionCommand(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: moriha2-option FILE NAME=VALUE...\n");
        return 2;
    }
    std::vector<std::pair<std::string, int>> values;
    for (int i = 2; i < argc; ++i) {
        const char* eq = std::strchr(argv[i], '=');
        char* end = nullptr;
        const long v = eq ? std::strtol(eq + 1, &end, 10) : 0;
        // The test for a missing '=' comes first, since end is null in that case. "=5", "A=" and
        // "A=5x" are refused too.
        if (!eq || eq == argv[i] || end == eq + 1 || *end != '\0') {
            std::fprintf(stderr, "moriha2-option: not NAME=VALUE: %s\n", argv[i]);
            return 2;
        }
        values.emplace_back(std::string(argv[i], static_cast<std::size_t>(eq - argv[i])), static_cast<int>(v));
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "moriha2-option: cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string why;
    if (!SetOptionNumbers(bytes, values, why)) {
        std::fprintf(stderr, "moriha2-option: %s: %s\n", argv[1], why.c_str());
        return 1;
    }
    if (!platform::ReplaceFileContents(argv[1], bytes.data(), bytes.size())) {
        std::fprintf(stderr, "moriha2-option: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}

} // namespace tools
