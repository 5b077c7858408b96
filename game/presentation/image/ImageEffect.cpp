/*
 * Converts the effect record to its stored bytes and back, and edits its overlay name. Integers
 * pass through two byte helpers, so the stored order does not depend on the host. Each routine
 * here that sets the name also zeroes the rest of its field, which keeps it terminated.
 */
#include "game/presentation/image/ImageEffect.h"

#include "platform/text/ShiftJis.h"

#include <algorithm>

namespace {

void PutI32(std::uint8_t* out, std::int32_t value)
{
    // Shifting the unsigned value keeps negatives exact: -2 is stored as FE FF FF FF.
    const auto v = static_cast<std::uint32_t>(value);
    out[0] = static_cast<std::uint8_t>(v);
    out[1] = static_cast<std::uint8_t>(v >> 8);
    out[2] = static_cast<std::uint8_t>(v >> 16);
    out[3] = static_cast<std::uint8_t>(v >> 24);
}

std::int32_t GetI32(const std::uint8_t* in)
{
    // Each byte is widened first, since a top byte of 128 or more would not fit a signed int after
    // the shift by 24.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(in[0]) | static_cast<std::uint32_t>(in[1]) << 8 |
                                     static_cast<std::uint32_t>(in[2]) << 16 | static_cast<std::uint32_t>(in[3]) << 24);
}

} // namespace

bool ImageEffect::IsEmpty() const
{
    return toneAmount == 0 && toneRed == 0 && toneGreen == 0 && toneBlue == 0 && reverse == 0 && mono == 0 &&
           negaPosi == 0 && overlayName[0] == '\0';
}

void ImageEffect::SetOverlayName(const char* name)
{
    // Wiped before name is read, so name must not point into this field; null simply leaves it
    // empty.
    std::fill(std::begin(overlayName), std::end(overlayName), '\0');
    if (!name)
        return;
    const std::string_view cut = sjis::CutAtBoundary(name, kNameSize - 1);
    std::copy(cut.begin(), cut.end(), overlayName);
}

void ImageEffect::ClearOverlay()
{
    std::fill(std::begin(overlayName), std::end(overlayName), '\0');
    overlayX = 0;
    overlayY = 0;
}

void ImageEffect::Write(std::uint8_t* out) const
{
    out[0] = toneAmount;
    out[1] = toneRed;
    out[2] = toneGreen;
    out[3] = toneBlue;
    PutI32(out + 4, reverse);
    PutI32(out + 8, mono);
    PutI32(out + 12, negaPosi);
    std::memcpy(out + 16, overlayName, kNameSize);
    PutI32(out + 276, overlayX);
    PutI32(out + 280, overlayY);
}

ImageEffect ImageEffect::Read(const std::uint8_t* in)
{
    ImageEffect e;
    e.toneAmount = in[0];
    e.toneRed = in[1];
    e.toneGreen = in[2];
    e.toneBlue = in[3];
    e.reverse = GetI32(in + 4);
    e.mono = GetI32(in + 8);
    e.negaPosi = GetI32(in + 12);
    std::memcpy(e.overlayName, in + 16, kNameSize);
    // A name read back from a file ends inside its field, at a character
    // boundary.
    const std::size_t length = std::find(e.overlayName, e.overlayName + kNameSize, '\0') - e.overlayName;
    // With no NUL in the 260 bytes, length is 260 and the cut leaves at most 259, making room for
    // the terminator.
    const std::size_t kept = sjis::CutAtBoundary(std::string_view(e.overlayName, length), kNameSize - 1).size();
    std::fill(e.overlayName + kept, e.overlayName + kNameSize, '\0');
    e.overlayX = GetI32(in + 276);
    e.overlayY = GetI32(in + 280);
    return e;
}
