#include "platform/font/FakeGlyphSource.h"

#include <algorithm>

namespace platform {

FakeGlyphSource::FakeGlyphSource(std::vector<std::string> faces) : m_faces(std::move(faces)) {}

std::vector<std::string> FakeGlyphSource::DefaultFaces()
{
    // "ＭＳ ゴシック" and a second face, as CP932 bytes.
    return {"\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E", "Fake Mincho"};
}

void FakeGlyphSource::SetMask(std::uint16_t code, const std::vector<std::string>& rows, int left, int top)
{
    GlyphMask mask;
    mask.left = left;
    mask.top = top;
    mask.height = static_cast<int>(rows.size());
    mask.width = rows.empty() ? 0 : static_cast<int>(rows[0].size());
    mask.bits.assign(static_cast<std::size_t>(mask.width) * static_cast<std::size_t>(mask.height), 0);
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width && x < static_cast<int>(rows[static_cast<std::size_t>(y)].size()); ++x)
            mask.bits[static_cast<std::size_t>(y * mask.width + x)] = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '#';
    m_custom[code] = std::move(mask);
    m_cache.clear();
}

GlyphMask FakeGlyphSource::BoxMask(std::uint16_t code, int height, bool vertical)
{
    GlyphMask mask;
    const bool full = code > 0xFF;
    const int inset = height / 8;
    const int stroke = std::max(1, height / 12);
    if (full) {
        // The outline of [inset, height - inset) squared, and a vertical bar
        // at a place taken from the code.
        const int side = height - 2 * inset;
        mask.left = inset;
        mask.top = inset;
        mask.width = side;
        mask.height = side;
        mask.bits.assign(static_cast<std::size_t>(side) * static_cast<std::size_t>(side), 0);
        const int inner = std::max(1, side - 4 * stroke);
        const int bar = 2 * stroke + static_cast<int>(code % static_cast<unsigned>(inner));
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const bool edge = x < stroke || y < stroke || x >= side - stroke || y >= side - stroke;
                const bool inBar = x >= bar && x < bar + stroke && y >= 2 * stroke && y < side - 2 * stroke;
                mask.bits[static_cast<std::size_t>(y * side + x)] = edge || inBar;
            }
        return mask;
    }
    // A bar of height / 4 wide, inset rows from the top and bottom, in the
    // left half of the cell; turned, it lies across the top of the cell.
    const int barWidth = std::max(1, height / 4);
    const int barLength = std::max(1, height - 2 * inset);
    mask.width = vertical ? barLength : barWidth;
    mask.height = vertical ? barWidth : barLength;
    mask.left = vertical ? inset : height / 8;
    mask.top = vertical ? height / 8 : inset;
    mask.bits.assign(static_cast<std::size_t>(mask.width) * static_cast<std::size_t>(mask.height), 1);
    return mask;
}

const GlyphMask* FakeGlyphSource::Render(const GlyphRequest& request)
{
    m_lastFace.assign(request.face);
    if (request.height <= 0 || request.code == 0)
        return nullptr;
    const Key key{std::string(request.face), request.code, request.height, request.weight >= 600, request.vertical};
    if (auto found = m_cache.find(key); found != m_cache.end())
        return found->second.get();
    ++m_renders;
    auto mask = std::make_unique<GlyphMask>();
    if (auto custom = m_custom.find(request.code); custom != m_custom.end())
        *mask = custom->second;
    else
        *mask = BoxMask(request.code, request.height, request.vertical);
    const GlyphMask* result = mask.get();
    m_cache.emplace(key, std::move(mask));
    return result;
}

} // namespace platform
