// The 23 settings words of the player's options, in their stored order, and
// the record of which event pictures have been seen. The settings file keeps
// both (SystemDataFile).
#pragma once

#include <cstddef>
#include <cstdint>

struct SettingsBlock {
    static constexpr int kWordCount = 23;
    static constexpr std::size_t kStoredSize = kWordCount * 4;
    enum Word : int {
        kSkip = 0,
        kAuto = 1,
        kLastAdvance = 2,
        kRightClick = 3,
        kVoiceMode = 4,
        kWindowMode = 5,
        kEffectsOff = 6,
        kSkipUnread = 7,
        kEditedOnly = 8,
        kMasterMute = 9,
        kBgmMute = 10,
        kVoiceMute = 11,
        kSeMute = 12,
        kTextRate = 13,
        kAutoDelay = 14,
        kMasterVolume = 15,
        kBgmVolume = 16,
        kVoiceVolume = 17,
        kSeVolume = 18,
        kLastSavePage = 19,
        kLastSaveSlot = 20,
        kWheelBacklog = 21,
        kConfirm = 22,
    };

    std::int32_t words[kWordCount] = {};

    std::int32_t& operator[](int word) { return words[word]; }
    std::int32_t operator[](int word) const { return words[word]; }
    void SetDefaults();
    // Words read from a file are held to what the game can use: the levels
    // and delays to 0-10 (a delay above 11 would turn the auto wait
    // negative), the right-click and voice modes to 0-2.
    void Clamp();

    void Store(unsigned char* out) const noexcept;
    void Restore(const unsigned char* in) noexcept;
};
static_assert(sizeof(SettingsBlock) == 92);

// One bit per entry of the event-CG list: bit i is byte i / 8, bit i mod 8
// from the least significant bit.
struct CgSeenBits {
    static constexpr int kEntries = 1000;
    static constexpr std::size_t kStoredSize = 126;

    std::uint8_t bytes[kStoredSize] = {};

    void Clear();
    int IsSet(int entry) const;
    void Set(int entry);
};
static_assert(sizeof(CgSeenBits) == CgSeenBits::kStoredSize);
