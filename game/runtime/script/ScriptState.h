// The state of the script being played: its text, its label index and the
// JumpR call stack. CGameMain owns one; CScriptText reads and fills it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One jump target: the offset just behind the label's closing ']' and the
// name without brackets.
struct LabelEntry {
    int32_t position;
    char name[64];
};
static_assert(sizeof(LabelEntry) == 68);

// The JumpR stack. Save files carry it byte for byte (3,604 bytes), so it is
// serialized field by field and everything read back is clamped.
struct ScriptReturnStack {
    static constexpr int kMaxDepth = 100;
    static constexpr std::size_t kNameSize = 32;
    static constexpr std::size_t kStoredSize = 4 + kMaxDepth * 4 + kMaxDepth * kNameSize;

    int32_t depth = 0;
    int32_t positions[kMaxDepth] = {};
    char scripts[kMaxDepth][kNameSize] = {};

    // Writes exactly kStoredSize bytes (little-endian).
    void Store(unsigned char* out) const noexcept;
    // Reads kStoredSize bytes; a depth outside 0..100 is clamped and every
    // name is terminated, so a damaged save cannot drive the stack off its end.
    void Restore(const unsigned char* in) noexcept;
};
static_assert(sizeof(ScriptReturnStack) == ScriptReturnStack::kStoredSize);
static_assert(ScriptReturnStack::kStoredSize == 3604);

struct ScriptState {
    static constexpr std::size_t kNameSize = 32;

    char scriptName[kNameSize] = {};
    std::string text;                 // the whole file, Shift-JIS bytes
    std::vector<LabelEntry> labels;   // rebuilt for every file
    ScriptReturnStack returns;

    int32_t TextSize() const noexcept { return static_cast<int32_t>(text.size()); }
    int32_t LabelCount() const noexcept { return static_cast<int32_t>(labels.size()); }
};
