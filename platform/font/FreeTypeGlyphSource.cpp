/*
 * Turns a CP932 character request into a two-level mask and keeps it for later requests. Render
 * resolves the face name to an index, looks in the mask cache and, on a miss, opens the face,
 * picks a glyph, has FreeType rasterise it and copies the bits into cell coordinates. The lists
 * faces and open run in parallel under that one index. A FreeType face has one current size and
 * one glyph slot, so calls to Render must not overlap.
 */
#include "platform/font/FreeTypeGlyphSource.h"

#include "platform/font/Cp932Table.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <hb-ft.h>
#include <hb.h>

#include <cstdio>
#include <cstring>

namespace platform {

namespace {

struct OpenFace {
    FT_Face face = nullptr;
    hb_font_t* shaper = nullptr;
    int pixelHeight = 0;
};

// "ＭＳ ゴシック" without its '@'.
std::string_view Horizontal(std::string_view face)
{
    if (!face.empty() && face[0] == '@')
        face.remove_prefix(1);
    return face;
}

} // namespace

struct FreeTypeGlyphSource::Impl {
    FT_Library library = nullptr;
    std::vector<Face> faces;
    // Opened on first use, one per entry of faces.
    std::vector<OpenFace> open;

    // Each shaper holds its own reference to its face, so both are released. The faces go before
    // the library, because FT_Done_FreeType destroys those still belonging to it.
    ~Impl()
    {
        for (OpenFace& f : open) {
            if (f.shaper)
                hb_font_destroy(f.shaper);
            if (f.face)
                FT_Done_Face(f.face);
        }
        if (library)
            FT_Done_FreeType(library);
    }

    // The '@' twin gets its horizontal face's index, so both share one open font and one set of
    // masks. An unknown name gives 0, a valid index because CreateWith refuses an empty list.
    int FindFace(std::string_view name) const
    {
        name = Horizontal(name);
        for (std::size_t i = 0; i < faces.size(); ++i)
            if (faces[i].name == name)
                return static_cast<int>(i);
        return 0;
    }

    OpenFace* Open(int index)
    {
        OpenFace& f = open[static_cast<std::size_t>(index)];
        if (f.face)
            return &f;
        const Face& entry = faces[static_cast<std::size_t>(index)];
        if (FT_New_Face(library, entry.file.c_str(), entry.index, &f.face) != 0) {
            f.face = nullptr;
            std::fprintf(stderr, "FreeTypeGlyphSource: cannot open %s\n", entry.file.c_str());
            return nullptr;
        }
        f.shaper = hb_ft_font_create_referenced(f.face);
        return &f;
    }

    // The glyph of the vertical form of cp, as the font's `vert` feature
    // substitutes it; the ordinary glyph where there is none.
    static FT_UInt VerticalGlyph(OpenFace& f, char32_t cp)
    {
        // One character is shaped with no text around it. Script and language are set by hand,
        // since punctuation alone would not tell HarfBuzz which of the font's rules apply.
        hb_buffer_t* buffer = hb_buffer_create();
        hb_buffer_add_utf32(buffer, reinterpret_cast<const std::uint32_t*>(&cp), 1, 0, 1);
        hb_buffer_set_direction(buffer, HB_DIRECTION_TTB);
        hb_buffer_set_script(buffer, HB_SCRIPT_HIRAGANA);
        hb_buffer_set_language(buffer, hb_language_from_string("ja", -1));
        static const hb_feature_t vert = {HB_TAG('v', 'e', 'r', 't'), 1, 0, static_cast<unsigned>(-1)};
        hb_shape(f.shaper, buffer, &vert, 1);
        unsigned count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
        // After shaping, codepoint holds a glyph index of the font. Zero, the missing glyph, sends
        // Render back to the plain character map.
        const FT_UInt glyph = count == 1 ? info[0].codepoint : 0;
        hb_buffer_destroy(buffer);
        return glyph;
    }
};

FreeTypeGlyphSource::FreeTypeGlyphSource(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
FreeTypeGlyphSource::~FreeTypeGlyphSource() = default;

std::unique_ptr<FreeTypeGlyphSource> FreeTypeGlyphSource::Create()
{
    std::vector<Face> faces = ListJapaneseFaces();
    if (faces.empty())
        return nullptr;
    return CreateWith(std::move(faces));
}

std::unique_ptr<FreeTypeGlyphSource> FreeTypeGlyphSource::CreateWith(std::vector<Face> faces)
{
    if (faces.empty())
        return nullptr;
    auto impl = std::make_unique<Impl>();
    if (FT_Init_FreeType(&impl->library) != 0) {
        std::fputs("FreeTypeGlyphSource: FreeType does not start\n", stderr);
        return nullptr;
    }
    impl->faces = std::move(faces);
    // Sized once, here, so the pointers Open returns into it stay valid.
    impl->open.resize(impl->faces.size());
    return std::unique_ptr<FreeTypeGlyphSource>(new FreeTypeGlyphSource(std::move(impl)));
}

std::vector<std::string> FreeTypeGlyphSource::FaceNames()
{
    std::vector<std::string> names;
    for (const Face& f : m_impl->faces)
        names.push_back(f.name);
    return names;
}

const GlyphMask* FreeTypeGlyphSource::Render(const GlyphRequest& request)
{
    if (request.height <= 0 || request.height > 4096 || request.code == 0)
        return nullptr;
    const int faceIndex = m_impl->FindFace(request.face);
    const bool heavy = request.weight >= 600;
    // Weights count only as heavy or not: 600 and 900 share one mask, as do 0 and 400.
    const Key key{faceIndex, request.code, request.height, heavy ? 1 : 0, request.vertical};
    if (auto found = m_masks.find(key); found != m_masks.end())
        return found->second.get();

    // A character that cannot be drawn is remembered as such too.
    auto& slot = m_masks[key];
    // The slot stays null until the mask is finished, so each early return below leaves the
    // failure cached until ClearMasks.
    const char32_t cp = Cp932ToUnicode(request.code);
    OpenFace* f = cp ? m_impl->Open(faceIndex) : nullptr;
    if (!f)
        return nullptr;
    FT_Face face = f->face;
    if (f->pixelHeight != request.height) {
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(request.height)) != 0)
            return nullptr;
        f->pixelHeight = request.height;
    }
    const bool full = request.code > 0xFF;
    FT_UInt glyph = 0;
    if (request.vertical && full)
        glyph = Impl::VerticalGlyph(*f, cp);
    if (glyph == 0)
        glyph = FT_Get_Char_Index(face, cp);
    if (glyph == 0 || FT_Load_Glyph(face, glyph, FT_LOAD_TARGET_MONO) != 0)
        return nullptr;
    FT_GlyphSlot g = face->glyph;
    // An embedded bitmap has no outline to thicken. This must come before rendering, which
    // replaces the outline. FreeType counts in 1/64 pixel: height 24 gives 64, one pixel across
    // and half a pixel down.
    if (heavy && g->format == FT_GLYPH_FORMAT_OUTLINE) {
        // About one pixel wider at 24 pixels, as a synthesised bold.
        const FT_Pos strength = static_cast<FT_Pos>(request.height) * 64 / 24;
        FT_Outline_EmboldenXY(&g->outline, strength, strength / 2);
    }
    if (FT_Render_Glyph(g, FT_RENDER_MODE_MONO) != 0)
        return nullptr;
    ++m_renders;

    const FT_Bitmap& bitmap = g->bitmap;
    const long units = face->units_per_EM > 0 ? face->units_per_EM : 1;
    // Rounded to the nearest pixel: height 24 with an ascender of 880 in 1000 units gives (21120 +
    // 500) / 1000 = 21.
    const int baseline = static_cast<int>((static_cast<long>(request.height) * face->ascender + units / 2) / units);
    auto mask = std::make_unique<GlyphMask>();
    const int w = static_cast<int>(bitmap.width);
    const int h = static_cast<int>(bitmap.rows);
    // The rows as 0/1 bytes, top row first.
    std::vector<std::uint8_t> flat(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) {
        const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
        std::uint8_t* out = flat.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
            // Eight pixels to a byte, leftmost in the top bit: x = 10 is bit 5 of byte 1.
            for (int x = 0; x < w; ++x)
                out[x] = (row[x >> 3] >> (7 - (x & 7))) & 1;
        } else {
            for (int x = 0; x < w; ++x)
                out[x] = row[x] >= 128;
        }
    }
    if (request.vertical && !full) {
        // Turned a quarter clockwise: the top of the letter faces right.
        mask->width = h;
        mask->height = w;
        // The gap above the letter becomes the gap on its right. With height 24, baseline 21,
        // bitmap_top 17 and h 17 that gap is 4, so left is 24 - 4 - 17 = 3.
        mask->left = request.height - (baseline - g->bitmap_top) - h;
        mask->top = g->bitmap_left;
        mask->bits.resize(flat.size());
        // Pixel (x, y) moves to column h - 1 - y of row x: in a bitmap 3 wide and 2 high, the
        // top-left pixel lands at the top right.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                mask->bits[static_cast<std::size_t>(x) * static_cast<std::size_t>(h) + static_cast<std::size_t>(h - 1 - y)] =
                    flat[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)];
    } else {
        mask->width = w;
        mask->height = h;
        mask->left = g->bitmap_left;
        mask->top = baseline - g->bitmap_top;
        mask->bits = std::move(flat);
    }
    slot = std::move(mask);
    return slot.get();
}

} // namespace platform
