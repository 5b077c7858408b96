// One frame of the play screen's picture layer as the interpreter draws it:
// a background and three characters with alpha planes composed into the
// back surface (a character moving, so nothing comes from the composed
// frame), their animations, and a full-screen zoom view with tone and
// nega-posi drawn over it.
#include "engine/graphics/CDirectDrawSurface.h"
#include "game/presentation/image/CAnimeManager.h"
#include "game/presentation/image/CImageObjectManager.h"
#include "game/presentation/transition/CTransitionSet.h"
#include "game/runtime/files/ArchiveConfig.h"
#include "game/runtime/files/CFileAccess.h"
#include "game/runtime/interpreter/CGameMain.h"
#include "tools/archive/ArcWriter.h"
#include "tools/picture/BmpWriter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Paints a gradient figure with its own alpha plane. The colour casts wrap modulo 256, so with
// shade 40 the first channel climbs from 40 by 3 a column and starts again at 0 when x is 72.
tools::Picture Figure(int w, int h, std::uint8_t shade)
{
    tools::Picture p(w, h);
    p.alpha.resize(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            p.SetPixel(x, y, static_cast<std::uint8_t>(x * 3 + shade), static_cast<std::uint8_t>(y + shade), shade);
            // Opaque inside, a soft edge, clear at the corners.
            const int dx = std::abs(2 * x - w) * 255 / w, dy = std::abs(2 * y - h) * 255 / h;
            // The larger of the two offsets from the centre, each scaled to about 0..255, so lines
            // of equal alpha are rectangles and not ellipses.
            const int d = std::max(dx, dy);
            // Up to 199 is opaque, then alpha falls by 6 a step: 200 gives 255, 220 gives 135, 240
            // gives 15, and above that it is 0.
            p.alpha[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint8_t>(d < 200 ? 255 : d > 240 ? 0 : 255 - (d - 200) * 6);
        }
    return p;
}

// Owns all that one frame needs. The declaration order matters: anime and images take references
// to files, and images to anime as well, so each must be constructed after what it refers to.
struct Scene {
    std::string dir;
    CFileAccess files;
    CAnimeManager anime{files};
    CImageObjectManager images{files, anime};
    CTransitionSet transitions;
    CGameMain game;
    CDirectDrawSurface screen;

    explicit Scene(int code)
    {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/moriha2-bench-image-XXXXXX";
        dir = mkdtemp(pattern) ? pattern : "/tmp";
        tools::Picture bg(800, 600);
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                bg.SetPixel(x, y, static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 120);
        // Two alpha encodings are mixed here: a.bmp and c.bmp are Rgb24Alpha, b.bmp is Rgba32.
        const std::vector<tools::ArcEntry> pictures{
            {"bg.bmp", tools::EncodeBmp(bg, tools::BmpKind::Rgb24)},
            {"a.bmp", tools::EncodeBmp(Figure(301, 501, 40), tools::BmpKind::Rgb24Alpha)},
            {"b.bmp", tools::EncodeBmp(Figure(241, 461, 80), tools::BmpKind::Rgba32)},
            {"c.bmp", tools::EncodeBmp(Figure(187, 433, 120), tools::BmpKind::Rgb24Alpha)},
        };
        const auto bytes = tools::BuildArchive(pictures, {true, kDataArchiveKey});
        const std::string path = dir + "/gra.arc";
        if (bytes)
            tools::WriteFileBytes(path, *bytes);
        files.SetReportSink([](std::string_view, std::string_view) {});
        // The same format code goes to the file layer, the game and the screen, and is set before
        // the tags below load a picture.
        files.SetSurfaceFormat(code);
        files.OpenArchive(kArchivePicture, path, kDataArchiveKey);
        game.SetSurfaceFormat(code);
        game.SetPictureServices({&files, &anime, &images, &transitions});
        screen.Create(800, 600, CDirectDrawSurface::kCapsSystemMemory, code);
        game.SetTarget(&screen);
        // The scene is put up at once: no transition runs here.
        game.GetSettings()[SettingsBlock::kEffectsOff] = 1;
        // The tags run in order: ImageCreate comes before the loads and ZoomCreate before the
        // other zoom tags. ImageMove follows the Update, so object 2 is set moving after the scene
        // is up.
        for (const char* tag : {"<ImageCreate 4>", "<ImageLoad 0,bg.bmp,0,0>", "<ImageLoad 1,a.bmp,左>",
                                "<ImageLoad 2,b.bmp,中>", "<ImageLoad 3,c.bmp,右>", "<Update Cross,0>",
                                "<ZoomCreate 1>", "<ZoomDst 0,0,0,800,600>", "<ZoomSrc 0,0,0,800,600>",
                                "<ZoomVisible 0,ON>", "<ImageMove 2,1000000,600,0>"})
            game.ExecCommand(tag);
        // The switch is on only while the tags run; the timed frames run with it at 0.
        game.GetSettings()[SettingsBlock::kEffectsOff] = 0;
        // Zoom 0 is there only once ZoomCreate has run, so its effect fields are set after the
        // tags.
        ZoomObject& view = game.GetPictures().zooms[0];
        view.effect.negaPosi = 1;
        view.effect.toneAmount = 128;
        view.effect.toneRed = 40;
        view.effect.toneGreen = 60;
        view.effect.toneBlue = 200;
    }
    ~Scene() { std::filesystem::remove_all(dir); }

    void Frame()
    {
        // All three passes draw into the same surface, so their order decides what covers what;
        // the zoom view goes last.
        game.Render(&screen);
        game.DrawImageAnimations(&screen);
        game.UpdateZoomObjects(&screen);
    }
};

void BM_PictureFrameWithToneZoomView(benchmark::State& state)
{
    // Built outside the loop, so writing the archive and loading pictures is not timed. The
    // argument is the surface format code.
    Scene scene(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        scene.Frame();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PictureFrameWithToneZoomView)->Arg(8888)->Arg(565)->Arg(888)->Unit(benchmark::kMillisecond);

// The composition alone: the four objects into the back surface.
void BM_ComposeFourObjects(benchmark::State& state)
{
    Scene scene(8888);
    for (auto _ : state) {
        scene.game.ComposeFrame(&scene.screen);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ComposeFourObjects)->Unit(benchmark::kMillisecond);

} // namespace
