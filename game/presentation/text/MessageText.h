// The laid-out text of one message window: up to 400 character records with
// their line metrics, ruby annotations, choice markers, the speaker name and
// the typing-reveal position.
//
// Save files and the backlog hold this record byte for byte (21,172 bytes,
// little-endian), so every field has a fixed width and its offset is pinned
// below. Only the text formatter builds and lays it out.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

enum MessageCharKind : std::int32_t {
    kCharFull = 0,        // one two-byte character, advances by its size
    kCharHalf = 1,        // one byte, advances by size / 2
    kCharBreak = 2,       // ends the line (explicit: holds CR and the byte after it)
    kCharDroppedEnd = 3,  // a line end taken by an automatic break: no room
    kCharIcon = 4,        // an inline picture, advances by its size
};

struct MessageChar {
    char bytes[4];        // the character's bytes, zero-filled
    std::int32_t kind;
    std::int32_t size;    // pixels; drawn size x size (half width size/2 x size)
    std::int32_t x;       // within the line
    std::int32_t y;       // top of the line
    std::uint8_t r, g, b;
    std::uint8_t pad;
    std::int32_t line;
    std::int32_t icon;    // index into the icon table, -1 when not found
    std::int32_t fade;    // 0 not yet shown, 1-9 fading in, 10 shown
};

struct MessageRuby {
    std::int32_t used;
    std::int32_t first;   // first base record
    std::int32_t last;    // last base record
    char text[32];
    std::int32_t x, y;    // of the first base record
    std::int32_t fade;    // follows the first base record's
};

struct MessageMarker {
    std::int32_t used;
    std::int32_t start;
    std::int32_t end;
    char name[260];
};

struct MessageText {
    static constexpr int kMaxChars = 400;
    static constexpr int kMaxLines = 20;
    static constexpr int kMaxRubies = 20;
    static constexpr int kMaxMarkers = 20;
    static constexpr std::size_t kStoredSize = 21172;
    // The largest character size a record read from outside may hold.
    static constexpr int kMaxCharSize = 1024;

    MessageChar chars[kMaxChars];
    std::int32_t count;
    float column;         // running column in full-width character units
    std::int32_t lineHeights[kMaxLines];
    std::int32_t lineEnds[kMaxLines];  // one past each ended line's break, 0 while open
    MessageRuby rubies[kMaxRubies];
    std::int32_t rubyCount;
    MessageMarker markers[kMaxMarkers];
    std::int32_t vertical;
    char speaker[32];
    std::int32_t nextReveal;
};

static_assert(sizeof(float) == 4 && sizeof(MessageChar) == 36 && sizeof(MessageRuby) == 56 &&
              sizeof(MessageMarker) == 272);
static_assert(offsetof(MessageChar, kind) == 4 && offsetof(MessageChar, size) == 8 && offsetof(MessageChar, x) == 12 &&
              offsetof(MessageChar, y) == 16 && offsetof(MessageChar, r) == 20 && offsetof(MessageChar, pad) == 23 &&
              offsetof(MessageChar, line) == 24 && offsetof(MessageChar, icon) == 28 &&
              offsetof(MessageChar, fade) == 32);
static_assert(offsetof(MessageRuby, first) == 4 && offsetof(MessageRuby, last) == 8 &&
              offsetof(MessageRuby, text) == 12 && offsetof(MessageRuby, x) == 44 && offsetof(MessageRuby, y) == 48 &&
              offsetof(MessageRuby, fade) == 52);
static_assert(offsetof(MessageMarker, start) == 4 && offsetof(MessageMarker, end) == 8 &&
              offsetof(MessageMarker, name) == 12);
static_assert(offsetof(MessageText, count) == 14400 && offsetof(MessageText, column) == 14404 &&
              offsetof(MessageText, lineHeights) == 14408 && offsetof(MessageText, lineEnds) == 14488 &&
              offsetof(MessageText, rubies) == 14568 && offsetof(MessageText, rubyCount) == 15688 &&
              offsetof(MessageText, markers) == 15692 && offsetof(MessageText, vertical) == 21132 &&
              offsetof(MessageText, speaker) == 21136 && offsetof(MessageText, nextReveal) == 21168);
static_assert(sizeof(MessageText) == MessageText::kStoredSize);
// The stored bytes are the record's own: little-endian, IEEE single floats.
static_assert(std::endian::native == std::endian::little);

// The record as stored: exactly kStoredSize bytes.
void StoreMessageText(const MessageText& text, std::uint8_t* out) noexcept;
// The stored bytes into text, unchecked; see CheckMessageText.
void RestoreMessageText(const std::uint8_t* in, MessageText& text) noexcept;

// Whether a record read from outside (a save file, the backlog) may be used:
// every count, index, kind, size, state and string within what the
// formatter itself ever writes. On failure why names the first bad field.
// iconCapacity bounds the icon indexes (the icon table's size).
bool CheckMessageText(const MessageText& text, int iconCapacity, std::string* why = nullptr);
