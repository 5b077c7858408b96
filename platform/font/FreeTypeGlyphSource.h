// The glyph source of the game: FreeType masks of the Japanese outline
// fonts that fontconfig lists, monochrome, em = cell height with the
// baseline at the face's ascent, heavy weights emboldened, vertical forms
// through HarfBuzz's `vert` feature.
//
// The first face offered is the alias "ＭＳ ゴシック", which is IPA Gothic
// (fontconfig does not map the name by itself); the other faces follow in
// the order of their names. A face name that is not offered draws with the
// alias's font. Faces are opened once and every mask is kept, so a
// character is rasterised once per height, weight and direction.
#pragma once

#include "platform/font/GlyphSource.h"

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace platform {

class FreeTypeGlyphSource : public GlyphSource {
public:
    // A face of the list: its CP932 name and the font file behind it.
    struct Face {
        std::string name;
        std::string file;
        int index = 0;
    };

    // Null, with one line on standard error, when no Japanese font is
    // installed or FreeType cannot start.
    static std::unique_ptr<FreeTypeGlyphSource> Create();
    // Over the given faces (tests); null when FreeType cannot start.
    static std::unique_ptr<FreeTypeGlyphSource> CreateWith(std::vector<Face> faces);

    ~FreeTypeGlyphSource() override;

    std::vector<std::string> FaceNames() override;
    const GlyphMask* Render(const GlyphRequest& request) override;

    // Masks rasterised so far.
    int GetRenderCount() const { return m_renders; }
    // Drops every mask (the next requests rasterise again), keeping faces.
    void ClearMasks() { m_masks.clear(); }

private:
    struct Impl;
    explicit FreeTypeGlyphSource(std::unique_ptr<Impl> impl);

    std::unique_ptr<Impl> m_impl;
    using Key = std::tuple<int, std::uint16_t, int, int, bool>;
    std::map<Key, std::unique_ptr<GlyphMask>> m_masks;
    int m_renders = 0;
};

// The faces of the list for this machine: the alias first, then the
// Japanese outline fonts of fontconfig. Empty when there are none.
std::vector<FreeTypeGlyphSource::Face> ListJapaneseFaces();

} // namespace platform
