/*
 * Converts the system data to and from one flat byte image: two counts, the number records, the
 * string records, the settings and the CG-seen bits. Write and Read must walk these sections in
 * the same order, since nothing in the bytes marks where one begins. Read proves the total size
 * first and then checks each record before restoring it.
 */
#include "game/runtime/save/SystemDataFile.h"

#include "game/runtime/save/ByteCodec.h"

#include <cstring>

std::vector<std::uint8_t> SystemDataFile::Write(const SystemData& data)
{
    std::vector<std::uint8_t> out;
    // Reserves the exact final size: 2 numbers and 1 string need 8 + 96 + 292 + 218 = 614 bytes.
    out.reserve(FileSize(data.numbers.size(), data.strings.size()));
    ByteWriter w(out);
    w.I32(static_cast<std::int32_t>(data.numbers.size()));
    w.I32(static_cast<std::int32_t>(data.strings.size()));
    for (const NumberVariable& v : data.numbers)
        v.Store(w.Reserve(NumberVariable::kStoredSize));
    for (const StringVariable& v : data.strings)
        v.Store(w.Reserve(StringVariable::kStoredSize));
    data.settings.Store(w.Reserve(SettingsBlock::kStoredSize));
    w.Bytes(data.cgSeen.bytes, sizeof data.cgSeen.bytes);
    return out;
}

bool SystemDataFile::Read(const std::uint8_t* bytes, std::size_t size, SystemData& out, std::string& why)
{
    ByteReader r(bytes, size);
    const std::int32_t numbers = r.I32();
    const std::int32_t strings = r.I32();
    if (!r.Ok()) {
        why = "file shorter than its counts";
        return false;
    }
    // Negative counts are refused before the casts, which would turn them into huge unsigned
    // values. An exact size match also means that the Take calls below have their bytes.
    if (numbers < 0 || strings < 0 ||
        FileSize(static_cast<std::uint64_t>(numbers), static_cast<std::uint64_t>(strings)) != size) {
        why = "file size does not match its counts";
        return false;
    }
    out.numbers.resize(static_cast<std::size_t>(numbers));
    out.strings.resize(static_cast<std::size_t>(strings));
    for (NumberVariable& v : out.numbers) {
        const std::uint8_t* p = r.Take(NumberVariable::kStoredSize);
        // The name starts at byte 4 of a record, and a string's text at byte 36; both are checked
        // in the raw bytes before Restore uses them.
        if (!IsTerminated(reinterpret_cast<const char*>(p + 4), sizeof v.name)) {
            why = "variable name not terminated";
            return false;
        }
        v.Restore(p);
    }
    for (StringVariable& v : out.strings) {
        const std::uint8_t* p = r.Take(StringVariable::kStoredSize);
        if (!IsTerminated(reinterpret_cast<const char*>(p + 4), sizeof v.name) ||
            !IsTerminated(reinterpret_cast<const char*>(p + 36), sizeof v.text)) {
            why = "string variable not terminated";
            return false;
        }
        v.Restore(p);
    }
    out.settings.Restore(r.Take(SettingsBlock::kStoredSize));
    out.settings.Clamp();
    r.Bytes(out.cgSeen.bytes, sizeof out.cgSeen.bytes);
    return r.Ok() && r.Remaining() == 0;
}
