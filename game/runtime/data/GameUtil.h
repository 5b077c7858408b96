// Small free functions of the game: file-name pieces, the hit test of
// every screen, number formatting and the date line of the viewers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The name with its extension, without the folder ('\' or '/'; a trail
// byte 0x5C is not a separator).
std::string GetFileName(std::string_view path);
// The extension without the dot, "" when there is none.
std::string GetFileExt(std::string_view path);
// 1 when the extension equals ext without regard to ASCII case.
int IsFileExt(std::string_view path, std::string_view ext);

// 1 when left <= x <= left + width and top <= y <= top + height: all four
// edges belong to the area.
int IsPointInRect(int x, int y, int left, int top, int width, int height);

// 1 when the first byte of the character is a Shift-JIS lead byte.
int IsLeadByte(std::string_view character);

// Decimal text of value: full width ("－", "０"-"９", "，") or half width,
// with a group mark after every digit that has a positive multiple of
// three digits after it when grouping is on.
std::string NumberToString(std::int32_t value, bool fullWidth, bool grouping);

// Local time as "%04d/%02d/%02d %02d:%02d".
std::string GetNowDateString();
