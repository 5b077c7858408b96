#include "game/presentation/text/CTextRenderer.h"

#include "engine/util/CLogFile.h"
#include "platform/text/ShiftJis.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>

namespace textkernel {
struct GlyphPlan {};
}

namespace {

// "ＭＳ ゴシック"
constexpr const char* kDefaultFace = "ＭＳ ゴシック";

FontEntry MakeEntry(std::string_view name)
{
    FontEntry entry;
    entry.weight = 400;
    entry.charSet = CTextRenderer::kCharSet;
    const std::string_view cut = sjis::CutAtBoundary(name, sizeof entry.faceName - 1);
    std::memcpy(entry.faceName, cut.data(), cut.size());
    return entry;
}

} // namespace

std::size_t CTextRenderer::PlanKeyHash::operator()(const PlanKey& k) const noexcept
{
    std::size_t h = std::hash<std::string>()(k.face);
    for (std::int64_t v : {std::int64_t(k.code), std::int64_t(k.width), std::int64_t(k.height), std::int64_t(k.weight),
                           std::int64_t(k.vertical), std::int64_t(k.style)})
        h = h * 1000003u ^ std::hash<std::int64_t>()(v);
    return h;
}

CTextRenderer::CTextRenderer() = default;
CTextRenderer::~CTextRenderer() = default;

int CTextRenderer::Init(platform::GlyphSource* source)
{
    m_source = source;
    m_horizontal.clear();
    m_vertical.clear();
    m_plans.clear();
    if (m_source)
        AddFaces();
    else
        EngineLog().Write("CTextRenderer::Init: no glyph source, text is not drawn");
    const std::size_t pixels = static_cast<std::size_t>(kBufferWidth) * kBufferHeight;
    m_glyphBits.assign(pixels, 0);
    m_markBits.assign(pixels, 0);
    m_workClass.assign(pixels, 0);
    SetFace(kDefaultFace);
    m_width = 20;
    m_height = 20;
    m_weight = 400;
    m_escapement = 0;
    m_r = m_g = m_b = 255;
    m_x = m_y = 0;
    m_mode = kModePlain;
    return m_source ? 1 : 0;
}

void CTextRenderer::AddFaces()
{
    // Each horizontal face gets its vertical twin at the same index.
    for (const std::string& name : m_source->FaceNames()) {
        if (name.empty() || name[0] == '@')
            continue;
        m_horizontal.push_back(MakeEntry(name));
        m_vertical.push_back(MakeEntry("@" + name));
    }
}

void CTextRenderer::SetColor(int r, int g, int b)
{
    m_r = static_cast<std::uint8_t>(std::clamp(r, 0, 255));
    m_g = static_cast<std::uint8_t>(std::clamp(g, 0, 255));
    m_b = static_cast<std::uint8_t>(std::clamp(b, 0, 255));
}

void CTextRenderer::SetSize(int width, int height)
{
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
}

void CTextRenderer::SetWeight(int level) { m_weight = std::clamp(level, 0, 10) * 100; }

bool CTextRenderer::SetMode(int mode)
{
    if (mode < 0 || mode > 5)
        return false;
    m_mode = mode;
    return true;
}

void CTextRenderer::SetFace(const char* name)
{
    std::memset(m_face, 0, sizeof m_face);
    if (!name)
        return;
    const std::string_view cut = sjis::CutAtBoundary(std::string_view(name, strnlen(name, 260)), sizeof m_face - 1);
    std::memcpy(m_face, cut.data(), cut.size());
}

int CTextRenderer::GetFontCount(bool vertical) const
{
    return static_cast<int>(vertical ? m_vertical.size() : m_horizontal.size());
}

const FontEntry* CTextRenderer::GetFont(int index, bool vertical) const
{
    const auto& list = vertical ? m_vertical : m_horizontal;
    if (index < 0 || index >= static_cast<int>(list.size()))
        return nullptr;
    return &list[static_cast<std::size_t>(index)];
}

bool CTextRenderer::DrawString(CDirectDrawSurface*, const char*) { return false; }
