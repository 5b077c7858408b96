// One font file opened through FreeType, rendering single characters and
// short lines of text at a pixel height.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A rendered character: coverage 0-255 per pixel (0 or 255 when mono),
// placed left/top of the pen position on the baseline.
struct Glyph {
    int width = 0;
    int height = 0;
    int left = 0;     // from the pen position to the first column
    int top = 0;      // from the baseline up to the first row
    int advance = 0;  // pen movement in pixels
    std::vector<std::uint8_t> coverage;
};

class FontFace {
public:
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // Null when the file cannot be opened as a font.
    static std::unique_ptr<FontFace> Open(const std::string& path);
    // The Japanese font of FindJapaneseFontFile, opened once; null when none.
    static FontFace* Japanese();

    // false when the face has no outline for the character.
    bool RenderGlyph(char32_t codePoint, int pixelHeight, bool mono, Glyph* out);
    int MeasureUtf8(std::string_view utf8, int pixelHeight);
    // Blends the text in colour (0xRRGGBB) onto 32-bit pixels 0xAARRGGBB
    // (width x height, pitch in pixels), pen starting at (x, baseline).
    void DrawUtf8(std::uint32_t* pixels, int pitch, int width, int height, int x, int baseline,
                  std::string_view utf8, int pixelHeight, std::uint32_t colour);

private:
    struct Impl;
    explicit FontFace(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

// Code points of a UTF-8 text; a malformed byte becomes U+FFFD.
std::u32string DecodeUtf8(std::string_view utf8);

} // namespace platform
