// The 23 settings words of the player's options, in their stored order.
#pragma once

#include <cstddef>
#include <cstdint>

// Holds the options as one flat array of 32-bit words, with Word naming some of the indexes for
// operator[]. A new block is all zero until SetDefaults runs. An index must lie between 0 and 22.
struct SettingsBlock {
    static constexpr int kWordCount = 23;
    enum Word : int {
        kSkip = 0,
        kAuto = 1,
        kLastAdvance = 2,
        kRightClick = 3,
        kVoiceMode = 4,
        kWindowMode = 5,
        kEffectsOff = 6,
        kSkipUnread = 7,
        kTextRate = 13,
        kAutoDelay = 14,
    };

    std::int32_t words[kWordCount] = {};

    std::int32_t& operator[](int word) { return words[word]; }
    std::int32_t operator[](int word) const { return words[word]; }
    void SetDefaults();
};
static_assert(sizeof(SettingsBlock) == 92);
