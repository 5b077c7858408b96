// The texts a save slot shows: the summary of the current window and the
// date line.
#pragma once

#include "game/presentation/text/MessageText.h"
#include "game/runtime/save/SaveSnapshot.h"

#include <cstddef>
#include <string>

// The speaker and CR LF (when there is one), then the bytes of the
// characters (breaks, dropped line ends and icons give nothing), stopping
// before a character that would not fit in 399 bytes; zero-padded.
void MakeSaveSummary(const MessageText& text, char (&out)[SaveSnapshot::kSummarySize]);

// "%d/%02d/%02d %02d:%02d" and the weekday (" Sun" ... " Sat"); a weekday
// outside 0-6, which only a damaged file holds, gives no weekday.
std::string FormatSaveDate(const SaveTime& time);
