// What a save file keeps of one script sound channel: 64 bytes, stored whole
// in the save file in this field order, little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

struct SoundRecord {
    static constexpr std::size_t kNameSize = 32;

    char fileName[kNameSize];  // last file loaded, at most 31 bytes
    std::int32_t playing;      // 1 after a play or a resume
    std::int32_t paused;       // 1 when paused by the script
    std::int32_t loop;         // the loop flag as last set
    std::int32_t mute;         // the mute flag as last set
    std::int32_t fadedOut;     // 1 after a fade-out
    std::int32_t loopPosition; // milliseconds
    std::int32_t volume;       // -10000..0
    std::int32_t pan;          // -10000..10000
};
static_assert(sizeof(SoundRecord) == 64);
static_assert(offsetof(SoundRecord, playing) == 32 && offsetof(SoundRecord, paused) == 36 &&
              offsetof(SoundRecord, loop) == 40 && offsetof(SoundRecord, mute) == 44 &&
              offsetof(SoundRecord, fadedOut) == 48 && offsetof(SoundRecord, loopPosition) == 52 &&
              offsetof(SoundRecord, volume) == 56 && offsetof(SoundRecord, pan) == 60);

// The name cut to 31 bytes (never inside a Shift-JIS character) and
// terminated in out; a name that had to be cut is logged with the caller.
// Answers 1 when the name fitted.
int CopySoundName(std::string_view name, char (&out)[SoundRecord::kNameSize], const char* caller);
