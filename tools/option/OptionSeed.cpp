/*
 * Builds a settings file from NAME=VALUE arguments and puts it into an existing installation.
 * RunOptionCommand parses the arguments and converts the names to CP932; WriteOptionSeed turns
 * them into number records, serialises them with SystemDataFile and replaces sys/option.dat. The
 * names are checked and the bytes complete before the disk is touched, so a bad name changes
 * nothing there.
 */
#include "tools/option/OptionSeed.h"

#include "game/runtime/save/SystemDataFile.h"
#include "platform/file/File.h"
#include "platform/text/ShiftJis.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

namespace tools {

namespace {

bool Fail(std::string* error, std::string why)
{
    if (error)
        *error = std::move(why);
    return false;
}

} // namespace

// The globals become records in the order given. Duplicate names are not merged, and an empty list
// writes the default settings alone.
bool WriteOptionSeed(const std::string& installDir, const std::vector<GlobalValue>& globals, std::string* error)
{
    SystemData data;
    data.settings.SetDefaults();
    for (const auto& [name, value] : globals) {
        if (!CVariableTable::IsGlobalName(name))
            return Fail(error, name + " is not a global (g_...)");
        NumberVariable v{};
        // A name that fills the field exactly is refused too: the zeroed record must keep at least
        // one 0 byte after the name.
        if (name.size() >= sizeof v.name)
            return Fail(error, name + " is longer than a variable name");
        // The row is the record's own index, so it is taken before push_back.
        v.row = static_cast<std::int32_t>(data.numbers.size());
        std::memcpy(v.name, name.data(), name.size());
        v.value = v.minimum = v.maximum = value;
        data.numbers.push_back(v);
    }
    const std::vector<std::uint8_t> bytes = SystemDataFile::Write(data);
    // An installation is laid out by the installer: a mistyped folder is
    // refused rather than made.
    std::error_code ec;
    if (!std::filesystem::is_directory(installDir, ec))
        return Fail(error, installDir + " is not a folder");
    const std::filesystem::path folder = std::filesystem::path(installDir) / "sys";
    // The result is not looked at, since false also means that the folder was already there.
    std::filesystem::create_directory(folder, ec);
    const std::string file = (folder / "option.dat").string();
    // A failed write leaves the old file as it was.
    if (!platform::ReplaceFileContents(file, bytes.data(), bytes.size()))
        return Fail(error, "cannot write " + file);
    return true;
}

int RunOptionCommand(int argc, char** argv)
{
    std::string folder;
    std::vector<GlobalValue> globals;
    bool usage = false;
    for (int i = 1; i < argc && !usage; ++i) {
        const std::string a = argv[i];
        if (a == "--to" && i + 1 < argc) {
            folder = argv[++i];
            continue;
        }
        // Splits at the first '=', so a second one lands in the value and fails as a number. A
        // --to without a folder has no '=' and ends in the usage text.
        const auto eq = a.find('=');
        if (eq == std::string::npos || eq == 0) {
            usage = true;
            break;
        }
        // A value that is empty, no number or too large is refused rather
        // than written as 0.
        int value = 0;
        const char* end = a.data() + a.size();
        const auto [stop, failure] = std::from_chars(a.data() + eq + 1, end, value);
        // from_chars stops at the first character that does not fit, so "12a" parses as 12 but is
        // refused because stop is not at the end. Negative values pass; a leading '+' or space
        // does not.
        if (failure != std::errc() || stop != end) {
            usage = true;
            break;
        }
        // Names on the command line are UTF-8; the game's are CP932.
        const std::optional<std::string> name = sjis::FromUtf8(a.substr(0, eq));
        if (!name) {
            usage = true;
            break;
        }
        globals.emplace_back(*name, value);
    }
    if (usage || folder.empty()) {
        std::fprintf(stderr, "usage: moriha2-option --to FOLDER NAME=VALUE...\n");
        return 2;
    }
    std::string error;
    if (!WriteOptionSeed(folder, globals, &error)) {
        std::fprintf(stderr, "moriha2-option: %s\n", error.c_str());
        return 1;
    }
    std::printf("wrote %s/sys/option.dat with %zu globals\n", folder.c_str(), globals.size());
    return 0;
}

} // namespace tools
