/*
 * Checks pixel copying, nearest-pixel stretching and the memory surfaces built for blitting.
 * Buffer supplies small pictures with padded rows, so a routine that ignores the pitch or writes
 * past a row shows up. Pixels are written with Set, passed through CopyPixels or StretchPixels,
 * and read back with Get as raw values in the buffer's own format. The surface test covers the
 * error codes, the memory layout and the lock rules.
 */
#include "platform/display/DrawSurface.h"
#include "platform/display/PixelCopy.h"
#include "platform/display/PixelFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace platform;

// The view points into bytes, so the vector must not be resized after construction, and a copied
// Buffer would still have a view of the original's memory. Rows end in five spare bytes by
// default, and the memory starts as 0xEE so that stray writes are visible.
struct Buffer {
    std::vector<std::uint8_t> bytes;
    PixelView view;
    Buffer(int w, int h, int format, int pad = 5)
    {
        const int pitch = w * BytesPerPixel(format) + pad;
        bytes.assign(static_cast<std::size_t>(pitch) * h, 0xEE);
        view = PixelView{bytes.data(), pitch, w, h, format};
    }
    // Copies just the pixel's bytes into a zeroed value. On a little-endian machine these are the
    // low bytes, so a 24-bit pixel reads as 0x00RRGGBB.
    std::uint32_t Get(int x, int y) const
    {
        std::uint32_t v = 0;
        std::memcpy(&v, view.Row(y) + x * BytesPerPixel(view.format), BytesPerPixel(view.format));
        return v;
    }
    void Set(int x, int y, std::uint32_t v) { std::memcpy(view.Row(y) + x * BytesPerPixel(view.format), &v, BytesPerPixel(view.format)); }
};

struct Conversion {
    int from;
    std::uint32_t value;
    int to;
    std::uint32_t expect;
};

TEST(PixelCopy, ConvertsBetweenFormats)
{
    // Narrowing drops low bits: 0x123456 becomes 2, 13 and 10 in 565, which is 0x11AA. Widening
    // has to reach full scale, so 31 becomes 255 and not 248. The fourth byte survives only from
    // 8888 to 8888; other sources leave it 0. The spare top bit of 555 is ignored.
    const Conversion cases[] = {
        {kPixelFormatDib, 0x00FF00, kPixelFormat565, 0x07E0},
        {kPixelFormatDib, 0x00FF00, kPixelFormat555, 0x03E0},
        {kPixelFormatDib, 0x00FF00, kPixelFormat8888, 0x0000FF00},
        {kPixelFormatDib, 0xFFFFFF, kPixelFormat565, 0xFFFF},
        {kPixelFormatDib, 0x123456, kPixelFormat565, (0x12 >> 3) << 11 | (0x34 >> 2) << 5 | (0x56 >> 3)},
        {kPixelFormatDib, 0x123456, kPixelFormat555, (0x12 >> 3) << 10 | (0x34 >> 3) << 5 | (0x56 >> 3)},
        {kPixelFormat565, 0xFFFF, kPixelFormatDib, 0xFFFFFF},
        {kPixelFormat565, 0x07E0, kPixelFormat8888, 0x0000FF00},
        {kPixelFormat555, 0x7FFF, kPixelFormat888, 0xFFFFFF},
        {kPixelFormat555, 0x8000, kPixelFormat565, 0x0000},
        {kPixelFormat8888, 0xAB00FF00, kPixelFormat565, 0x07E0},
        {kPixelFormat8888, 0xAB123456, kPixelFormat8888, 0xAB123456},
        {kPixelFormat8888, 0xAB123456, kPixelFormatDib, 0x123456},
        {kPixelFormat888, 0x123456, kPixelFormat8888, 0x00123456},
        {kPixelFormat565, 0x1234, kPixelFormat565, 0x1234},
    };
    for (const Conversion& c : cases) {
        Buffer src(2, 1, c.from), dst(2, 1, c.to);
        // Uses the second pixel, so a wrong pixel size on either side puts the value in the wrong
        // place.
        src.Set(1, 0, c.value);
        ASSERT_TRUE(CopyPixels(dst.view, 0, 0, 2, 1, src.view, 0, 0));
        EXPECT_EQ(dst.Get(1, 0), c.expect) << c.from << "->" << c.to << " " << std::hex << c.value;
    }
}

TEST(PixelCopy, ClipsToBothViewsAndKeepsPadding)
{
    Buffer src(4, 4, kPixelFormat8888), dst(3, 3, kPixelFormat8888);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            src.Set(x, y, 10 * y + x);
    // Cutting the destination's left column and top row moves the source start along with it.
    // Destination (0,0) therefore gets source (1,1), which holds 11, and (2,2) gets (3,3), which
    // holds 33.
    ASSERT_TRUE(CopyPixels(dst.view, -1, -1, 10, 10, src.view, 0, 0));
    EXPECT_EQ(dst.Get(0, 0), 11u);
    EXPECT_EQ(dst.Get(2, 2), 33u);
    EXPECT_EQ(dst.bytes[12], 0xEE);  // the row padding is left alone
    // An area that is empty, or is empty after clipping, reports false, as does an unknown format.
    EXPECT_FALSE(CopyPixels(dst.view, 3, 0, 1, 1, src.view, 0, 0));
    EXPECT_FALSE(CopyPixels(dst.view, 0, 0, 1, 1, src.view, 4, 0));
    EXPECT_FALSE(CopyPixels(dst.view, 0, 0, 0, 1, src.view, 0, 0));
    PixelView unknown = src.view;
    unknown.format = 1234;
    EXPECT_FALSE(CopyPixels(dst.view, 0, 0, 1, 1, unknown, 0, 0));
}

TEST(PixelCopy, OverlapWithinOneViewActsAsThroughATemporary)
{
    Buffer b(4, 4, kPixelFormat565);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            b.Set(x, y, 10 * y + x);
    ASSERT_TRUE(CopyPixels(b.view, 1, 1, 3, 3, b.view, 0, 0));
    // Pixel (3,3) must get the old value of (2,2). A plain copy from the top left would already
    // have overwritten (2,2) and would carry the 0 of (0,0) down the diagonal.
    EXPECT_EQ(b.Get(3, 3), 22u);
    EXPECT_EQ(b.Get(1, 1), 0u);
}

TEST(PixelCopy, StretchPicksTheNearestPixel)
{
    Buffer src(3, 1, kPixelFormat8888), dst(9, 1, kPixelFormat8888);
    for (int x = 0; x < 3; ++x)
        src.Set(x, 0, x + 1);
    ASSERT_TRUE(StretchPixels(dst.view, RECT{0, 0, 9, 1}, src.view, RECT{0, 0, 3, 1}));
    for (int x = 0; x < 9; ++x)
        EXPECT_EQ(dst.Get(x, 0), static_cast<std::uint32_t>(x / 3 + 1));
    Buffer small(1, 1, kPixelFormat8888);
    ASSERT_TRUE(StretchPixels(small.view, RECT{0, 0, 1, 1}, src.view, RECT{0, 0, 3, 1}));
    // Sampling goes by pixel centres: the centre of the single target pixel falls at 1.5 in the
    // source, which is the middle pixel.
    EXPECT_EQ(small.Get(0, 0), 2u);
    // The destination may leave its view; the source may not.
    Buffer part(4, 1, kPixelFormat8888);
    // The scale comes from the unclipped nine-pixel width. Column 0 of the view is column 3 of the
    // stretch, so it shows source pixel 1, and column 3 shows source pixel 2.
    ASSERT_TRUE(StretchPixels(part.view, RECT{-3, 0, 6, 1}, src.view, RECT{0, 0, 3, 1}));
    EXPECT_EQ(part.Get(0, 0), 2u);
    EXPECT_EQ(part.Get(3, 0), 3u);
    // Refused in turn: a source reaching past its view, an empty destination, and a destination
    // wholly outside its view.
    EXPECT_FALSE(StretchPixels(part.view, RECT{0, 0, 4, 1}, src.view, RECT{1, 0, 4, 1}));
    EXPECT_FALSE(StretchPixels(part.view, RECT{0, 0, 0, 1}, src.view, RECT{0, 0, 3, 1}));
    EXPECT_FALSE(StretchPixels(part.view, RECT{4, 0, 8, 1}, src.view, RECT{0, 0, 3, 1}));
}

TEST(DrawSurface, MemorySurfacesAndTheirBlit)
{
    std::unique_ptr<DrawSurface> a, b;
    EXPECT_EQ(MemorySurface::Create(0, 4, kPixelFormat8888, kCapsSystemMemory, &a), kDrawErrInvalidParams);
    EXPECT_EQ(MemorySurface::Create(4, 4, 0, kCapsSystemMemory, &a), kDrawErrInvalidParams);
    ASSERT_EQ(MemorySurface::Create(5, 4, kPixelFormat565, kCapsSystemMemory, &a), kDrawOk);
    ASSERT_EQ(MemorySurface::Create(10, 8, kPixelFormat565, kCapsSystemMemory, &b), kDrawOk);
    SurfaceDesc desc;
    ASSERT_EQ(a->Lock(&desc, true), kDrawOk);
    EXPECT_EQ(desc.pitch % 16, 0);
    // Five pixels of two bytes need 10 bytes, and the pitch is rounded up to a multiple of 16.
    EXPECT_GE(desc.pitch, 10);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(desc.bits) % 64, 0u);
    EXPECT_EQ(a->Unlock(), kDrawOk);
    EXPECT_EQ(a->Unlock(), kDrawErrNotLocked);
    const RECT whole{0, 0, 5, 4};
    const RECT outside{0, 0, 6, 4};
    EXPECT_EQ(b->Blt(nullptr, a.get(), &whole), kDrawOk);
    EXPECT_EQ(b->Blt(nullptr, a.get(), &outside), kDrawErrInvalidRect);
    // The rectangle that is too wide for a fits in b, which is 10 x 8. A null rectangle stands for
    // the whole surface.
    EXPECT_EQ(b->Blt(&outside, a.get(), nullptr), kDrawOk);
    const RECT off{8, 0, 12, 4};
    // Unlike StretchPixels, Blt refuses a destination that leaves the surface instead of clipping
    // it.
    EXPECT_EQ(b->Blt(&off, a.get(), nullptr), kDrawErrInvalidRect);
    EXPECT_EQ(b->Blt(nullptr, nullptr, nullptr), kDrawErrInvalidParams);
}

}  // namespace
