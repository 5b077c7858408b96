// Finding a font file that can show Japanese text.
#pragma once

#include <string>

namespace platform {

// The file of IPA Gothic, asked of fontconfig by its family name
// "IPAGothic"; failing that, the first font (by file name) that fontconfig
// lists for lang=ja. fontconfig answers some Latin font for names it does
// not know, so a match counts only when its family really is the one asked
// for. Empty, with one line on standard error, when none is installed.
std::string FindJapaneseFontFile();

// The file of the font whose family is exactly family; empty when fontconfig
// has none of that name.
std::string FindFontFileByFamily(const char* family);

} // namespace platform
