// Builds archive files (.arc): count, packed flag, the index scrambled by
// subtracting the key byte by byte across the whole index, then the data.
#pragma once

#include "tools/archive/LzssPacker.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tools {

struct ArcEntry {
    ArcEntry() = default;
    ArcEntry(std::string n, std::vector<std::uint8_t> d) : name(std::move(n)), data(std::move(d)) {}

    std::string name; // CP932, at most 31 bytes (the field ends with its NUL)
    std::vector<std::uint8_t> data;

    // Knobs for damaged archives in tests: bytes stored in place of the
    // packed or plain data, and index fields that lie.
    std::optional<std::vector<std::uint8_t>> storedBytes;
    std::optional<std::uint32_t> size;
    std::optional<std::uint32_t> stored;
    std::optional<std::uint32_t> offset;
};

struct ArcOptions {
    ArcOptions() = default;
    ArcOptions(bool p, std::string k) : packed(p), key(std::move(k)) {}

    bool packed = true;
    std::string key;
    LzssMode mode = LzssMode::Best;
    // Written as the entry count in place of the real one (tests).
    std::optional<std::uint32_t> count;
    // Lets a name fill all 32 bytes of its field with no terminator, as a
    // damaged archive may (tests).
    bool unterminatedNames = false;
};

// The archive's bytes; std::nullopt with error set when an entry cannot be
// stored (a name too long, or an empty file without a stored-size knob,
// which would read as an absent entry).
std::optional<std::vector<std::uint8_t>> BuildArchive(const std::vector<ArcEntry>& entries, const ArcOptions& options,
                                                      std::string* error = nullptr);

// Subtracts key byte i mod length from byte i (the reader adds it back).
void ScrambleIndex(std::vector<std::uint8_t>& index, const std::string& key);

// Reads a whole regular file (UTF-8 host path); a folder or an unreadable
// file is an error, never an exception.
bool ReadFileBytes(const std::string& hostPath, std::vector<std::uint8_t>& bytes, std::string* error = nullptr);

// Writes bytes to a file (UTF-8 host path) through a temporary file.
bool WriteFileBytes(const std::string& hostPath, const std::vector<std::uint8_t>& bytes, std::string* error = nullptr);

} // namespace tools
