// A glyph source that draws boxes instead of letters, for tests of
// everything that draws text: the masks are simple, exact and the same on
// every machine.
//
// A full-width character (two-byte code) is the outline of a box inset from
// its square cell, with a bar inside whose place follows the code, so that
// different characters differ; a half-width one is a filled bar half as
// wide. Vertical writing keeps full-width boxes upright and turns half-width
// bars a quarter clockwise. Tests may also give a character a mask of their
// own.
#pragma once

#include "platform/font/GlyphSource.h"

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace platform {

class FakeGlyphSource : public GlyphSource {
public:
    // The first face is the alias every window selects.
    explicit FakeGlyphSource(std::vector<std::string> faces = DefaultFaces());

    static std::vector<std::string> DefaultFaces();

    std::vector<std::string> FaceNames() override { return m_faces; }
    const GlyphMask* Render(const GlyphRequest& request) override;

    // From now on, code is drawn as mask whatever the height or direction
    // (rows of '#' and '.', all of one width; the top-left is the cell's).
    void SetMask(std::uint16_t code, const std::vector<std::string>& rows, int left = 0, int top = 0);

    // How many masks were made (asking again for one made does not count).
    int GetRenderCount() const { return m_renders; }
    // The last request, face included.
    const std::string& GetLastFace() const { return m_lastFace; }

    // The box mask of the default drawing, also for callers that want to
    // predict it.
    static GlyphMask BoxMask(std::uint16_t code, int height, bool vertical);

private:
    using Key = std::tuple<std::string, std::uint16_t, int, int, bool>;
    std::vector<std::string> m_faces;
    std::map<std::uint16_t, GlyphMask> m_custom;
    std::map<Key, std::unique_ptr<GlyphMask>> m_cache;
    std::string m_lastFace;
    int m_renders = 0;
};

} // namespace platform
