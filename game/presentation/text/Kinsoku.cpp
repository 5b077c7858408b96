/*
 * Packs a character's two Shift-JIS bytes into one code and looks it up in a fixed table. Both
 * public functions share this lookup and differ only in the table they pass.
 */
#include "game/presentation/text/Kinsoku.h"

#include "platform/text/ShiftJis.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

// ° ’ ” ‰ ′ ″ ℃ 、 。 々 〉 》 」 』 】 〕 ゛ ゜ ゝ ゞ ・ ヽ ヾ ！ ％ ）
constexpr std::array<std::uint16_t, 26> kNoLineStart = {
    0x818B, 0x8166, 0x8168, 0x81F1, 0x818C, 0x818D, 0x818E, 0x8141, 0x8142, 0x8158, 0x8172, 0x8174, 0x8176,
    0x8178, 0x817A, 0x816C, 0x814A, 0x814B, 0x8154, 0x8155, 0x8145, 0x8152, 0x8153, 0x8149, 0x8193, 0x816A,
};

// ‘ “ 〈 《 「 『 【 〔 ＄ （ ［ ｛ ￡ ￥
constexpr std::array<std::uint16_t, 14> kNoLineEnd = {
    0x8165, 0x8167, 0x8171, 0x8173, 0x8175, 0x8177, 0x8179, 0x816B, 0x8190, 0x8169, 0x816D, 0x816F, 0x8192, 0x818F,
};

template <std::size_t N>
int InSet(const std::array<std::uint16_t, N>& set, const char* bytes) noexcept
{
    // This test comes first so that the second byte is read only after a lead byte; null answers
    // 0.
    if (!bytes || !sjis::IsLead(bytes[0]))
        return 0;
    // The casts stop bytes from 0x80 up being sign-extended: 0x81, 0x41 gives 0x8141, a member of
    // kNoLineStart.
    const auto code = static_cast<std::uint16_t>((static_cast<unsigned char>(bytes[0]) << 8) |
                                                 static_cast<unsigned char>(bytes[1]));
    return std::find(set.begin(), set.end(), code) != set.end() ? 1 : 0;
}

} // namespace

int IsNoLineStart(const char* bytes) noexcept { return InSet(kNoLineStart, bytes); }
int IsNoLineEnd(const char* bytes) noexcept { return InSet(kNoLineEnd, bytes); }
