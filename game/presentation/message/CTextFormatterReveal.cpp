// Text reveal and page rendering: a complete page is rendered once into
// its window's text surface, then each frame copies the started
// characters' cells to the screen with an alpha that follows their fade.
#include "game/presentation/text/CTextFormatter.h"

#include "engine/graphics/CDirectDrawSurface.h"
#include "game/presentation/text/CTextRenderer.h"
#include "platform/text/ShiftJis.h"

#include <algorithm>
#include <cstring>

namespace {

// The fade value of a finished character; 0 means not started. RevealBlit adds 1 per call, so a
// character started at 1 is full after nine calls.
constexpr int kShown = 10;
constexpr int kBacklogNameSize = 18;

// A fade state read from a save may be anything; past "shown" it would
// push the global alpha over 255.
int Fade(std::int32_t state) { return std::clamp<std::int32_t>(state, 0, kShown); }

// (s x alpha) / 255 x 255 / 10, each division truncating.
int ScaledAlpha(int s, int alpha) { return s * alpha / 255 * 255 / 10; }

// The cell (x, y, w, h) of the text surface drawn at its place plus
// (dx, dy): copied with its own alpha at 255, else blended.
void DrawCell(CDirectDrawSurface* destination, CDirectDrawSurface* source, int x, int y, int w, int h, int dx, int dy,
              int alpha)
{
    if (alpha <= 0 || w <= 0 || h <= 0)
        return;
    destination->BitBltAlpha(x + dx, y + dy, w, h, source, x, y, std::min(alpha, 255));
}

} // namespace

int CTextFormatter::ClearSurface(CDirectDrawSurface* surface)
{
    if (!surface || surface->GetWidth() <= 0)
        return 1;
    // Colour and alpha are both zeroed, so parts of the page without a glyph stay invisible when
    // cells are blended by their alpha.
    surface->Fill(0, 0, 0);
    surface->GetAlphaPlane().Fill(0);
    return 1;
}

int CTextFormatter::SetCharFade(MessageText& text, int i, int state) const
{
    if (i < 0 || i >= text.count || i >= MessageText::kMaxChars)
        return 0;
    text.chars[i].fade = state;
    // A ruby belongs to the character its first field names and starts together with it.
    for (int r = 0; r < text.rubyCount && r < MessageText::kMaxRubies; ++r)
        if (text.rubies[r].first == i)
            text.rubies[r].fade = state;
    return 1;
}

int CTextFormatter::ShowAllChars(MessageText& text) const
{
    const int count = std::clamp<std::int32_t>(text.count, 0, MessageText::kMaxChars);
    for (int i = 0; i < count; ++i)
        text.chars[i].fade = kShown;
    for (int r = 0; r < text.rubyCount && r < MessageText::kMaxRubies; ++r)
        text.rubies[r].fade = kShown;
    // Tells whether characters were still waiting to start. Ones merely in mid-fade do not count
    // here; IsAllShown looks at those.
    const int changed = text.nextReveal != text.count;
    text.nextReveal = text.count;
    return changed;
}

int CTextFormatter::IsAllShown(const MessageText& text) const
{
    // An empty page counts as shown, and rubies are not consulted.
    const int count = std::clamp<std::int32_t>(text.count, 0, MessageText::kMaxChars);
    for (int i = 0; i < count; ++i)
        if (text.chars[i].fade < kShown)
            return 0;
    return 1;
}

void CTextFormatter::DrawRecord(const MessageText& text, int i, CDirectDrawSurface* surface, TextPoint at,
                                int alternate) const
{
    const MessageChar& c = text.chars[i];
    const int r = alternate ? m_style.altR : c.r;
    const int g = alternate ? m_style.altG : c.g;
    const int b = alternate ? m_style.altB : c.b;
    if (c.kind == kCharIcon) {
        if (c.icon < 0 || c.icon >= m_iconCount || !m_pictureLoader || c.size <= 0)
            return;
        char file[260];
        GetIconFile(c.icon, file, sizeof file);
        CDirectDrawSurface icon;
        if (!m_pictureLoader(file, icon) || icon.GetWidth() <= 0)
            return;
        // 1024 stands for full size, so an icon 48 pixels wide in a 24-pixel cell is drawn at 512.
        // Height follows the same factor.
        surface->ZoomAlphaBltAccum(at.x, at.y, &icon, c.size * 1024 / icon.GetWidth());
        return;
    }
    if (!m_renderer)
        return;
    m_renderer->SetPos(at.x, at.y);
    m_renderer->SetColor(r, g, b);
    // Half-width characters keep their full height: size 24 gives a 12x24 glyph.
    m_renderer->SetSize(c.kind == kCharHalf ? c.size / 2 : c.size, c.size);
    char bytes[5] = {};
    std::memcpy(bytes, c.bytes, sizeof c.bytes);
    // Breaks and dropped ends occupy a record but have no glyph.
    if (c.kind != kCharBreak && c.kind != kCharDroppedEnd && bytes[0] != '\0')
        m_renderer->DrawString(surface, bytes);
}

int CTextFormatter::RenderMessage(const MessageText& text, CDirectDrawSurface* surface, int x, int y, int alternate,
                                  int clear) const
{
    if (!surface || surface->GetWidth() <= 0)
        return 0;
    if (clear)
        ClearSurface(surface);
    // Weight, mode and face hold for the whole page; DrawRecord sets position, colour and size for
    // each text character.
    if (m_renderer) {
        m_renderer->SetWeight(10);
        m_renderer->SetMode(m_style.glyphMode);
        m_renderer->SetFace(m_style.face);
    }
    const int count = std::clamp<std::int32_t>(text.count, 0, MessageText::kMaxChars);
    for (int i = 0; i < count; ++i) {
        if (text.chars[i].kind == kCharBreak)
            continue;
        TextPoint at = CharPos(text, i);
        at.x += x;
        at.y += y;
        DrawRecord(text, i, surface, at, alternate);
        if (!m_renderer)
            continue;
        for (int rr = 0; rr < text.rubyCount && rr < MessageText::kMaxRubies; ++rr) {
            const MessageRuby& ruby = text.rubies[rr];
            if (ruby.first != i)
                continue;
            // Has to follow DrawRecord, which sets the base size. The ruby keeps the colour set
            // for its text character, and the next text record sets its own size again.
            m_renderer->SetSize(m_style.rubySize, m_style.rubySize);
            const std::string_view rt(ruby.text, strnlen(ruby.text, sizeof ruby.text));
            // k is a byte offset, not a character number, and RubyCharPos expects it that way.
            for (std::size_t k = 0; k < rt.size(); k += sjis::CharLen(rt, k)) {
                char one[3] = {};
                std::memcpy(one, rt.data() + k, sjis::CharLen(rt, k));
                const TextPoint q = RubyCharPos(text, rr, static_cast<int>(k));
                m_renderer->SetPos(q.x + x, q.y + y);
                m_renderer->DrawString(surface, one);
            }
        }
    }
    return 1;
}

// No offset, because RevealBlit looks for each cell exactly where CharPos puts it; a page meant
// for revealing must be rendered like this.
int CTextFormatter::Render(const MessageText& text, CDirectDrawSurface* surface, int alternate, int clear) const
{
    return RenderMessage(text, surface, 0, 0, alternate, clear);
}

int CTextFormatter::RenderWithName(const MessageText& text, CDirectDrawSurface* surface, int x, int y, int alternate,
                                   int clear) const
{
    if (!surface || surface->GetWidth() <= 0)
        return 0;
    if (clear)
        ClearSurface(surface);
    int top = y;
    if (text.speaker[0] != '\0') {
        // One byte longer than the field, so a speaker name that fills it is still terminated.
        char name[sizeof text.speaker + 1] = {};
        std::memcpy(name, text.speaker, sizeof text.speaker);
        DrawTextColor(name, surface, x, y, kBacklogNameSize, 255, 255, 255);
        // The text starts one name line lower, and only when there is a speaker.
        top += kBacklogNameSize;
    }
    if (m_renderer) {
        m_renderer->SetWeight(10);
        m_renderer->SetMode(m_style.glyphMode);
        m_renderer->SetFace(m_style.face);
    }
    const int count = std::clamp<std::int32_t>(text.count, 0, MessageText::kMaxChars);
    for (int i = 0; i < count; ++i) {
        if (text.chars[i].kind == kCharBreak)
            continue;
        TextPoint at = CharPos(text, i);
        // Taking the window's origin off places the page relative to x and top instead. Rubies are
        // not drawn in this layout.
        at.x += x - m_style.originX;
        at.y += top - m_style.originY;
        DrawRecord(text, i, surface, at, alternate);
    }
    return 1;
}

int CTextFormatter::RevealBlit(MessageText& text, CDirectDrawSurface* destination, int dx, int dy,
                               CDirectDrawSurface* textSurface, int alpha) const
{
    if (!destination || !textSurface)
        return 1;
    alpha = std::clamp(alpha, 0, 255);
    const int count = std::clamp<std::int32_t>(text.count, 0, MessageText::kMaxChars);
    // Square cells that follow each other on a line at one alpha are drawn
    // as one rectangle: the same pixels, far fewer calls. Half-width cells
    // overlap their successor and are drawn one by one.
    struct Run {
        int x = 0, y = 0, w = 0, h = 0, alpha = 0;
    } run;
    // A width of 0 marks that no run is pending, so flushing also empties the run.
    auto flush = [&] {
        DrawCell(destination, textSurface, run.x, run.y, run.w, run.h, dx, dy, run.alpha);
        run.w = 0;
    };
    for (int i = 0; i < count; ++i) {
        MessageChar& c = text.chars[i];
        const int s = Fade(c.fade);
        if (s == 0)
            continue;
        TextPoint p = CharPos(text, i);
        const int z = c.size;
        int a;
        if (s >= kShown) {
            // The divisions truncate in steps: a full character at alpha 128 gives 1280 / 255 = 5,
            // then 5 * 255 / 10 = 127.
            a = alpha == 255 ? 255 : ScaledAlpha(s, alpha);
        } else {
            // Drawing is what advances the fade, so each call is one step of the reveal. At alpha
            // 255, state 1 becomes 2 and is drawn at 51; state 9 reaches 255.
            c.fade = s + 1;
            a = alpha == 255 ? (s + 1) * 255 / 10 : ScaledAlpha(s + 1, alpha);
            p.x = std::max(0, p.x);
            p.y = std::max(0, p.y);
        }
        const bool square = c.kind == kCharFull || c.kind == kCharIcon;
        // Joins only a cell that touches the run's right edge with the same top, height and alpha:
        // three 24-pixel cells at 0, 24 and 48 become one 72x24 copy.
        if (run.w > 0 && square && run.y == p.y && run.h == z && run.alpha == a && run.x + run.w == p.x) {
            run.w += z;
            continue;
        }
        // The pending run must be drawn before the next line overwrites it.
        if (run.w > 0)
            flush();
        run = Run{p.x, p.y, z, z, a};
        if (!square)
            flush();
    }
    // The last run has no successor to push it out.
    if (run.w > 0)
        flush();
    for (int r = 0; r < text.rubyCount && r < MessageText::kMaxRubies; ++r) {
        const MessageRuby& ruby = text.rubies[r];
        if (ruby.fade <= 0 || ruby.first < 0 || ruby.first >= count)
            continue;
        // The ruby's own fade only says that it has started; its strength follows the base
        // character, already advanced by the loop above.
        const int fs = Fade(text.chars[ruby.first].fade);
        // State 5 gives 127, and a page alpha of 128 lowers that to 63.
        int a = fs * 255 / 10;
        if (alpha != 255)
            a = a * alpha / 255;
        const std::string_view rt(ruby.text, strnlen(ruby.text, sizeof ruby.text));
        for (std::size_t k = 0; k < rt.size(); k += sjis::CharLen(rt, k)) {
            const int bytes = static_cast<int>(sjis::CharLen(rt, k));
            const TextPoint q = RubyCharPos(text, r, static_cast<int>(k));
            // Half the ruby size per byte: at size 10 a two-byte character is 10 wide and a single
            // byte 5.
            DrawCell(destination, textSurface, q.x, q.y, m_style.rubySize / 2 * bytes, m_style.rubySize, dx, dy,
                     alpha == 255 && fs >= kShown ? 255 : a);
        }
    }
    return 1;
}

int CTextFormatter::DrawTextColor(const char* string, CDirectDrawSurface* surface, int x, int y, int size, int r,
                                  int g, int b) const
{
    if (!surface || surface->GetWidth() <= 0)
        return 0;
    if (!m_renderer || !string)
        return 1;
    m_renderer->SetMode(m_style.glyphMode);
    m_renderer->SetFace(m_style.face);
    m_renderer->SetColor(r, g, b);
    m_renderer->SetSize(size, size);
    const std::string_view s(string);
    int ox = 0;
    int oy = 0;
    for (std::size_t i = 0; i < s.size();) {
        if (s[i] == '\r') {
            // The byte after '\r' is skipped with it as the rest of the line end; the minimum
            // keeps i within the string when '\r' comes last.
            i += std::min<std::size_t>(2, s.size() - i);
            oy += size;
            ox = 0;
            continue;
        }
        const std::size_t len = sjis::CharLen(s, i);
        char one[3] = {};
        std::memcpy(one, s.data() + i, len);
        // Vertical text swaps the axes: x runs down the column and lines go leftwards from the
        // right edge. On an 800-wide surface with y 10 and size 20, the columns start at 770, then
        // 750.
        if (m_style.vertical == 1)
            m_renderer->SetPos(surface->GetWidth() - oy - y - size, x + ox);
        else
            m_renderer->SetPos(x + ox, y + oy);
        m_renderer->DrawString(surface, one);
        // Two-byte characters advance by a full cell, single bytes by half.
        ox += len == 2 ? size : size / 2;
        i += len;
    }
    return 1;
}

int CTextFormatter::DrawPlainText(const char* string, CDirectDrawSurface* surface, int x, int y) const
{
    return DrawTextColor(string, surface, x, y, m_style.charSize, m_style.r, m_style.g, m_style.b);
}
