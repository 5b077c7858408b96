// The worst frame of the play screen, composed into the back surface the
// way the game's tasks draw it: the background and three characters with
// the letterbox bars (CGameMain::Render), a zoom view with a tone, three
// message windows in the middle of their reveal, the system-button bar and
// the yes/no dialog over it all. Beside it, pixman compositing the same
// layer stack, one OVER per layer, in the same run.
#include "engine/graphics/CDirectDrawSurface.h"
#include "game/presentation/image/CAnimeManager.h"
#include "game/presentation/image/CImageObjectManager.h"
#include "game/presentation/text/CTextFormatter.h"
#include "game/presentation/text/CTextRenderer.h"
#include "game/runtime/files/CFileAccess.h"
#include "game/runtime/interpreter/CGameMain.h"
#include "platform/font/FakeGlyphSource.h"
#include "tools/archive/ArcWriter.h"
#include "tools/picture/BmpWriter.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Draws one heavy 800 x 600 frame in two ways and times each. PlayFrame builds the surfaces, texts
// and zoom view once from fixed seeds, and its Compose then draws them through the game's own
// calls. The pixman benchmark builds the same PlayFrame but never composes it: it converts the
// surfaces to PixmanPicture copies and stacks those in the same order. Both sides take their
// positions from the constants below, so a change of layout in Compose has to be repeated in the
// pixman loop.
struct Rect {
    int x, y, w, h;
};

// The layers of the frame: where each picture lies on the screen.
constexpr Rect kCharacters[3] = {{40, 100, 300, 500}, {250, 100, 300, 500}, {460, 100, 300, 500}};
// The view is enlarged 1.4 times on both axes: 200 x 150 becomes 280 x 210.
constexpr Rect kZoomSource{200, 150, 200, 150};
constexpr Rect kZoomDest{500, 70, 280, 210};
constexpr int kWindowY[3] = {20, 220, 420};
constexpr Rect kPanel{290, 384, 504, 32};
constexpr Rect kMessage{250, 220, 300, 160};

// Random pixels and an alpha plane with transparent, opaque and blended
// runs as pictures have them.
void Paint(CDirectDrawSurface& s, int w, int h, std::uint32_t seed)
{
    s.Create(w, h, CDirectDrawSurface::kCapsSystemMemory, 8888);
    std::mt19937 rng(seed);
    std::uint8_t* p = s.Lock();
    // The loop runs over bytes, not pixels, so the fourth byte of each pixel is random too; the
    // alpha that matters here is written to the plane below.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w * 4; ++x)
            p[y * s.GetPitch() + x] = static_cast<std::uint8_t>(rng());
    s.Unlock();
    CAlphaPlane& plane = s.GetAlphaPlane();
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = plane.GetLine(y);
        for (int x = 0; x < w; ++x) {
            // The picture is cut into 7 columns and 5 rows, and the cell's column plus row, modulo
            // 3, picks transparent, opaque or random alpha. With w = 300, x = 50 lies in column 1,
            // so in row 0 it is opaque.
            const int band = (x * 7 / w + y * 5 / h) % 3;
            row[x] = band == 0 ? 0 : band == 1 ? 255 : static_cast<std::uint8_t>(rng());
        }
    }
}

// A background as the game reads one: a 24-bit picture without alpha, so
// it is copied, not blended.
void LoadBackground(CDirectDrawSurface& s, std::uint32_t seed)
{
    tools::Picture picture(800, 600);
    std::mt19937 rng(seed);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            picture.SetPixel(x, y, static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()),
                             static_cast<std::uint8_t>(rng()));
    // The process id keeps two runs at the same time from writing each other's file.
    const std::string path = "/tmp/moriha2-bench-bg-" + std::to_string(getpid()) + ".bmp";
    tools::WriteFileBytes(path, tools::EncodeBmp(picture, tools::BmpKind::Rgb24));
    s.Load(path.c_str(), nullptr, 8888);
    unlink(path.c_str());
}

// pixman's view of a surface: a8r8g8b8 premultiplied from its alpha plane,
// or x8r8g8b8 without one.
struct PixmanPicture {
    // The image reads this memory in place, so the vector is sized before the image is created and
    // must not be resized afterwards.
    std::vector<std::uint32_t> bits;
    pixman_image_t* image = nullptr;
    int w = 0, h = 0;

    explicit PixmanPicture(CDirectDrawSurface& s)
    {
        w = s.GetWidth();
        h = s.GetHeight();
        bits.resize(static_cast<std::size_t>(w) * h);
        const CAlphaPlane& plane = s.GetAlphaPlane();
        // A surface with no alpha plane, or an empty one, counts as opaque; its plane is then
        // never read.
        const bool opaque = !s.HasAlpha() || plane.IsEmpty();
        const std::uint8_t* p = s.Lock();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::uint8_t* px = p + y * s.GetPitch() + x * 4;
                const std::uint32_t a = opaque ? 255 : plane.GetLine(y)[x];
                // OVER in pixman expects colours already multiplied by alpha. A channel of 200
                // with alpha 128 is stored as 200 * 128 / 255 = 100.
                auto pre = [a](std::uint8_t c) { return static_cast<std::uint32_t>(c) * a / 255; };
                bits[static_cast<std::size_t>(y) * w + x] = a << 24 | pre(px[2]) << 16 | pre(px[1]) << 8 | pre(px[0]);
            }
        s.Unlock();
        image = pixman_image_create_bits(opaque ? PIXMAN_x8r8g8b8 : PIXMAN_a8r8g8b8, w, h, bits.data(), w * 4);
    }
    // The destructor's body runs before bits is freed, so the image is released while its pixels
    // still exist.
    ~PixmanPicture() { pixman_image_unref(image); }
};

// Three message windows, each with its text, the layer its glyphs are rendered into and a painted
// frame. The member order matters: formatter is constructed with the address of renderer, which
// has to come before it.
struct Windows {
    platform::FakeGlyphSource glyphs;
    CTextRenderer renderer;
    CTextFormatter formatter{&renderer};
    std::array<MessageText, 3> texts{};
    std::array<CDirectDrawSurface, 3> layers;
    std::array<CDirectDrawSurface, 3> frames;

    Windows()
    {
        renderer.Init(&glyphs);
        formatter.SelectFontByName("ＭＳ ゴシック");
        std::string page;
        for (int i = 0; i < 120; ++i)
            page += "字";
        for (int w = 0; w < 3; ++w) {
            // One formatter serves all three windows, so the position is set again before each
            // text is added. The text starts 48 rows below the window's top: 68, 268 and 468.
            formatter.SetPos(60, kWindowY[w] + 48);
            formatter.SetBox(0, 680, 100);
            formatter.ClearMessage(texts[w]);
            formatter.AppendText(texts[w], page.c_str(), static_cast<int>(page.size()));
            layers[w].Create(800, 600, CDirectDrawSurface::kCapsSystemMemory, 8888);
            formatter.Render(texts[w], &layers[w], 0, 1);
            Paint(frames[w], 760, 160, 40 + w);
        }
    }
    void SetFades(int fade)
    {
        for (MessageText& t : texts)
            for (int i = 0; i < t.count; ++i)
                t.chars[i].fade = fade;
    }
};

// Everything one frame needs. The managers take references to the members above them, and game is
// handed pointers to all three, so files, anime and images must stay declared in this order and
// ahead of game.
struct PlayFrame {
    CFileAccess files;
    CAnimeManager anime{files};
    CImageObjectManager images{files, anime};
    CGameMain game;
    CDirectDrawSurface back;
    Windows windows;
    CDirectDrawSurface bar, message, buttons;

    PlayFrame()
    {
        game.SetSurfaceFormat(8888);
        game.InitPlayScreen();
        PictureLayer& screen = game.GetPictures();
        game.SetPictureServices({&files, &anime, &images, nullptr});
        // Object 0 is the background and objects 1 to 3 are the characters; the pixman loop relies
        // on this order when it pairs objects[i + 1] with kCharacters[i].
        for (int i = 0; i < 4; ++i) {
            ImageObject& o = screen.images.emplace_back();
            o.surface = std::make_unique<CObjectSurface>(files, anime);
            o.inUse = o.visible = 1;
            o.surface->SetZoom(100);
            CDirectDrawSurface* picture = o.surface->GetSurface();
            if (i == 0) {
                LoadBackground(*picture, 1);
            } else {
                const Rect& r = kCharacters[i - 1];
                Paint(*picture, r.w, r.h, 1 + i);
                o.x = r.x;
                o.y = r.y;
            }
        }
        // Composed once here, before the zoom view is added. The pixman side reads screen.frame as
        // the source of its zoom.
        game.ComposeFrame(&screen.frame);
        ZoomObject& view = screen.zooms.emplace_back();
        images.CreateZoom(&view);
        view.visible = 1;
        images.SetZoomSource(view, kZoomSource.x, kZoomSource.y, kZoomSource.w, kZoomSource.h);
        images.SetZoomDest(view, kZoomDest.x, kZoomDest.y, kZoomDest.w, kZoomDest.h);
        view.effect.toneAmount = 128;
        view.effect.toneRed = 255;
        view.effect.toneGreen = 200;
        view.effect.toneBlue = 120;
        back.Create(800, 600, CDirectDrawSurface::kCapsSystemMemory, 8888);
        back.GetAlphaPlane().Create(800, 600);
        Paint(bar, 512, 152, 50);
        Paint(message, 300, 160, 51);
        Paint(buttons, 256, 80, 52);
    }

    // Draws from back to front, and later layers cover earlier ones, so the order of the calls is
    // part of the picture. The dimming in particular has to follow the bar and precede the dialog,
    // which stays at full brightness.
    void Compose()
    {
        // CGameMain (phase 1): the objects and the bars, straight into the
        // back surface while the bars are up.
        game.SetScope(1, 1);
        game.SetAnimationRunning(1);
        game.Render(&back);
        // The message display: the zoom view, then windows 2, 1, 0.
        game.DrawImageAnimations(&back);
        game.UpdateZoomObjects(&back);
        for (int w = 2; w >= 0; --w) {
            back.Blt(20, kWindowY[w], 760, 160, &windows.frames[w], 0, 0, 2);
            windows.formatter.RevealBlit(windows.texts[w], &back, 0, 0, &windows.layers[w], 255);
        }
        // The bar: its panel and seven buttons.
        back.Blt(kPanel.x, kPanel.y, kPanel.w, kPanel.h, &bar, 0, 120, 2);
        // Buttons are 64 wide at a step of 71, leaving gaps of 7. The last one starts at 290 + 4 +
        // 426 = 720 and ends at 784, inside the panel's right edge at 794.
        for (int i = 0; i < 7; ++i)
            back.Blt(kPanel.x + 4 + 71 * i, kPanel.y + 4, 64, 24, &bar, 64 * i, 0, 2);
        // The dialog, fully shown: the dimmed screen, the question, YES and NO.
        back.ColorBlend(255 / 4, 0, 0, 0);
        back.Blt(kMessage.x, kMessage.y, kMessage.w, kMessage.h, &message, 0, 0, 2);
        // The two buttons are 128 wide and sit 11 pixels from the left and right edges of the
        // 300-pixel box: 161 + 128 = 289.
        back.Blt(kMessage.x + 11, kMessage.y + 100, 128, 40, &buttons, 0, 40, 2);
        back.Blt(kMessage.x + 161, kMessage.y + 100, 128, 40, &buttons, 128, 0, 2);
    }
};

// Pixels of the back surface that are not black.
int Lit(CDirectDrawSurface& s)
{
    int lit = 0;
    const std::uint8_t* p = s.Lock();
    for (int y = 0; y < s.GetHeight(); ++y)
        for (int x = 0; x < s.GetWidth(); ++x) {
            const std::uint8_t* px = p + y * s.GetPitch() + x * 4;
            // Only the three colour bytes count; the fourth says nothing about whether the pixel
            // was drawn.
            lit += (px[0] | px[1] | px[2]) != 0;
        }
    s.Unlock();
    return lit;
}

void BM_PlayFrameOurs(benchmark::State& state)
{
    PlayFrame f;
    // Every layer must draw, or the figure means nothing: the background
    // fills all but the bars.
    f.windows.SetFades(5);
    f.Compose();
    // The bars take 60 and 152 rows, leaving 800 * 388 = 310,400 pixels. Nine tenths of that,
    // 279,360, must be lit; the slack allows for pixels that are black by chance.
    if (Lit(f.back) < 800 * (600 - 60 - 152) * 9 / 10)
        state.SkipWithError("the frame was not drawn");
    for (auto _ : state) {
        state.PauseTiming();
        // Restores the middle of the fade before each frame, off the clock, so that the passes
        // draw alike.
        f.windows.SetFades(5);
        state.ResumeTiming();
        f.Compose();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlayFrameOurs)->Unit(benchmark::kMillisecond);

// The text area of a layer: the rows and columns its glyphs touched.
Rect TextArea(CDirectDrawSurface& layer)
{
    const CAlphaPlane& plane = layer.GetAlphaPlane();
    if (plane.IsEmpty())
        return {20, 0, 760, 160};
    // The bounds start inside out, so the first touched pixel sets all four. The right and bottom
    // bounds are exclusive: a single pixel at (60, 68) gives {60, 68, 1, 1}. If nothing is
    // touched, x1 stays below x0 and the fixed area is returned.
    int x0 = 800, y0 = 600, x1 = 0, y1 = 0;
    for (int y = 0; y < plane.GetHeight(); ++y)
        for (int x = 0; x < plane.GetWidth(); ++x)
            if (plane.GetLine(y)[x]) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x + 1);
                y1 = std::max(y1, y + 1);
            }
    return x1 > x0 ? Rect{x0, y0, x1 - x0, y1 - y0} : Rect{20, 0, 760, 160};
}

// Copying and premultiplying the surfaces happens before the loop, so only the compositing is
// timed. The layers hold their text already, since the PlayFrame constructor rendered it.
void BM_PlayFramePixman(benchmark::State& state)
{
    PlayFrame f;
    PictureLayer& screen = f.game.GetPictures();
    std::vector<std::unique_ptr<PixmanPicture>> objects;
    for (ImageObject& o : screen.images)
        objects.push_back(std::make_unique<PixmanPicture>(*o.surface->GetSurface()));
    PixmanPicture frame(screen.frame);
    std::vector<std::unique_ptr<PixmanPicture>> frames, layers;
    std::vector<Rect> areas;
    for (int w = 0; w < 3; ++w) {
        frames.push_back(std::make_unique<PixmanPicture>(f.windows.frames[w]));
        layers.push_back(std::make_unique<PixmanPicture>(f.windows.layers[w]));
        areas.push_back(TextArea(f.windows.layers[w]));
    }
    PixmanPicture bar(f.bar), message(f.message), buttons(f.buttons);
    std::vector<std::uint32_t> backBits(800 * 600);
    pixman_image_t* back = pixman_image_create_bits(PIXMAN_x8r8g8b8, 800, 600, backBits.data(), 800 * 4);

    // The zoom view: the source rectangle scaled to the destination.
    pixman_transform_t scale;
    // A pixman transform maps destination coordinates back to the source, so the factor is source
    // over destination, 200 / 280, although the view is enlarged.
    pixman_transform_init_scale(&scale, pixman_double_to_fixed(double(kZoomSource.w) / kZoomDest.w),
                                pixman_double_to_fixed(double(kZoomSource.h) / kZoomDest.h));
    pixman_image_set_transform(frame.image, &scale);
    pixman_image_set_filter(frame.image, PIXMAN_FILTER_NEAREST, nullptr, 0);
    const pixman_color_t black{0, 0, 0, 0xFFFF};
    // Alpha 0x3F is 63, the same 255 / 4 that Compose passes to ColorBlend.
    const pixman_color_t dim{0, 0, 0, 0x3F3F};
    // The tone of the zoom view at alpha 128, premultiplied: 255, 200 and 120 become 128, 100 and
    // 60, which are 0x80, 0x64 and 0x3C, each doubled to fill 16 bits.
    const pixman_color_t tone{0x8080, 0x6464, 0x3C3C, 0x8080};
    pixman_image_t* blackFill = pixman_image_create_solid_fill(&black);
    pixman_image_t* dimFill = pixman_image_create_solid_fill(&dim);
    pixman_image_t* toneFill = pixman_image_create_solid_fill(&tone);

    auto over = [&](pixman_image_t* src, int sx, int sy, int dx, int dy, int w, int h) {
        pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, back, sx, sy, 0, 0, dx, dy, w, h);
    };
    for (auto _ : state) {
        over(objects[0]->image, 0, 0, 0, 0, 800, 600);
        over(blackFill, 0, 0, 0, 0, 800, 60);
        over(blackFill, 0, 0, 0, 448, 800, 152);
        for (int i = 0; i < 3; ++i)
            over(objects[i + 1]->image, 0, 0, kCharacters[i].x, kCharacters[i].y, kCharacters[i].w, kCharacters[i].h);
        // The source offset is given before the transform, so it is in enlarged pixels: 200 * 280
        // / 200 = 280 across and 150 * 210 / 150 = 210 down, which the scale takes back to (200,
        // 150).
        over(frame.image, kZoomSource.x * kZoomDest.w / kZoomSource.w, kZoomSource.y * kZoomDest.h / kZoomSource.h,
             kZoomDest.x, kZoomDest.y, kZoomDest.w, kZoomDest.h);
        over(toneFill, 0, 0, kZoomDest.x, kZoomDest.y, kZoomDest.w, kZoomDest.h);
        for (int w = 2; w >= 0; --w) {
            over(frames[w]->image, 0, 0, 20, kWindowY[w], 760, 160);
            const Rect& a = areas[w];
            // The layer is as large as the screen, so source and destination offsets are equal,
            // and only the touched area is composited.
            over(layers[w]->image, a.x, a.y, a.x, a.y, a.w, a.h);
        }
        over(bar.image, 0, 120, kPanel.x, kPanel.y, kPanel.w, kPanel.h);
        for (int i = 0; i < 7; ++i)
            over(bar.image, 64 * i, 0, kPanel.x + 4 + 71 * i, kPanel.y + 4, 64, 24);
        over(dimFill, 0, 0, 0, 0, 800, 600);
        over(message.image, 0, 0, kMessage.x, kMessage.y, kMessage.w, kMessage.h);
        over(buttons.image, 0, 40, kMessage.x + 11, kMessage.y + 100, 128, 40);
        over(buttons.image, 128, 0, kMessage.x + 161, kMessage.y + 100, 128, 40);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(toneFill);
    pixman_image_unref(dimFill);
    pixman_image_unref(blackFill);
    pixman_image_unref(back);
}
BENCHMARK(BM_PlayFramePixman)->Unit(benchmark::kMillisecond);

} // namespace
