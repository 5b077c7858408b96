// The interpreter's per-frame costs: the reveal of three full message
// windows in one frame, and reading a large script of text and tags.
#include "engine/graphics/CDirectDrawSurface.h"
#include "game/presentation/text/CTextFormatter.h"
#include "game/presentation/text/CTextRenderer.h"
#include "game/runtime/interpreter/CGameMain.h"
#include "game/runtime/script/CVariableTable.h"
#include "platform/font/FakeGlyphSource.h"

#include <benchmark/benchmark.h>

#include <array>
#include <string>

namespace {

// Measures two separate costs of the interpreter. For the reveal, the constructor lays out three
// texts and renders each into its own layer once, so that the timed part only blits those layers
// onto one screen. For the script, a reader callback hands a large text to CGameMain, which is
// then rewound and run to its end in each pass.
struct Windows {
    platform::FakeGlyphSource glyphs;
    CTextRenderer renderer;
    CTextFormatter formatter{&renderer};
    std::array<MessageText, 3> texts{};
    std::array<CDirectDrawSurface, 3> layers;
    CDirectDrawSurface screen;

    Windows()
    {
        renderer.Init(&glyphs);
        formatter.SelectFontByName("ＭＳ ゴシック");
        std::string page;
        for (int i = 0; i < 400; ++i)
            page += "字";
        for (int w = 0; w < 3; ++w) {
            formatter.ClearMessage(texts[w]);
            formatter.AppendText(texts[w], page.c_str(), 400);
            layers[w].Create(800, 600, CDirectDrawSurface::kCapsSystemMemory, 8888);
            formatter.Render(texts[w], &layers[w], 0, 1);
        }
        screen.Create(800, 600, CDirectDrawSurface::kCapsSystemMemory, 8888);
        screen.Fill(30, 30, 60);
    }
    void SetFades(int state)
    {
        for (MessageText& t : texts)
            for (int i = 0; i < t.count; ++i)
                t.chars[i].fade = state;
    }
};

// state 10: every character shown (copied with its own alpha); state 1:
// every character in the middle of its fade (blended).
void BM_RevealThreeFullWindows(benchmark::State& state)
{
    Windows w;
    const int fade = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // The fades are written again before each frame, with the clock stopped, so that every
        // pass starts from the same state.
        state.PauseTiming();
        w.SetFades(fade);
        state.ResumeTiming();
        for (int i = 0; i < 3; ++i)
            w.formatter.RevealBlit(w.texts[i], &w.screen, 0, 0, &w.layers[i], 255);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 3 * 400);
}
BENCHMARK(BM_RevealThreeFullWindows)->Arg(10)->Arg(5)->Unit(benchmark::kMicrosecond);

std::string LargeScript()
{
    const std::string block = "【灯】\r\n改札を抜けると、夜の街はしんと静まりかえっていた。<Mov a,1><Add a,b>"
                              "<If nowhere,a==0,|,b==9><WinFontColor 255,200,100>遠くで犬が吠えた。</WinFontColor>"
                              "<Inc b><Mod b,7><WinClear>\r\n";
    std::string text;
    // Whole blocks are appended until the size reaches 1 MiB (1,048,576 bytes), so the text passes
    // that by less than one block and never ends inside a tag.
    while (text.size() < (1u << 20))
        text += block;
    return text;
}

void BM_ExecLinesOneMegabyte(benchmark::State& state)
{
    const std::string script = LargeScript();
    CVariableTable vars;
    vars.LoadText("type,name,value,min,max\r\nNUM,a,0,0,100\r\nNUM,b,0,0,100\r\n");
    CTextFormatter formatter;
    CGameMain game;
    game.SetVariables(&vars);
    game.SetFormatter(&formatter);
    // The name is ignored: whatever script is asked for, the callback supplies this text. It holds
    // script by reference, so script must outlive the calls.
    game.SetScriptReader([&](const std::string&, std::string& out) {
        out = script;
        return 1;
    });
    game.LoadScript("big.txt");
    for (auto _ : state) {
        // Rewinding instead of loading again keeps the copying of the text out of the measured
        // time.
        game.SetReadPosition(0);
        while (game.GetReadPosition() < game.GetScriptState().TextSize())
            game.ExecLines();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(script.size()));
}
BENCHMARK(BM_ExecLinesOneMegabyte)->Unit(benchmark::kMillisecond);

} // namespace
