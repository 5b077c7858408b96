// The interpreter's two choice menus: the text choices of up to three rows
// (their slots, the decided blink and the timed countdown) and the mask
// choices picked by the colour under the mouse. The records are stored
// whole in save files, so they keep fixed widths and offsets.
#pragma once

#include "engine/graphics/CDIB.h"
#include "engine/graphics/CDirectDrawSurface.h"

#include <array>
#include <cstddef>
#include <cstdint>

struct ChoiceRecord {
    std::int32_t valid;
    std::int32_t read;
    std::int32_t id;
    char text[64];
    char scriptFile[32];
    char label[64];
};
static_assert(sizeof(ChoiceRecord) == 172);
static_assert(offsetof(ChoiceRecord, read) == 4 && offsetof(ChoiceRecord, id) == 8 &&
              offsetof(ChoiceRecord, text) == 12 && offsetof(ChoiceRecord, scriptFile) == 76 &&
              offsetof(ChoiceRecord, label) == 108);

struct MaskChoiceRecord {
    char hoverPicture[32];
    std::int32_t hoverX;
    std::int32_t hoverY;
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
    char scriptFile[32];
    char label[64];
    std::uint8_t reserved;
};
static_assert(sizeof(MaskChoiceRecord) == 140);
static_assert(offsetof(MaskChoiceRecord, hoverX) == 32 && offsetof(MaskChoiceRecord, hoverY) == 36 &&
              offsetof(MaskChoiceRecord, red) == 40 && offsetof(MaskChoiceRecord, green) == 41 &&
              offsetof(MaskChoiceRecord, blue) == 42 && offsetof(MaskChoiceRecord, scriptFile) == 43 &&
              offsetof(MaskChoiceRecord, label) == 75 && offsetof(MaskChoiceRecord, reserved) == 139);

struct ChoiceMenu {
    static constexpr int kSlots = 5;
    // Only three row positions exist on the screen.
    static constexpr int kRows = 3;
    std::int32_t open = 0;
    std::int32_t hoveredRow = -1; // a row index, -1 none
    std::array<ChoiceRecord, kSlots> records{};
};

// The chosen row blinking before its jump.
struct DecidedChoice {
    int running = 0;
    int row = -1;
    int step = 0;
    std::uint32_t lastStep = 0;
};

struct TimedChoice {
    int on = 0;
    std::uint32_t deadline = 0;
    char fallbackFile[32] = {};
    char fallbackLabel[64] = {};
};

struct MaskMenu {
    static constexpr int kSlots = 10;
    char hitPicture[32] = {};
    std::array<MaskChoiceRecord, kSlots> records{};
    std::int32_t open = 0;
};

// Which countdown picture and which 200x150 cell of it show with this many
// milliseconds left: the picture of the whole seconds left (the last one
// also for 5,000 ms and more), the cell of the thirtieths within it.
struct CountdownCell {
    int picture;
    int sx;
    int sy;
};
CountdownCell CountdownCellFor(std::uint32_t remaining);

struct ChoiceState {
    static constexpr int kCountdownPictures = 5;

    ChoiceMenu menu;
    DecidedChoice decided;
    TimedChoice timed;
    MaskMenu mask;

    // 選択肢.bmp, 選択肢_ON.bmp and the 800x600 layer the row texts are
    // drawn into.
    CDirectDrawSurface rowPicture;
    CDirectDrawSurface rowPictureOn;
    CDirectDrawSurface textLayer;
    // Where the choice window is rendered; never shown.
    CDirectDrawSurface windowSurface;
    // カウントダウン1.bmp ... カウントダウン5.bmp, loaded by the application.
    std::array<CDirectDrawSurface, kCountdownPictures> countdown;
    std::array<CDirectDrawSurface, MaskMenu::kSlots> hover;
    CDIB hit;
};
