// One page of message text (400 characters of kana, kanji and ASCII) at 24
// pixels in the smooth-edge style, weight 1000 as pages are rendered, into
// an 800 x 600 surface of the display format, one character per call as the
// page renderer draws them:
//   Page/Warm  every glyph already planned (the second and later pages);
//   Page/Cold  masks and plans dropped first, so each distinct glyph is
//              rasterised at double size and planned once.
// Anchors in the same run:
//   SdlTtf/Blended   SDL2_ttf drawing the same text, line by line, blended,
//                    onto a page surface;
//   FreeType/Doubled FreeType loading, emboldening and rendering (mono) the
//                    page's distinct glyphs at 48 pixels: the rasterising
//                    any cold page has to do;
//   FreeType/DoubledPage the same for all 400 characters of the page, as a
//                    renderer without a glyph cache would.
#include "engine/graphics/CDirectDrawSurface.h"
#include "game/presentation/text/CTextRenderer.h"
#include "platform/font/FontLocator.h"
#include "platform/font/FreeTypeGlyphSource.h"
#include "platform/text/ShiftJis.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 24;
constexpr int kPerLine = 24;

const char8_t kSample[] =
    u8"霧の森に迷い込んだ少女は、古い地図を広げて「ここはどこ？」と呟いた。The forest was quiet; "
    u8"遠くで鐘が鳴り、風が木々の間を抜けていく。2026年12月19日、午後三時。彼女は歩き出した。";

// The page: the sample repeated to 400 characters, as CP932 characters and
// as UTF-8 lines of kPerLine full-width units.
struct Page {
    std::vector<std::string> chars;      // CP932, one character each
    std::vector<std::string> utf8Lines;  // for the anchors
    std::set<std::string> distinct;      // CP932 characters

    Page()
    {
        const auto cp932 = sjis::FromUtf8(reinterpret_cast<const char*>(kSample));
        std::string_view s = *cp932;
        std::size_t pos = 0;
        while (chars.size() < 400) {
            if (pos >= s.size())
                pos = 0;
            const std::size_t n = sjis::CharLen(s, pos);
            chars.emplace_back(s.substr(pos, n));
            pos += n;
        }
        std::string line;
        int units = 0;
        for (const std::string& c : chars) {
            distinct.insert(c);
            line += c;
            units += c.size() == 2 ? 2 : 1;
            if (units >= 2 * kPerLine) {
                utf8Lines.push_back(sjis::ToUtf8Lossy(line));
                line.clear();
                units = 0;
            }
        }
        if (!line.empty())
            utf8Lines.push_back(sjis::ToUtf8Lossy(line));
    }
};

const Page& ThePage()
{
    static const Page page;
    return page;
}

class Renderer {
public:
    Renderer()
    {
        m_source = platform::FreeTypeGlyphSource::Create();
        m_renderer.Init(m_source.get());
        m_renderer.SetWeight(10);
        m_renderer.SetSize(kSize, kSize);
        m_renderer.SetMode(4);
        m_renderer.SetColor(255, 255, 255);
        m_surface.Create(800, 600, CDirectDrawSurface::kCapsSystemMemory, 8888);
    }
    bool Ok() const { return m_source != nullptr; }

    void ClearLayer()
    {
        m_surface.Fill(0, 0, 0);
        m_surface.GetAlphaPlane().Fill(0);
    }
    void Forget()
    {
        m_source->ClearMasks();
        m_renderer.ClearCache();
    }
    void DrawPage()
    {
        int x = 0;
        int line = 0;
        for (const std::string& c : ThePage().chars) {
            const int advance = c.size() == 2 ? kSize : kSize / 2;
            if (x + advance > kPerLine * kSize) {
                x = 0;
                ++line;
            }
            m_renderer.SetPos(68 + x, 36 + line * (kSize + 8));
            m_renderer.DrawString(&m_surface, c.c_str());
            x += advance;
        }
    }

private:
    std::unique_ptr<platform::FreeTypeGlyphSource> m_source;
    CTextRenderer m_renderer;
    CDirectDrawSurface m_surface;
};

void Page_Warm(benchmark::State& state)
{
    Renderer r;
    if (!r.Ok()) {
        state.SkipWithError("no Japanese font");
        return;
    }
    r.DrawPage();
    for (auto _ : state) {
        state.PauseTiming();
        r.ClearLayer();
        state.ResumeTiming();
        r.DrawPage();
    }
    state.SetItemsProcessed(state.iterations() * 400);
}
BENCHMARK(Page_Warm)->Unit(benchmark::kMicrosecond);

void Page_Cold(benchmark::State& state)
{
    Renderer r;
    if (!r.Ok()) {
        state.SkipWithError("no Japanese font");
        return;
    }
    r.DrawPage();
    for (auto _ : state) {
        state.PauseTiming();
        r.ClearLayer();
        r.Forget();
        state.ResumeTiming();
        r.DrawPage();
    }
    state.counters["distinct"] = static_cast<double>(ThePage().distinct.size());
}
BENCHMARK(Page_Cold)->Unit(benchmark::kMicrosecond);

void SdlTtf_Blended(benchmark::State& state)
{
    const std::string file = platform::FindJapaneseFontFile();
    if (file.empty() || TTF_Init() != 0) {
        state.SkipWithError("no font or SDL_ttf");
        return;
    }
    TTF_Font* font = TTF_OpenFont(file.c_str(), kSize);
    SDL_Surface* page = SDL_CreateRGBSurfaceWithFormat(0, 800, 600, 32, SDL_PIXELFORMAT_ARGB8888);
    const SDL_Color white{255, 255, 255, 255};
    for (auto _ : state) {
        int y = 36;
        for (const std::string& line : ThePage().utf8Lines) {
            SDL_Surface* text = TTF_RenderUTF8_Blended(font, line.c_str(), white);
            SDL_Rect at{68, y, 0, 0};
            SDL_BlitSurface(text, nullptr, page, &at);
            SDL_FreeSurface(text);
            y += kSize + 8;
        }
        benchmark::DoNotOptimize(page->pixels);
    }
    SDL_FreeSurface(page);
    TTF_CloseFont(font);
    TTF_Quit();
}
BENCHMARK(SdlTtf_Blended)->Unit(benchmark::kMicrosecond);

void FreeTypeDoubled(benchmark::State& state, bool wholePage)
{
    const std::string file = platform::FindJapaneseFontFile();
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (file.empty() || FT_Init_FreeType(&library) != 0 || FT_New_Face(library, file.c_str(), 0, &face) != 0) {
        state.SkipWithError("no font");
        return;
    }
    FT_Set_Pixel_Sizes(face, 0, 2 * kSize);
    std::vector<FT_UInt> glyphs;
    std::vector<std::string> wanted(ThePage().distinct.begin(), ThePage().distinct.end());
    if (wholePage)
        wanted = ThePage().chars;
    for (const std::string& c : wanted) {
        const std::string utf8 = sjis::ToUtf8Lossy(c);
        // One character: decode its UTF-8 by hand.
        const auto* u = reinterpret_cast<const unsigned char*>(utf8.data());
        char32_t v = u[0] < 0x80 ? u[0] : u[0] < 0xE0 ? (u[0] & 0x1F) << 6 | (u[1] & 0x3F)
                                                      : (u[0] & 0x0F) << 12 | (u[1] & 0x3F) << 6 | (u[2] & 0x3F);
        glyphs.push_back(FT_Get_Char_Index(face, v));
    }
    for (auto _ : state) {
        for (FT_UInt g : glyphs) {
            FT_Load_Glyph(face, g, FT_LOAD_TARGET_MONO);
            FT_Outline_EmboldenXY(&face->glyph->outline, 2 * kSize * 64 / 24, kSize * 64 / 24);
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO);
            benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
        }
    }
    state.counters["glyphs"] = static_cast<double>(glyphs.size());
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
void FreeType_Doubled(benchmark::State& state) { FreeTypeDoubled(state, false); }
void FreeType_DoubledPage(benchmark::State& state) { FreeTypeDoubled(state, true); }
BENCHMARK(FreeType_Doubled)->Unit(benchmark::kMicrosecond);
BENCHMARK(FreeType_DoubledPage)->Unit(benchmark::kMicrosecond);

} // namespace
