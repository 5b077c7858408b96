// The save file's bytes: a SaveSnapshot written field by field, and read
// back only when the whole file checks out. The file has no header,
// signature or checksum; its size follows from the counts it holds:
// 129,088 + 836 n + 328 m + 48 N + 292 S (image objects, zoom views,
// numeric and string variables).
#pragma once

#include "game/runtime/save/SaveSnapshot.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace save_layout {

inline constexpr std::size_t kThumbnail = 0;
inline constexpr std::size_t kTime = 36864;
inline constexpr std::size_t kSummary = 36900;
inline constexpr std::size_t kScriptName = 37300;
inline constexpr std::size_t kSceneTitle = 37332;
inline constexpr std::size_t kReserved1 = 37396;
inline constexpr std::size_t kReadPosition = 37400;
inline constexpr std::size_t kReserved2 = 37404;
inline constexpr std::size_t kCallStack = 37412;
inline constexpr std::size_t kChoiceMenu = 41016;
inline constexpr std::size_t kMaskMenu = 41884;
inline constexpr std::size_t kCurrentWindow = 43320;
inline constexpr std::size_t kWindows = 43324;
inline constexpr std::size_t kChoiceWindow = 107104;
inline constexpr std::size_t kImageCount = 128364;
inline constexpr std::size_t kImages = 128368;

inline constexpr std::size_t kChoiceRecordSize = 172;
inline constexpr std::size_t kMaskRecordSize = 140;
inline constexpr std::size_t kMessageStateSize = 21260;
inline constexpr std::size_t kImageRecordSize = 836;
inline constexpr std::size_t kZoomRecordSize = 328;
inline constexpr std::size_t kSoundRecordSize = 64;
inline constexpr std::size_t kWeatherSize = 60;
inline constexpr std::size_t kFixedSize = 129088;

inline constexpr std::uint64_t FileSize(std::uint64_t images, std::uint64_t zooms, std::uint64_t numbers,
                                        std::uint64_t strings)
{
    return kFixedSize + kImageRecordSize * images + kZoomRecordSize * zooms + NumberVariable::kStoredSize * numbers +
           StringVariable::kStoredSize * strings;
}

} // namespace save_layout

class SaveFileFormat {
public:
    // The whole file. The sound channel count is always written as 10.
    static std::vector<std::uint8_t> Write(const SaveSnapshot& snapshot);

    // Reads and checks the whole file into out: the exact size for its
    // counts, every count, index and window number in range, the draw
    // positions a permutation, every name terminated, every message
    // record as the formatter writes them (icons below iconCapacity).
    // False with why set on the first fault; out is then unspecified.
    static bool Read(const std::uint8_t* data, std::size_t size, int iconCapacity, SaveSnapshot& out,
                     std::string& why);

    // The thumbnail and the time, from a file that holds at least them.
    static bool ReadThumbnail(const std::uint8_t* data, std::size_t size, std::uint8_t* out);
    static bool ReadTime(const std::uint8_t* data, std::size_t size, SaveTime& out);
};

// A MessageState as saved (21,260 bytes), field by field.
void StoreMessageState(const MessageState& state, std::uint8_t* out) noexcept;
void RestoreMessageState(const std::uint8_t* in, MessageState& state) noexcept;
// The window settings that a play ever holds (the text is checked on its
// own with CheckMessageText).
bool CheckMessageState(const MessageState& state, int iconCapacity, std::string* why);
