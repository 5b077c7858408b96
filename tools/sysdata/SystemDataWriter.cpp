/*
 * Builds a settings file from names and values and installs it under a game folder. The command
 * checks and converts its arguments, MakeSystemData turns them into bytes, and WriteSystemData
 * puts those in a temporary file that it renames over the real one. The work stops at the first
 * failure, so a bad argument or a failed write leaves an existing option.dat as it was.
 */
#include "tools/sysdata/SystemDataWriter.h"

#include "game/runtime/save/SystemDataFile.h"
#include "platform/text/ShiftJis.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

namespace tools {

bool MakeSystemData(const std::vector<GlobalValue>& globals, std::vector<std::uint8_t>& out, std::string& why)
{
    SystemData data;
    data.settings.SetDefaults();
    data.cgSeen.Clear();
    std::int32_t row = 0;
    for (const GlobalValue& g : globals) {
        // Zeroing the record also fills the rest of the name field, which ends the name, since the
        // copy below brings no terminator.
        NumberVariable v{};
        // A name as long as the field is refused too, because one byte must stay zero after it.
        if (g.first.empty() || g.first.size() >= sizeof v.name) {
            why = "the variable name \"" + g.first + "\" does not fit its field";
            return false;
        }
        // Rows count from 0 in the order given. A repeated name is not merged; it gets a second
        // row.
        v.row = row++;
        std::memcpy(v.name, g.first.data(), g.first.size());
        v.value = g.second;
        // The limits span from 0 to the value, so the value is within them: 5 gives 0 to 5, and -3
        // gives -3 to 0.
        v.minimum = g.second < 0 ? g.second : 0;
        v.maximum = g.second > 0 ? g.second : 0;
        data.numbers.push_back(v);
    }
    out = SystemDataFile::Write(data);
    return true;
}

bool WriteSystemData(const std::string& installFolder, const std::vector<GlobalValue>& globals, std::string& why)
{
    std::vector<std::uint8_t> bytes;
    if (!MakeSystemData(globals, bytes, why))
        return false;
    const std::filesystem::path folder = std::filesystem::path(installFolder) / "sys";
    std::error_code ec;
    // A folder that exists already is not an error here.
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        why = "cannot make " + folder.string() + ": " + ec.message();
        return false;
    }
    const std::filesystem::path file = folder / "option.dat";
    // The temporary file lies beside the target so that the rename stays within one file system.
    const std::filesystem::path temporary = folder / "option.dat.tmp";
    {
        std::ofstream f(temporary, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Flushing brings a failed write to light in the stream's state, which also holds a failed
        // open. The block then closes the file before the rename.
        f.flush();
        if (!f) {
            why = "cannot write " + temporary.string();
            return false;
        }
    }
    std::filesystem::rename(temporary, file, ec);
    if (ec) {
        why = "cannot rename to " + file.string() + ": " + ec.message();
        return false;
    }
    return true;
}

int RunSystemDataCommand(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: moriha2-sysdata INSTALL_FOLDER [NAME=VALUE]...\n");
        return 2;
    }
    std::vector<GlobalValue> globals;
    for (int i = 2; i < argc; ++i) {
        const char* eq = std::strchr(argv[i], '=');
        char* end = nullptr;
        const long value = eq ? std::strtol(eq + 1, &end, 10) : 0;
        // Refuses a missing "=", an empty name ("=5"), an empty value ("NAME=") and anything after
        // the digits. The first "=" divides the argument, so "A=B=1" fails because "B=1" is no
        // number. The range is tested on the long, before the cast to 32 bits could cut it.
        if (!eq || eq == argv[i] || !end || *end != '\0' || end == eq + 1 || value < INT32_MIN ||
            value > INT32_MAX) {
            std::fprintf(stderr, "moriha2-sysdata: \"%s\" is not NAME=VALUE\n", argv[i]);
            return 2;
        }
        // Names on the command line are UTF-8; the game's are CP932.
        std::optional<std::string> name =
            sjis::FromUtf8(std::string_view(argv[i], static_cast<std::size_t>(eq - argv[i])));
        if (!name) {
            std::fprintf(stderr, "moriha2-sysdata: \"%s\" has no CP932 form\n", argv[i]);
            return 2;
        }
        globals.emplace_back(std::move(*name), static_cast<std::int32_t>(value));
    }
    std::string why;
    if (!WriteSystemData(argv[1], globals, why)) {
        std::fprintf(stderr, "moriha2-sysdata: %s\n", why.c_str());
        return 1;
    }
    return 0;
}

} // namespace tools
