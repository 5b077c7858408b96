// Where the glyph renderer gets its characters: the face names it may offer
// and a two-level mask of one character at a time, as a font engine's
// "draw one character into a bitmap in colour 1" would leave it.
//
// FreeTypeGlyphSource is the real one; FakeGlyphSource draws boxes, so the
// renderer's kernels and the page rendering can be tested pixel for pixel
// without depending on a font.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One character's mask placed in its cell: bit (x, y) covers cell pixel
// (left + x, top + y), counted from the cell's top-left corner. Pixels may
// fall outside the cell (negative or beyond its size); the caller clips.
struct GlyphMask {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bits;  // width * height, each 0 or 1

    bool At(int x, int y) const { return bits[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x] != 0; }
};

struct GlyphRequest {
    std::string_view face;   // CP932 face name; a leading '@' asks for the vertical twin
    std::uint16_t code = 0;  // a one-byte character, or lead << 8 | trail
    int height = 0;          // cell height in pixels: the em
    int weight = 400;        // 0-1000; 600 and above are drawn heavy
    // Vertical writing (escapement 270 degrees): full-width characters
    // stand upright in their vertical forms, half-width ones are turned a
    // quarter clockwise, both from the cell's top-left.
    bool vertical = false;
};

class GlyphSource {
public:
    virtual ~GlyphSource() = default;

    // The faces in the order they are offered: horizontal names only (the
    // renderer adds the '@' twins). CP932 bytes.
    virtual std::vector<std::string> FaceNames() = 0;
    // The character's mask, or null when nothing can be drawn for it (an
    // invalid code, a height of 0). The mask stays valid as long as the
    // source lives; asking again for the same request gives the same mask
    // without rasterising it again.
    virtual const GlyphMask* Render(const GlyphRequest& request) = 0;
};

} // namespace platform
