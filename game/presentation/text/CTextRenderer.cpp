/*
 * Turns Shift-JIS strings into pixels on a surface, using drawing state that the setters store
 * beforehand. Init must run first: it chooses the glyph source, lists the faces and allocates the
 * work buffers, without which DrawString refuses to draw. DrawString checks the position and
 * style, locks the surface and takes a plan for each character from PlanFor, which builds it
 * through the shared work buffers or finds it in the cache. Colour and position are applied only
 * when a plan is composed onto the surface, so changing them does not cost a rebuild.
 */
#include "game/presentation/text/CTextRenderer.h"

#include "engine/graphics/CDirectDrawSurface.h"
#include "engine/util/CLogFile.h"
#include "game/presentation/text/GlyphKernels.h"
#include "platform/font/FreeTypeGlyphSource.h"
#include "platform/text/ShiftJis.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <string_view>

namespace {

// "ＭＳ ゴシック"
constexpr const char* kDefaultFace = "ＭＳ ゴシック";

FontEntry MakeEntry(std::string_view name)
{
    FontEntry entry;
    entry.weight = 400;
    entry.charSet = CTextRenderer::kCharSet;
    // One byte is held back so that the zeroed field keeps its terminator. A vertical name is a
    // byte longer for its '@' and may therefore be cut earlier than its twin.
    const std::string_view cut = sjis::CutAtBoundary(name, sizeof entry.faceName - 1);
    std::memcpy(entry.faceName, cut.data(), cut.size());
    return entry;
}

} // namespace

std::size_t CTextRenderer::PlanKeyHash::operator()(const PlanKey& k) const noexcept
{
    // Equality is defaulted and picks up a new key field by itself, but this list does not. A
    // field left out here costs only more collisions, not wrong matches.
    std::size_t h = std::hash<std::string>()(k.face);
    for (std::int64_t v : {std::int64_t(k.code), std::int64_t(k.width), std::int64_t(k.height), std::int64_t(k.weight),
                           std::int64_t(k.vertical), std::int64_t(k.style)})
        h = h * 1000003u ^ std::hash<std::int64_t>()(v);
    return h;
}

CTextRenderer::CTextRenderer() = default;
// Defined here and not in the header, where GlyphPlan is only declared: destroying the cached
// unique_ptrs needs the complete type.
CTextRenderer::~CTextRenderer() = default;

void CTextRenderer::ClearCache() { m_plans.clear(); }

int CTextRenderer::Init(platform::GlyphSource* source)
{
    m_ownSource.reset();
    if (!source) {
        m_ownSource = platform::FreeTypeGlyphSource::Create();
        source = m_ownSource.get();
    }
    // A source passed in is only borrowed, while one made here is held by m_ownSource. The lists
    // and plans came from the previous source, so a repeated Init empties them.
    m_source = source;
    m_horizontal.clear();
    m_vertical.clear();
    m_plans.clear();
    if (m_source)
        AddFaces();
    else
        EngineLog().Write("CTextRenderer::Init: no glyph source, text is not drawn");
    const std::size_t pixels = static_cast<std::size_t>(kBufferWidth) * kBufferHeight;
    try {
        m_glyphBits.assign(pixels, 0);
        m_markBits.assign(pixels, 0);
        m_workClass.assign(pixels, 0);
    } catch (const std::bad_alloc&) {
        // Without the work buffers nothing is drawn, but the game goes on.
        EngineLog().Write("CTextRenderer::Init: no memory for the work buffers, text is not drawn");
        // All three are emptied together because DrawString tests only m_glyphBits to learn
        // whether the buffers exist.
        m_glyphBits.clear();
        m_markBits.clear();
        m_workClass.clear();
    }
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
        // Names that already begin with '@' are skipped, since the twins are made here; taking
        // them would break the matching indices.
        if (name.empty() || name[0] == '@')
            continue;
        m_horizontal.push_back(MakeEntry(name));
        m_vertical.push_back(MakeEntry("@" + name));
    }
}

void CTextRenderer::SetColor(int r, int g, int b)
{
    // Clamped before the cast, so 300 becomes 255 and does not wrap to 44.
    m_r = static_cast<std::uint8_t>(std::clamp(r, 0, 255));
    m_g = static_cast<std::uint8_t>(std::clamp(g, 0, 255));
    m_b = static_cast<std::uint8_t>(std::clamp(b, 0, 255));
}

void CTextRenderer::SetSize(int width, int height)
{
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
}

// Level 4 gives 400, the weight Init sets.
void CTextRenderer::SetWeight(int level) { m_weight = std::clamp(level, 0, 10) * 100; }

// An unknown mode leaves the current one in place. The two modes without a style are accepted, and
// DrawString then returns true with nothing drawn.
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
    // The face name is part of the plan key, so a change of face needs no clearing of the cache.
    const std::string_view cut = sjis::CutAtBoundary(std::string_view(name, strnlen(name, 260)), sizeof m_face - 1);
    std::memcpy(m_face, cut.data(), cut.size());
}

int CTextRenderer::GetFontCount(bool vertical) const
{
    return static_cast<int>(vertical ? m_vertical.size() : m_horizontal.size());
}

// The pointer leads into the list itself and holds until Init fills the lists again.
const FontEntry* CTextRenderer::GetFont(int index, bool vertical) const
{
    const auto& list = vertical ? m_vertical : m_horizontal;
    if (index < 0 || index >= static_cast<int>(list.size()))
        return nullptr;
    return &list[static_cast<std::size_t>(index)];
}

const textkernel::GlyphPlan* CTextRenderer::PlanFor(std::uint16_t code, int style)
{
    // The escapement is kept in tenths of a degree, so this is SetEscapement(270). Other angles
    // count as horizontal.
    const bool vertical = m_escapement == 2700;
    PlanKey key{m_face, code, m_width, m_height, m_weight, vertical, style};
    if (auto found = m_plans.find(key); found != m_plans.end())
        return found->second.get();
    auto plan = std::make_unique<textkernel::GlyphPlan>();
    plan->style = style;
    platform::GlyphRequest request;
    request.face = m_face;
    request.code = code;
    // Double-size styles sample a glyph drawn twice as high: a cell height of 24 asks for 48.
    request.height = textkernel::IsDoubleSize(style) ? 2 * m_height : m_height;
    request.weight = m_weight;
    request.vertical = vertical;
    // Without a mask the plan stays without pixels but is cached all the same, so the source is
    // not asked again for that character.
    if (const platform::GlyphMask* mask = m_source->Render(request)) {
        textkernel::MaskView view{mask->bits.data(), mask->left, mask->top, mask->width, mask->height};
        const textkernel::WorkBuffers buffers{m_glyphBits.data(), m_markBits.data(), m_workClass.data(), kBufferWidth,
                                              kBufferHeight};
        textkernel::BuildGlyphPlan(style, view, m_width, m_height, buffers, plan.get());
    }
    // Taken before the move, which leaves plan null. The map owns the plan through a pointer, so
    // the address survives later insertions, until the cache is cleared.
    const textkernel::GlyphPlan* result = plan.get();
    m_plans.emplace(std::move(key), std::move(plan));
    return result;
}

bool CTextRenderer::DrawString(CDirectDrawSurface* surface, const char* text)
{
    if (!surface || !m_source || m_glyphBits.empty())
        return false;
    const int width = surface->GetWidth();
    const int height = surface->GetHeight();
    // Only the first cell is tested; one that ends exactly at the right or
    // bottom edge does not fit either.
    if (m_x < 0 || m_y < 0 || m_x >= width || m_y >= height || m_x + m_width >= width || m_y + m_height >= height)
        return false;
    // Cells lower than 13 are drawn plain whatever the mode. The change is local, so the chosen
    // mode returns with a larger size.
    int style = m_height < 13 ? kModePlain : m_mode;
    if (style != kModePlain && style != kModeSmooth && style != kModeEdge && style != kModeSmoothEdge)
        return true;
    const int format = surface->GetPixelFormat();
    // This style has its own smoothing sums. As style is part of the plan key, its plans do not
    // mix with those of kModeSmooth.
    if (style == kModeSmooth && format == platform::kPixelFormatDib)
        style = textkernel::kSmoothDib;
    // The cleared area includes margins: a double-size style needs 4w + 16 by 2h + 16, so cells up
    // to 156 by 232 fit in 640 by 480.
    if (!textkernel::CellFits(style, m_width, m_height, kBufferWidth, kBufferHeight)) {
        EngineLog().Printf("CTextRenderer::DrawString: a %dx%d character does not fit the work buffers", m_width,
                           m_height);
        return false;
    }
    if (!text || !platform::IsPixelFormat(format))
        return true;
    // From here to Unlock there must be no early return, or the surface would stay locked.
    std::uint8_t* bits = surface->Lock();
    if (!bits)
        return true;
    const int pitch = surface->GetPitch();
    CAlphaPlane& plane = surface->GetAlphaPlane();
    std::uint8_t* alpha = plane.GetBits();
    const int alphaWidth = plane.GetWidth();
    const int alphaHeight = plane.GetHeight();

    int x = m_x;
    // Two bytes for each of the 1024 characters is the most the loop can use, so the scan for the
    // terminator stops there.
    const std::string_view all(text, strnlen(text, 2 * kMaxChars));
    std::size_t pos = 0;
    for (int n = 0; n < kMaxChars && pos < all.size(); ++n) {
        const std::size_t length = sjis::CharLen(all, pos);
        const auto lead = static_cast<unsigned char>(all[pos]);
        const bool full = length == 2;
        // The lead byte goes in the high half: 0x82 followed by 0xA0 gives 0x82A0. A single byte
        // is its own code.
        const std::uint16_t code =
            full ? static_cast<std::uint16_t>(lead << 8 | static_cast<unsigned char>(all[pos + 1])) : lead;
        const textkernel::GlyphPlan* plan = PlanFor(code, style);
        // The visitor turns the run-time format into a type, so the composer is compiled
        // separately for each pixel format; t carries only that type.
        platform::VisitPixelFormat(format, [&](auto t) {
            textkernel::ComposeGlyphPlan<decltype(t)>(*plan, bits, pitch, width, height, alpha, alphaWidth,
                                                      alphaHeight, x, m_y, m_width, m_height, m_r, m_g, m_b);
        });
        // Half-width characters advance by half a cell, rounded down: 10 at width 20, 7 at width
        // 15. Only x moves; nothing wraps to a new line here.
        x += full ? m_width : m_width / 2;
        pos += length;
    }
    surface->Unlock();
    return true;
}
