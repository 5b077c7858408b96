/*
 * Gives every settings word its default from a table indexed like words, so kTextRate, index 13,
 * becomes 8.
 */
#include "game/runtime/interpreter/SettingsBlock.h"

void SettingsBlock::SetDefaults()
{
    static constexpr std::int32_t kDefaults[kWordCount] = {0, 0, 0, 0, 0, 1, 0, 0, 1,  0, 0, 0,
                                                           0, 8, 8, 10, 9, 10, 10, 0, 0, 1, 1};
    for (int i = 0; i < kWordCount; ++i)
        words[i] = kDefaults[i];
}
