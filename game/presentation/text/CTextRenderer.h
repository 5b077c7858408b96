// The glyph renderer: Shift-JIS strings into a surface and its alpha plane,
// one character at a time, in one of four styles (plain, smooth, edge,
// smooth edge). Glyphs come from a platform glyph source as two-level
// masks; the styles do their own smoothing and outlining from them.
//
// The application keeps one renderer; the text formatter draws through it
// and selects its faces from the two font lists (horizontal, and the '@'
// vertical twins at the same index).
#pragma once

#include "game/presentation/text/FontEntry.h"
#include "platform/font/GlyphSource.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CDirectDrawSurface;

namespace textkernel {
struct GlyphPlan;
}

class CTextRenderer {
public:
    // The work buffers: a glyph drawn at double size must fit them with its
    // margins, so larger characters are refused.
    static constexpr int kBufferWidth = 640;
    static constexpr int kBufferHeight = 480;
    static constexpr int kMaxChars = 1024;
    static constexpr int kCharSet = 128;  // Shift-JIS

    enum Mode { kModePlain = 0, kModeNone = 1, kModeSmooth = 2, kModeEdge = 3, kModeSmoothEdge = 4, kModeNone5 = 5 };

    CTextRenderer();
    ~CTextRenderer();
    CTextRenderer(const CTextRenderer&) = delete;
    CTextRenderer& operator=(const CTextRenderer&) = delete;

    // Fills the font lists from the glyph source (null: the platform's
    // FreeType source over fontconfig's Japanese fonts), creates the work
    // buffers and sets the drawing defaults. The source must outlive the
    // renderer. 1; 0 when no glyph source could be made (logged), and then
    // nothing is drawn.
    int Init(platform::GlyphSource* source = nullptr);

    void SetColor(int r, int g, int b);
    void SetSize(int width, int height);
    void SetPos(int x, int y) { m_x = x; m_y = y; }
    void SetWeight(int level);
    void SetEscapement(int degrees) { m_escapement = degrees * 10; }
    bool SetMode(int mode);
    void SetFace(const char* name);

    // Draws text (NUL-terminated Shift-JIS) with the current state, the
    // first cell at (x, y). false, with nothing drawn, when that first cell
    // does not lie inside the surface (one ending exactly at its right or
    // bottom edge does not) or the character size does not fit the work
    // buffers. x and y are unchanged afterwards.
    bool DrawString(CDirectDrawSurface* surface, const char* text);

    int GetFontCount(bool vertical) const;
    // Entry index of the list, null beyond its count.
    const FontEntry* GetFont(int index, bool vertical) const;

    const char* GetFace() const { return m_face; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetWeight() const { return m_weight; }
    int GetEscapement() const { return m_escapement; }
    int GetMode() const { return m_mode; }
    int GetX() const { return m_x; }
    int GetY() const { return m_y; }
    std::uint8_t GetRed() const { return m_r; }
    std::uint8_t GetGreen() const { return m_g; }
    std::uint8_t GetBlue() const { return m_b; }

    // Plans made so far (one per character, size, weight, direction and
    // style); for the tests of the cache.
    std::size_t GetPlanCount() const { return m_plans.size(); }
    // Forgets every plan, so the next characters are built again from the
    // glyph source (whose own masks stay).
    void ClearCache();

private:
    struct PlanKey {
        std::string face;
        std::uint16_t code;
        std::int32_t width, height, weight;
        bool vertical;
        std::int32_t style;
        bool operator==(const PlanKey&) const = default;
    };
    struct PlanKeyHash {
        std::size_t operator()(const PlanKey& k) const noexcept;
    };

    void AddFaces();
    const textkernel::GlyphPlan* PlanFor(std::uint16_t code, int style);

    std::unique_ptr<platform::GlyphSource> m_ownSource;
    platform::GlyphSource* m_source = nullptr;
    std::vector<FontEntry> m_horizontal;
    std::vector<FontEntry> m_vertical;
    // The glyph and mark bitmaps: one byte per pixel, kBufferWidth wide.
    std::vector<std::uint8_t> m_glyphBits;
    std::vector<std::uint8_t> m_markBits;
    std::vector<std::uint8_t> m_workClass;
    std::unordered_map<PlanKey, std::unique_ptr<textkernel::GlyphPlan>, PlanKeyHash> m_plans;

    char m_face[32] = {};
    int m_width = 20;
    int m_height = 20;
    int m_weight = 400;
    int m_escapement = 0;
    std::uint8_t m_r = 255, m_g = 255, m_b = 255;
    int m_x = 0;
    int m_y = 0;
    int m_mode = 0;
};
