// The kinsoku sets of the line breaker: full-width characters that may not
// start a line (closing brackets, small punctuation) and that may not end
// one (opening brackets, currency signs).
#pragma once

// Each looks at the first two bytes of a character and answers 1 for a
// member of its set; a first byte that is not a Shift-JIS lead byte is
// never a member (half-width characters take no part in kinsoku).
int IsNoLineStart(const char* bytes) noexcept;
int IsNoLineEnd(const char* bytes) noexcept;
