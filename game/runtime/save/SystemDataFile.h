// The settings file (sys\option.dat): every variable record of the table,
// the settings block and the CG-seen bits, little-endian with no header.
// Its size is 8 + 48 N + 292 S + 218.
#pragma once

#include "game/runtime/interpreter/SettingsBlock.h"
#include "game/runtime/script/CVariableTable.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct SystemData {
    std::vector<NumberVariable> numbers;
    std::vector<StringVariable> strings;
    SettingsBlock settings;
    CgSeenBits cgSeen;
};

class SystemDataFile {
public:
    static constexpr std::size_t kTailSize = SettingsBlock::kStoredSize + CgSeenBits::kStoredSize;

    static std::uint64_t FileSize(std::uint64_t numbers, std::uint64_t strings)
    {
        return 8 + NumberVariable::kStoredSize * numbers + StringVariable::kStoredSize * strings + kTailSize;
    }

    static std::vector<std::uint8_t> Write(const SystemData& data);
    // The whole file into out when its size matches its counts and every
    // name is terminated; the settings words held to their ranges. False
    // with why set otherwise (out is then unspecified).
    static bool Read(const std::uint8_t* bytes, std::size_t size, SystemData& out, std::string& why);
};
