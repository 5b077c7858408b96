// The colour effect of an image object, a zoom view or one frame: tone,
// mono, nega-posi and an overlay picture. Save files store it whole, so its
// layout is fixed: 284 bytes, little-endian, no padding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

struct ImageEffect {
    static constexpr std::size_t kNameSize = 260;
    static constexpr std::size_t kStoredSize = 284;

    std::uint8_t toneAmount = 0; // 0..255: how far every pixel moves towards the tone colour
    std::uint8_t toneRed = 0;
    std::uint8_t toneGreen = 0;
    std::uint8_t toneBlue = 0;
    std::int32_t reverse = 0; // kept and saved; no filter looks at it
    std::int32_t mono = 0;
    std::int32_t negaPosi = 0;
    char overlayName[kNameSize] = {}; // NUL-terminated; empty: no overlay
    std::int32_t overlayX = 0;
    std::int32_t overlayY = 0;

    // Empty when the tone bytes, the three flags and the overlay name are
    // all zero; the overlay position does not count.
    bool IsEmpty() const;
    // The overlay name, at most kNameSize - 1 bytes (cut at a character
    // boundary), or cleared when name is empty.
    void SetOverlayName(const char* name);
    void ClearOverlay();

    // Field by field, little-endian, exactly kStoredSize bytes.
    void Write(std::uint8_t* out) const;
    // The reverse; the name is terminated whatever the bytes hold.
    static ImageEffect Read(const std::uint8_t* in);
};

static_assert(sizeof(ImageEffect) == ImageEffect::kStoredSize);
static_assert(offsetof(ImageEffect, reverse) == 4);
static_assert(offsetof(ImageEffect, mono) == 8);
static_assert(offsetof(ImageEffect, negaPosi) == 12);
static_assert(offsetof(ImageEffect, overlayName) == 16);
static_assert(offsetof(ImageEffect, overlayX) == 276);
static_assert(offsetof(ImageEffect, overlayY) == 280);
