#include "platform/font/FontFace.h"

#include "platform/font/FontLocator.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <mutex>

namespace platform {

struct FontFace::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    int pixelHeight = 0;
    std::mutex lock;

    ~Impl()
    {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }

    bool SetHeight(int h)
    {
        if (h == pixelHeight)
            return true;
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(h)) != 0)
            return false;
        pixelHeight = h;
        return true;
    }
};

FontFace::FontFace(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
FontFace::~FontFace() = default;

std::unique_ptr<FontFace> FontFace::Open(const std::string& path)
{
    auto impl = std::make_unique<Impl>();
    if (FT_Init_FreeType(&impl->library) != 0)
        return nullptr;
    if (FT_New_Face(impl->library, path.c_str(), 0, &impl->face) != 0) {
        impl->face = nullptr;
        return nullptr;
    }
    return std::unique_ptr<FontFace>(new FontFace(std::move(impl)));
}

FontFace* FontFace::Japanese()
{
    static std::unique_ptr<FontFace> face = [] {
        const std::string file = FindJapaneseFontFile();
        return file.empty() ? nullptr : Open(file);
    }();
    return face.get();
}

bool FontFace::RenderGlyph(char32_t codePoint, int pixelHeight, bool mono, Glyph* out)
{
    std::lock_guard guard(m_impl->lock);
    *out = Glyph{};
    if (pixelHeight <= 0 || !m_impl->SetHeight(pixelHeight))
        return false;
    FT_Face face = m_impl->face;
    const FT_UInt index = FT_Get_Char_Index(face, codePoint);
    if (index == 0)
        return false;
    const FT_Int32 flags = FT_LOAD_RENDER | (mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
    if (FT_Load_Glyph(face, index, flags) != 0)
        return false;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    out->width = static_cast<int>(bitmap.width);
    out->height = static_cast<int>(bitmap.rows);
    out->left = slot->bitmap_left;
    out->top = slot->bitmap_top;
    out->advance = static_cast<int>((slot->advance.x + 32) >> 6);
    out->coverage.assign(static_cast<std::size_t>(out->width) * static_cast<std::size_t>(out->height), 0);
    for (int y = 0; y < out->height; ++y) {
        const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
        for (int x = 0; x < out->width; ++x) {
            std::uint8_t v;
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                v = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
            else
                v = row[x];
            out->coverage[static_cast<std::size_t>(y * out->width + x)] = v;
        }
    }
    return true;
}

int FontFace::MeasureUtf8(std::string_view utf8, int pixelHeight)
{
    int width = 0;
    Glyph glyph;
    for (char32_t c : DecodeUtf8(utf8)) {
        if (RenderGlyph(c, pixelHeight, false, &glyph))
            width += glyph.advance;
        else
            width += pixelHeight / 2;
    }
    return width;
}

void FontFace::DrawUtf8(std::uint32_t* pixels, int pitch, int width, int height, int x, int baseline,
                        std::string_view utf8, int pixelHeight, std::uint32_t colour)
{
    Glyph glyph;
    int pen = x;
    for (char32_t c : DecodeUtf8(utf8)) {
        if (!RenderGlyph(c, pixelHeight, false, &glyph)) {
            pen += pixelHeight / 2;
            continue;
        }
        for (int gy = 0; gy < glyph.height; ++gy) {
            const int py = baseline - glyph.top + gy;
            if (py < 0 || py >= height)
                continue;
            for (int gx = 0; gx < glyph.width; ++gx) {
                const int px = pen + glyph.left + gx;
                if (px < 0 || px >= width)
                    continue;
                const unsigned a = glyph.coverage[static_cast<std::size_t>(gy * glyph.width + gx)];
                if (a == 0)
                    continue;
                std::uint32_t& d = pixels[static_cast<std::ptrdiff_t>(py) * pitch + px];
                std::uint32_t result = 0xFF000000u;
                for (int shift = 0; shift <= 16; shift += 8) {
                    const unsigned dc = (d >> shift) & 0xFF;
                    const unsigned sc = (colour >> shift) & 0xFF;
                    result |= ((dc * (255 - a) + sc * a + 127) / 255) << shift;
                }
                d = result;
            }
        }
        pen += glyph.advance;
    }
}

std::u32string DecodeUtf8(std::string_view s)
{
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size() + (extra == 0 ? 1 : 0)) {
            out += U'\uFFFD';
            ++i;
            continue;
        }
        char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char t = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((t & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (t & 0x3F);
        }
        if (!ok) {
            out += U'\uFFFD';
            ++i;
            continue;
        }
        out += cp;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

} // namespace platform
