// Fills, tints, inversion, grey, noise and the plane display against
// references written straight from their formulas, over random pictures of
// every format and every clip case, and the exact values of single pixels.
#include "PictureFixture.h"

#include "engine/pixels/BlendRows.h"
#include "engine/pixels/NoiseRandom.h"
#include "engine/util/CLogFile.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using fixture::Colour;
using fixture::Picture;
using fixture::Rect;

// The odd width leaves a remainder after groups of 2, 4, 8 or 16 pixels, so row ends are tested as
// well as full groups.
constexpr int kW = 23, kH = 11;

// Runs body at every SIMD level the processor has, so the vector rows and
// the plain loop are each held to the reference.
template <class F>
void ForEachSimdLevel(F&& body)
{
    for (auto level : {pixelrows::SimdLevel::Portable, pixelrows::SimdLevel::Sse2, pixelrows::SimdLevel::Avx2}) {
        // Levels are ordered by their number; those above what the processor offers are skipped,
        // since their instructions could not run.
        if (static_cast<int>(level) > static_cast<int>(pixelrows::DetectedSimdLevel()))
            continue;
        pixelrows::SetSimdLevel(level);
        SCOPED_TRACE("level " + std::to_string(static_cast<int>(level)));
        body();
    }
    // The level is shared state, so the detected one is put back for later tests. A failed ASSERT
    // inside CheckRect returns from CheckRect alone, so this line is still reached.
    pixelrows::SetSimdLevel(pixelrows::DetectedSimdLevel());
}

// c - floor(c * a / 255) + floor(k * a / 255) per byte, or the fields mixed
// with weight a in place; 8888's fourth byte becomes 0.
std::uint32_t TintReference(int code, std::uint32_t p, std::uint32_t k, std::uint32_t a)
{
    std::uint32_t out = 0;
    if (fixture::Bytes(code) == 2) {
        // The 16-bit weights are a and 256 - a, so alpha 255 does not quite reach the colour. Both
        // products are added before the single shift, and the mask cuts off the fraction that
        // falls below the field.
        for (std::uint32_t m : fixture::Fields(code))
            out |= (((p & m) * (256 - a) + (k & m) * a) >> 8) & m;
        return out;
    }
    for (int i = 0; i < 3; ++i) {
        const std::uint32_t c = (p >> (8 * i)) & 255, kc = (k >> (8 * i)) & 255;
        // The two quotients are rounded down separately, and merging them into one division would
        // change results. With c = 200, kc = 100 and a = 128 this is 200 - 100 + 50 = 150. The
        // result cannot exceed 255, so no byte spills into the next.
        out |= (c - c * a / 255 + kc * a / 255) << (8 * i);
    }
    return out;
}

std::uint32_t InvertReference(int code, std::uint32_t p)
{
    // All sixteen bits of 565 are colour, while 555 leaves bit 15 clear whatever it was before.
    if (code == 565)
        return ~p & 0xFFFF;
    if (code == 555)
        return ~p & 0x7FFF;
    // Only the three colour bytes are inverted; the fourth byte of 8888 comes out as 0.
    std::uint32_t out = 0;
    for (int i = 0; i < 3; ++i)
        out |= (255 - ((p >> (8 * i)) & 255)) << (8 * i);
    return out;
}

std::uint32_t GreyReference(int code, std::uint32_t p)
{
    std::uint32_t r, g, b;
    // Fields are widened with zero low bits, so a full 5-bit field counts as 248 and a full 6-bit
    // green as 252.
    if (code == 565) {
        r = (p >> 11) << 3, g = ((p >> 5) & 63) << 2, b = (p & 31) << 3;
    } else if (code == 555) {
        r = ((p >> 10) & 31) << 3, g = ((p >> 5) & 31) << 3, b = (p & 31) << 3;
    } else {
        r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
    }
    // The mean is rounded down. White in 565 gives (248 + 252 + 248) / 3 = 249, which packs to
    // 0xFFDF, so even white loses one step of green.
    const std::uint32_t v = (r + g + b) / 3;
    return Colour(code, v, v, v);
}

// Runs op on a random picture and checks every pixel: inside the cut
// rectangle against ref(old pixel, x, y), outside unchanged.
void CheckRect(int code, const Rect& rect, const std::function<int(CDirectDrawSurface&)>& op, int resultDone,
               int resultEmpty, const std::function<std::uint32_t(std::uint32_t, int, int)>& ref)
{
    SCOPED_TRACE(testing::Message() << "format " << code << " rect " << rect.x << "," << rect.y << " " << rect.w << "x"
                                    << rect.h);
    // The seed depends on the format and the rectangle's position, so a failing case can be
    // repeated with the same picture.
    std::mt19937 rng(code * 7919 + rect.x * 31 + rect.y);
    Picture pic(code, kW, kH);
    pic.Randomize(rng);
    const std::vector<std::uint32_t> before = pic.Pixels();
    const std::vector<std::uint8_t> outside = pic.Outside();
    // The cut decides both the expected answer and which pixels may change. Operations without a
    // rectangle pass the whole picture, and one that must do nothing passes an empty rectangle.
    const Rect cut = fixture::Cut(rect, kW, kH);
    EXPECT_EQ(op(pic.surface), fixture::IsEmpty(cut) ? resultEmpty : resultDone);
    ASSERT_EQ(pic.Outside(), outside);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const std::uint32_t old = before[y * kW + x];
            const std::uint32_t want = cut.Contains(x, y) ? ref(old, x, y) : old;
            ASSERT_EQ(pic.Get(x, y), want) << "at " << x << "," << y;
        }
}

TEST(Tone, FillRectEveryFormatAndClipCase)
{
    for (int code : fixture::kFormats)
        for (const Rect& r : fixture::ClipCases(kW, kH)) {
            const std::uint32_t colour = Colour(code, 201, 77, 13);
            // A rectangle that leaves nothing to fill answers 2, except on a plain DIB, where the
            // answer stays 0.
            CheckRect(code, r, [&](CDirectDrawSurface& s) { return s.FillRect(r.x, r.y, r.w, r.h, 201, 77, 13); }, 0,
                      code == 0 ? 0 : 2, [&](std::uint32_t, int, int) { return colour; });
        }
}

TEST(Tone, FillRectResultsAndDirtyRectangle)
{
    Picture pic(565, 800, 20);
    // The dirty rectangle must report the part inside the picture, (0, 0) to (10, 10), and not the
    // rectangle asked for. Its right and bottom edges are exclusive, which the pixels at 9 and 10
    // confirm.
    EXPECT_EQ(pic.surface.FillRect(-10, -10, 20, 20, 255, 255, 255), 0);
    RECT dirty;
    pic.surface.GetDirtyRect(&dirty);
    EXPECT_EQ(dirty, (RECT{0, 0, 10, 10}));
    EXPECT_EQ(pic.Get(9, 9), 0xFFFFu);
    EXPECT_EQ(pic.Get(10, 9), 0u);
    EXPECT_EQ(pic.surface.FillRect(800, 0, 10, 10, 1, 2, 3), 2);
    // This is the smallest colour that sets each field: 8 >> 3, 4 >> 2 and 8 >> 3 are all 1,
    // giving 0x0800 + 0x0020 + 0x0001.
    EXPECT_EQ(pic.surface.FillRect(0, 0, 1, 1, 8, 4, 8), 0);
    EXPECT_EQ(pic.Get(0, 0), 0x0821u);
    // No platform surface comes before every other answer.
    CDirectDrawSurface none;
    // The rectangle is also off the picture, which would answer 2; the missing surface must win
    // with 3.
    none.SetPixelFormat(565);
    EXPECT_EQ(none.FillRect(800, 0, 10, 10, 1, 2, 3), 3);
}

TEST(Tone, ColorBlendEveryFormatAlphaAndClipCase)
{
    ForEachSimdLevel([&] {
        for (int code : fixture::kFormats)
            for (int alpha : {0, 1, 128, 254, 255}) {
                // The tint is packed into the format before mixing, so the 16-bit formats blend
                // towards its shortened fields and not towards the full 8-bit values.
                const std::uint32_t k = Colour(code, 250, 3, 140);
                CheckRect(code, {0, 0, kW, kH},
                          [&](CDirectDrawSurface& s) { return s.ColorBlend(static_cast<std::uint8_t>(alpha), 250, 3, 140); },
                          0, 0, [&](std::uint32_t p, int, int) { return TintReference(code, p, k, alpha); });
                // The same reference serves the rectangle form, so the whole-surface call and the
                // rectangle call are held to identical rounding. An empty cut answers 1, or 0 on a
                // plain DIB.
                for (const Rect& r : fixture::ClipCases(kW, kH))
                    CheckRect(code, r,
                              [&](CDirectDrawSurface& s) {
                                  return s.ColorBlendRect(r.x, r.y, r.w, r.h, static_cast<std::uint8_t>(alpha), 250, 3,
                                                          140);
                              },
                              0, code == 0 ? 0 : 1, [&](std::uint32_t p, int, int) { return TintReference(code, p, k, alpha); });
            }
    });
}

TEST(Tone, ColorBlendExactValues)
{
    Picture rgb(888, 4, 1);
    rgb.Set(0, 0, 0x123456);
    rgb.surface.ColorBlend(0, 9, 9, 9);
    EXPECT_EQ(rgb.Get(0, 0), 0x123456u);
    // In the byte formats alpha 255 removes the old value entirely, as c - c * 255 / 255 is 0.
    rgb.surface.ColorBlend(255, 0, 0, 0);
    EXPECT_EQ(rgb.Get(0, 0), 0u);
    Picture word(565, 4, 1);
    word.Set(0, 0, 0xFFFF);
    // In 565 the old white keeps a weight of 1 / 256, which rounds down to 0 in each field, so
    // black is reached exactly here.
    word.surface.ColorBlend(255, 0, 0, 0);
    EXPECT_EQ(word.Get(0, 0), 0u);
    // The weight is alpha itself: 255 towards white leaves a trace of black.
    word.surface.ColorBlend(255, 255, 255, 255);
    // The fields come to 31 * 255 / 256 = 30 and 63 * 255 / 256 = 62, which pack as 0xF000 +
    // 0x07C0 + 0x001E.
    EXPECT_EQ(word.Get(0, 0), 0xF7DEu);
}

TEST(Tone, NegaPosiEveryFormat)
{
    for (int code : fixture::kFormats) {
        // NegaPosi gives no answer to compare, so the lambda returns the 0 that CheckRect expects.
        CheckRect(code, {0, 0, kW, kH}, [&](CDirectDrawSurface& s) { s.NegaPosi(); return 0; }, 0, 0,
                  [&](std::uint32_t p, int, int) { return InvertReference(code, p); });
    }
    Picture word(565, 2, 1);
    word.Set(0, 0, 0x1234);
    // Inverting twice restores a 565 word exactly. This would not hold for a 555 word with bit 15
    // set, nor for an 8888 pixel with a non-zero fourth byte.
    word.surface.NegaPosi();
    word.surface.NegaPosi();
    EXPECT_EQ(word.Get(0, 0), 0x1234u);
    Picture x555(555, 2, 1);
    // Bit 15 is set on purpose: it must be cleared, not inverted, and not kept either.
    x555.Set(0, 0, 0x8001);
    x555.surface.NegaPosi();
    EXPECT_EQ(x555.Get(0, 0), 0x7FFEu);
    Picture quad(8888, 2, 1);
    quad.Set(0, 0, 0xAB102030);
    quad.surface.NegaPosi();
    EXPECT_EQ(quad.Get(0, 0), 0x00EFDFCFu);
}

TEST(Tone, MonoToneEveryFormat)
{
    ForEachSimdLevel([&] {
        // The plain DIB is left out because MonoTone answers 1 for it and changes nothing, which
        // is checked separately below.
        for (int code : {555, 565, 888, 8888})
            CheckRect(code, {0, 0, kW, kH}, [&](CDirectDrawSurface& s) { return s.MonoTone(); }, 0, 0,
                      [&](std::uint32_t p, int, int) { return GreyReference(code, p); });
    });
    // A plain DIB stays as it is.
    CheckRect(0, {0, 0, 0, 0}, [&](CDirectDrawSurface& s) { return s.MonoTone(); }, 1, 1,
              [&](std::uint32_t p, int, int) { return p; });

    Picture rgb(888, 1, 1);
    // The mean of 90, 60 and 30 is 60, or 0x3C in each byte.
    rgb.Set(0, 0, 90 << 16 | 60 << 8 | 30);
    rgb.surface.MonoTone();
    EXPECT_EQ(rgb.Get(0, 0), 0x3C3C3Cu);
    Picture word(565, 1, 1);
    // Pure red counts as 248, and 248 / 3 rounds down to 82. That packs to 10 in red and blue and
    // 20 in green, so 0x5000 + 0x0280 + 0x000A.
    word.Set(0, 0, 0xF800);
    word.surface.MonoTone();
    EXPECT_EQ(word.Get(0, 0), 0x528Au);
}

TEST(Tone, MonoToneEveryChannelSumOf8888)
{
    // The four-pixel rows divide by three through a multiplication: every sum.
    Picture quad(8888, 256, 3);
    // The fourth byte starts at 0xFF and has to come back as 0, as in the reference.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 256; ++x)
            quad.Set(x, y, 0xFFu << 24 | std::uint32_t(x) << 16 | std::uint32_t(y == 0 ? x : 255) << 8 |
                               (y == 2 ? 255u : 0u));
    std::vector<std::uint32_t> before = quad.Pixels();
    quad.surface.MonoTone();
    for (int i = 0; i < 3 * 256; ++i)
        ASSERT_EQ(quad.Get(i % 256, i / 256), GreyReference(8888, before[i]));
}

TEST(Tone, NoiseEveryFormatAndClipCase)
{
    for (int code : {555, 565, 888, 8888})
        for (const Rect& r : fixture::ClipCases(kW, kH)) {
            // The reference draws from its own copy of the generator, row by row.
            std::uint32_t state = 0x1234567u;
            // The generator state is global and must be set before CheckRect runs the operation.
            // CheckRect's own random picture uses a separate generator and does not disturb it.
            g_dwNoiseRandom = state;
            const Rect cut = fixture::Cut(r, kW, kH);
            // Zero marks a pixel that the noise leaves alone.
            std::vector<std::uint32_t> grey(kW * kH, 0);
            for (int y = cut.y; y < cut.y + cut.h; ++y)
                for (int i = 0; i + 1 < cut.w; i += 2) {
                    // One draw serves two neighbouring pixels, and the multiplication wraps at 32
                    // bits. An odd last column has no partner, so it is neither drawn nor costs a
                    // draw.
                    state = state * 1103515245u + 12345u;
                    const std::uint32_t v = (state >> 16) & 255;
                    // The top bit marks the pixel as drawn; without it a grey of 0 would look like
                    // an untouched pixel. The comparison strips the mark again.
                    grey[y * kW + cut.x + i] = grey[y * kW + cut.x + i + 1] = Colour(code, v, v, v) | 0x80000000u;
                }
            CheckRect(code, r, [&](CDirectDrawSurface& s) { return s.Noise(r.x, r.y, r.w, r.h); }, 0, 0,
                      [&](std::uint32_t p, int x, int y) {
                          return grey[y * kW + x] ? grey[y * kW + x] & 0x7FFFFFFFu : p;
                      });
            // Equal states show that the surface made exactly as many draws as the reference: half
            // the cut width, rounded down, for each row of the cut.
            EXPECT_EQ(g_dwNoiseRandom, state);
        }
}

TEST(Tone, NoiseFirstDrawAfterStartAndOddWidths)
{
    // From state 1 the next state is 1103515245 + 12345 = 0x41C67EA6, whose bits 16 to 23 are
    // 0xC6.
    g_dwNoiseRandom = 1;
    Picture rgb(888, 3, 1);
    rgb.Set(2, 0, 0x010203);
    EXPECT_EQ(rgb.surface.Noise(0, 0, 3, 1), 0);
    EXPECT_EQ(rgb.Get(0, 0), 0xC6C6C6u);
    EXPECT_EQ(rgb.Get(1, 0), 0xC6C6C6u);
    EXPECT_EQ(rgb.Get(2, 0), 0x010203u);
    const std::uint32_t state = g_dwNoiseRandom;
    // A width of 1 holds no pair, so neither the pixel nor the state may change.
    EXPECT_EQ(rgb.surface.Noise(2, 0, 1, 1), 0);
    EXPECT_EQ(g_dwNoiseRandom, state);
    EXPECT_EQ(rgb.Get(2, 0), 0x010203u);
    // The state carries on from call to call.
    EXPECT_EQ(rgb.surface.Noise(0, 0, 2, 1), 0);
    EXPECT_EQ(g_dwNoiseRandom, state * 1103515245u + 12345u);
    // A plain DIB is left alone and draws nothing.
    Picture dib(0, 4, 1);
    EXPECT_EQ(dib.surface.Noise(0, 0, 4, 1), 0);
    EXPECT_EQ(g_dwNoiseRandom, state * 1103515245u + 12345u);
    EXPECT_EQ(dib.Get(0, 0), 0u);
}

TEST(Tone, DrawAlphaPlaneEveryFormatAndClipCase)
{
    CAlphaPlane plane;
    // The plane is smaller than the picture in both directions, so its own edges limit the drawing
    // in the larger cases.
    ASSERT_EQ(plane.Create(17, 9), 0);
    std::mt19937 rng(5);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 17; ++x)
            plane.GetLine(y)[x] = static_cast<std::uint8_t>(rng());
    const int sx = 3, sy = 2;
    for (int code : {555, 565, 888, 8888})
        for (const Rect& r : fixture::ClipCases(kW, kH)) {
            // The plane's own edge cuts as well: (sx, sy, w, h) of a 17 x 9 plane.
            Rect inPlane = fixture::Cut({sx, sy, r.w, r.h}, 17, 9);
            Rect cut = fixture::Cut(r, kW, kH);
            // Pixels cut off at the picture's left or top also use up plane columns and rows. For
            // the rectangle at (-10, -10) the plane offers 14 columns and 7 rows, and skipping 10
            // of each leaves 4 columns but no row, so the answer is 1.
            const int skipX = cut.x - r.x, skipY = cut.y - r.y;
            Rect both = fixture::Cut({cut.x, cut.y, std::min(cut.w, inPlane.w - skipX), std::min(cut.h, inPlane.h - skipY)},
                                     kW, kH);
            SCOPED_TRACE("plane");
            std::mt19937 pixels(code);
            Picture pic(code, kW, kH);
            pic.Randomize(pixels);
            const std::vector<std::uint32_t> before = pic.Pixels();
            EXPECT_EQ(pic.surface.DrawAlphaPlane(r.x, r.y, r.w, r.h, &plane, sx, sy), fixture::IsEmpty(both) ? 1 : 0);
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    std::uint32_t want = before[y * kW + x];
                    if (both.Contains(x, y)) {
                        // The plane position counts from the uncut corner of the rectangle, so
                        // clipping does not shift the image.
                        const std::uint32_t v = plane.GetLine(sy + y - r.y)[sx + x - r.x];
                        // Here 8888 keeps the picture's fourth byte, whereas the tint, inversion
                        // and grey set it to 0.
                        want = Colour(code, v, v, v) | (code == 8888 ? want & 0xFF000000u : 0);
                    }
                    ASSERT_EQ(pic.Get(x, y), want) << code << " at " << x << "," << y;
                }
        }
    Picture rgb(888, 10, 10);
    // From (5, 5) the plane has 12 columns but only 4 rows left, fewer than the 10 asked for. A
    // partly covered rectangle still answers 0.
    EXPECT_EQ(rgb.surface.DrawAlphaPlane(0, 0, 10, 10, &plane, 5, 5), 0);
    EXPECT_EQ(rgb.Get(0, 0) & 0xFF, plane.GetLine(5)[5]);
    EXPECT_EQ(rgb.surface.DrawAlphaPlane(0, 0, 10, 10, nullptr, 0, 0), 1);
    Picture dib(0, 4, 4);
    // A plain DIB answers 0 like a finished call, yet nothing is drawn.
    EXPECT_EQ(dib.surface.DrawAlphaPlane(0, 0, 4, 4, &plane, 0, 0), 0);
    EXPECT_EQ(dib.Get(0, 0), 0u);
}

TEST(Tone, SurfaceWithoutPixels)
{
    CDirectDrawSurface none;
    // The format is set but no pixels were created, so each call must return before touching
    // memory. The rectangle without area gets the same answer 1.
    none.SetPixelFormat(8888);
    EXPECT_EQ(none.ColorBlend(10, 1, 2, 3), 1);
    EXPECT_EQ(none.ColorBlendRect(0, 0, 0, 0, 10, 1, 2, 3), 1);
    EXPECT_EQ(none.MonoTone(), 1);
    none.NegaPosi();
    CDirectDrawSurface dib;
    EXPECT_EQ(dib.ColorBlend(10, 1, 2, 3), 1);
    EXPECT_EQ(dib.ColorBlendRect(0, 0, 5, 5, 10, 1, 2, 3), 1);
}

TEST(Tone, UnknownFormatWritesNothing)
{
    Picture pic(8888, 6, 4), src(8888, 3, 3);
    std::mt19937 rng(1);
    pic.Randomize(rng);
    src.Randomize(rng);
    // The contents are saved while the code is still 8888. Only the code changes afterwards, not
    // the memory, so a routine that wrote anything would leave a trace.
    const std::vector<std::uint32_t> before = pic.Pixels();
    pic.surface.SetPixelFormat(1234);
    // The source gets the same unknown code, so the two-surface calls are not refused for
    // differing formats and reach the point where the format is chosen.
    src.surface.SetPixelFormat(1234);
    EXPECT_EQ(pic.surface.ColorBlend(100, 1, 2, 3), 0);
    EXPECT_EQ(pic.surface.ColorBlendRect(0, 0, 3, 3, 100, 1, 2, 3), 0);
    pic.surface.NegaPosi();
    EXPECT_EQ(pic.surface.DrawLine(0, 0, 5, 3, 200), 0);
    EXPECT_EQ(pic.surface.DrawAlphaPlane(0, 0, 3, 3, &pic.surface.GetAlphaPlane(), 0, 0), 0);
    EXPECT_EQ(pic.surface.StretchAddBlt(0, 0, 6, 4, &src.surface), 0);
    EXPECT_EQ(pic.surface.RotateBlt(0, 0, &src.surface, 0, 0, 3, 3, 0, 1024.0f), 0);
    EXPECT_EQ(pic.surface.MonoTone(), 0);
    // The last log entry must name the method and end with the unknown code. The check follows its
    // call at once, because a later entry would replace it.
    EXPECT_EQ(EngineLog().GetLast(), "CDirectDrawSurface::MonoToneで謎のピクセルフォーマットが… 1234");
    // An unknown format must not use up random numbers either, so the state is compared across the
    // call.
    const std::uint32_t state = g_dwNoiseRandom;
    EXPECT_EQ(pic.surface.Noise(0, 0, 6, 4), 0);
    EXPECT_EQ(EngineLog().GetLast(), "CDirectDrawSurface::Noiseで謎のピクセルフォーマットが… 1234");
    EXPECT_EQ(g_dwNoiseRandom, state);
    // The real format is put back before the pixels are read again and compared.
    pic.surface.SetPixelFormat(8888);
    EXPECT_EQ(pic.Pixels(), before);
}

}  // namespace
