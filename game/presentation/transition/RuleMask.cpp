#include "game/presentation/transition/RuleMask.h"

#include "engine/graphics/CAlphaPlane.h"

#include <algorithm>
#include <cstring>

namespace rulemask {

std::uint8_t ImageCrossMask(int r, int level, bool mmx)
{
    if (level <= 255)
        return static_cast<std::uint8_t>(mmx ? (r * level) >> 8 : r * level / 255);
    const int l = level - 256;
    return static_cast<std::uint8_t>(mmx ? (255 * l + r * (256 - l)) >> 8 : r - r * l / 255 + l);
}

std::uint8_t BlindEdgeValue(int v, int edgeMode)
{
    if (edgeMode == 0)
        return v >= 255 ? 255 : 0;
    if (v > 255)
        return 255;
    if (v >= 236)
        return static_cast<std::uint8_t>(46 + 11 * (v - 236));
    return 0;
}

void MapBytes(std::uint8_t* mask, const std::uint8_t* rule, std::size_t count, const std::uint8_t* table)
{
    for (std::size_t i = 0; i < count; ++i)
        mask[i] = table[rule[i]];
}

void MapBytesSticky(std::uint8_t* mask, const std::uint8_t* rule, std::size_t count, const std::uint8_t* table)
{
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t v = table[rule[i]];
        mask[i] = v ? v : mask[i];
    }
}

void RuleBytes::Assign(const CAlphaPlane* plane, int width, int height)
{
    Clear();
    if (width <= 0 || height <= 0)
        return;
    m_size = static_cast<std::size_t>(width) * height;
    if (plane && !plane->IsEmpty() && plane->GetWidth() == width && plane->GetHeight() == height) {
        m_data = plane->GetBits();
        return;
    }
    m_copy.assign(m_size, 0);
    if (plane && !plane->IsEmpty()) {
        const int w = std::min(width, plane->GetWidth());
        const int h = std::min(height, plane->GetHeight());
        for (int y = 0; y < h; ++y)
            std::memcpy(&m_copy[static_cast<std::size_t>(y) * width], plane->GetLine(y), static_cast<std::size_t>(w));
    }
    m_data = m_copy.data();
}

void RuleBytes::Clear()
{
    m_copy.clear();
    m_copy.shrink_to_fit();
    m_data = nullptr;
    m_size = 0;
}

}  // namespace rulemask
