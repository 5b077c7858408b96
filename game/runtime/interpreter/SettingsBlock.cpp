#include "game/runtime/interpreter/SettingsBlock.h"

#include "game/runtime/save/ByteCodec.h"

#include <algorithm>
#include <cstring>

void SettingsBlock::SetDefaults()
{
    static constexpr std::int32_t kDefaults[kWordCount] = {0, 0, 0, 0, 0, 1, 0, 0, 1,  0, 0, 0,
                                                           0, 8, 8, 10, 9, 10, 10, 0, 0, 1, 1};
    for (int i = 0; i < kWordCount; ++i)
        words[i] = kDefaults[i];
}

void SettingsBlock::Clamp()
{
    for (int w = kTextRate; w <= kSeVolume; ++w)
        words[w] = std::clamp(words[w], 0, 10);
    words[kRightClick] = std::clamp(words[kRightClick], 0, 2);
    words[kVoiceMode] = std::clamp(words[kVoiceMode], 0, 2);
}

void SettingsBlock::Store(unsigned char* out) const noexcept
{
    std::vector<std::uint8_t> bytes;
    ByteWriter w(bytes);
    for (std::int32_t v : words)
        w.I32(v);
    std::memcpy(out, bytes.data(), kStoredSize);
}

void SettingsBlock::Restore(const unsigned char* in) noexcept
{
    ByteReader r(in, kStoredSize);
    for (std::int32_t& v : words)
        v = r.I32();
}

void CgSeenBits::Clear() { std::memset(bytes, 0, sizeof bytes); }

int CgSeenBits::IsSet(int entry) const
{
    if (entry < 0 || entry >= kEntries)
        return 0;
    return (bytes[entry / 8] >> (entry % 8)) & 1;
}

void CgSeenBits::Set(int entry)
{
    if (entry >= 0 && entry < kEntries)
        bytes[entry / 8] = static_cast<std::uint8_t>(bytes[entry / 8] | (1u << (entry % 8)));
}
