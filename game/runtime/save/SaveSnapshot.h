// Everything one save file holds, section by section in the file's order:
// the staging record between the play and the file. A save fills it from
// the play and writes it; a load reads and checks the whole file into it
// before the play is touched.
#pragma once

#include "game/presentation/image/ImageEffect.h"
#include "game/presentation/sound/SoundRecord.h"
#include "game/presentation/weather/WeatherStart.h"
#include "game/runtime/interpreter/MessageState.h"
#include "game/runtime/script/CVariableTable.h"
#include "game/runtime/script/ScriptState.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// The local time of the save, as the nine fields of the C library's time
// record (each stored as a 32-bit integer).
struct SaveTime {
    std::int32_t second = 0;
    std::int32_t minute = 0;
    std::int32_t hour = 0;
    std::int32_t day = 1;      // 1-31
    std::int32_t month = 0;    // 0-11
    std::int32_t year = 0;     // since 1900
    std::int32_t weekday = 0;  // 0 Sunday
    std::int32_t yearDay = 0;  // 0-365
    std::int32_t daylight = 0;
};

// One text-choice slot as saved (172 bytes).
struct SavedChoiceRecord {
    std::int32_t valid = 0;
    std::int32_t read = 0;
    std::int32_t id = 0;
    char text[64] = {};
    char scriptFile[32] = {};
    char label[64] = {};
};
static_assert(sizeof(SavedChoiceRecord) == 172);

struct SavedChoiceMenu {
    static constexpr int kSlots = 5;
    std::int32_t open = 0;
    std::int32_t hovered = -1; // -1 none, else 0-2
    std::array<SavedChoiceRecord, kSlots> slots{};
};

// One mask-choice slot as saved (140 bytes).
struct SavedMaskChoiceRecord {
    char hoverPicture[32] = {};
    std::int32_t hoverX = 0;
    std::int32_t hoverY = 0;
    std::uint8_t color[3] = {}; // R, G, B
    char scriptFile[32] = {};
    char label[64] = {};
    std::uint8_t reserved = 0;
};
static_assert(sizeof(SavedMaskChoiceRecord) == 140);

struct SavedMaskMenu {
    static constexpr int kSlots = 10;
    char hitPicture[32] = {};
    std::array<SavedMaskChoiceRecord, kSlots> slots{};
    std::int32_t open = 0;
};

// One image object as saved (836 bytes): names, zoom, effect and placing.
// Shake offsets, fade alpha and tracks are not kept.
struct SavedImageObject {
    static constexpr std::size_t kNameSize = 260;
    char pictureName[kNameSize] = {};
    char secondName[kNameSize] = {};
    std::int32_t zoom = 0;
    ImageEffect effect;
    std::int32_t effectFrame = 0;
    std::int32_t visible = 0;
    std::int32_t inUse = 0;
    std::int32_t drawMode = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t drawPosition = 0;
};

// One zoom view as saved (328 bytes).
struct SavedZoomView {
    ImageEffect effect;
    std::int32_t reserved = 0;
    std::int32_t visible = 0;
    std::int32_t inUse = 0;
    std::int32_t dest[4] = {};   // x, y, w, h
    std::int32_t source[4] = {}; // x, y, w, h
};

struct SaveSnapshot {
    static constexpr int kThumbWidth = 128;
    static constexpr int kThumbHeight = 96;
    static constexpr std::size_t kThumbBytes = kThumbWidth * kThumbHeight * 3;
    static constexpr std::size_t kSummarySize = 400;
    static constexpr int kWindowCount = 3;
    static constexpr int kSoundChannels = 10;

    std::array<std::uint8_t, kThumbBytes> thumbnail{}; // rows top first, B G R
    SaveTime time;
    char summary[kSummarySize] = {};
    char scriptName[32] = {};
    char sceneTitle[64] = {};
    std::int32_t reserved1 = 0;
    std::int32_t readPosition = 0;
    std::int32_t reserved2 = 0;
    std::int32_t reserved3 = 0;
    ScriptReturnStack callStack;
    SavedChoiceMenu choices;
    SavedMaskMenu mask;
    std::int32_t currentWindow = 0;
    std::array<MessageState, kWindowCount> windows{};
    MessageState choiceWindow{};
    std::vector<SavedImageObject> images;
    std::vector<SavedZoomView> zooms;
    std::int32_t soundCount = kSoundChannels;
    std::array<SoundRecord, kSoundChannels> sounds{};
    WeatherSettings weather{};
    std::vector<NumberVariable> numbers;
    std::vector<StringVariable> strings;
    std::int32_t systemIcon = 0;
};
