#include "engine/graphics/CDirectDrawSurface.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using platform::kPixelFormat555;
using platform::kPixelFormat565;
using platform::kPixelFormat888;
using platform::kPixelFormat8888;

class SurfaceFormats : public testing::TestWithParam<int> {};

TEST_P(SurfaceFormats, CreateGivesVisibleSizePitchAndSpareRows)
{
    const int code = GetParam();
    CDirectDrawSurface surface;
    ASSERT_EQ(surface.Create(100, 50, CDirectDrawSurface::kCapsSystemMemory, code), 0);
    EXPECT_EQ(surface.GetPixelFormat(), code);
    EXPECT_EQ(surface.GetWidth(), 100);
    EXPECT_EQ(surface.GetHeight(), 50);
    EXPECT_GE(surface.GetPitch(), 100 * platform::BytesPerPixel(code));
    platform::SurfaceDesc desc;
    surface.GetSurface()->GetSurfaceDesc(&desc);
    EXPECT_EQ(desc.height, 52);
    EXPECT_EQ(surface.HasAlpha(), 1);
    EXPECT_EQ(surface.GetAlphaPlane().GetWidth(), 100);
    EXPECT_EQ(surface.GetAlphaPlane().GetHeight(), 50);
    std::uint8_t* bits = surface.Lock();
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(surface.Unlock(), 0);
    EXPECT_EQ(surface.Create(10, 10, CDirectDrawSurface::kCapsSystemMemory, code), 1);
    surface.Release();
    EXPECT_EQ(surface.GetSurface(), nullptr);
    EXPECT_EQ(surface.Lock(), nullptr);
    EXPECT_TRUE(surface.GetAlphaPlane().IsEmpty());
}

TEST_P(SurfaceFormats, FillWritesTheColourInTheFormat)
{
    const int code = GetParam();
    CDirectDrawSurface surface;
    ASSERT_EQ(surface.Create(5, 3, CDirectDrawSurface::kCapsSystemMemory, code), 0);
    surface.Fill(0, 255, 0);
    RECT dirty;
    surface.GetDirtyRect(&dirty);
    EXPECT_EQ(dirty, (RECT{0, 0, 5, 3}));
    const std::uint8_t* bits = surface.Lock();
    platform::VisitPixelFormat(code, [&](auto t) {
        using T = decltype(t);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(T::Load(bits + y * surface.GetPitch() + x * T::kBytes), T::kKey);
    });
    surface.Unlock();
}

INSTANTIATE_TEST_SUITE_P(AllFormats, SurfaceFormats,
                         testing::Values(kPixelFormat8888, kPixelFormat888, kPixelFormat565, kPixelFormat555));

TEST(Surface, CodeZeroIsAPlainDib)
{
    CDirectDrawSurface surface;
    ASSERT_EQ(surface.Create(7, 4, CDirectDrawSurface::kCapsSystemMemory, 0), 0);
    EXPECT_EQ(surface.GetSurface(), nullptr);
    EXPECT_EQ(surface.GetWidth(), 7);
    EXPECT_EQ(surface.GetPitch(), 24);
    EXPECT_EQ(surface.Lock(), surface.GetBits());
    surface.SetMemoryCaps(CDirectDrawSurface::kCapsVideoMemory);
    EXPECT_EQ(surface.GetMemoryCaps(), CDirectDrawSurface::kCapsSystemMemory);
    surface.Fill(1, 2, 3);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 7; ++x) {
            const std::uint8_t* p = surface.PixelAddress(x, y);
            EXPECT_EQ(p[0], 3);
            EXPECT_EQ(p[1], 2);
            EXPECT_EQ(p[2], 1);
        }
}

TEST(Surface, DirtyRectangleUnites)
{
    CDirectDrawSurface surface;
    EXPECT_EQ(surface.IsDirty(), 0);
    surface.AddDirtyRect(0, 0, 0, 0);
    EXPECT_EQ(surface.IsDirty(), 0);
    surface.AddDirtyRect(10, 10, 20, 20);
    surface.AddDirtyRect(5, 15, 12, 30);
    RECT r;
    surface.GetDirtyRect(&r);
    EXPECT_EQ(r, (RECT{5, 10, 20, 30}));
    surface.AddDirtyRect(-4, -8, 2, 3);
    surface.GetDirtyRect(&r);
    EXPECT_EQ(r, (RECT{-4, -8, 20, 30}));
    surface.ClearDirtyRect();
    EXPECT_EQ(surface.IsDirty(), 0);
}

TEST(Surface, CreationRefusesImpossibleSizes)
{
    CDirectDrawSurface surface;
    EXPECT_EQ(surface.Create(0, 10, CDirectDrawSurface::kCapsSystemMemory, kPixelFormat8888), 1);
    EXPECT_EQ(surface.Create(10, -1, CDirectDrawSurface::kCapsSystemMemory, kPixelFormat8888), 1);
    EXPECT_EQ(surface.Create(10, 0x7FFFFFFF, CDirectDrawSurface::kCapsSystemMemory, kPixelFormat8888), 1);
    EXPECT_EQ(surface.Create(10, 10, CDirectDrawSurface::kCapsSystemMemory, 1234), 1);
    EXPECT_EQ(surface.GetSurface(), nullptr);
    EXPECT_EQ(surface.Create(-3, 5, CDirectDrawSurface::kCapsSystemMemory, 0), 1);
}

}  // namespace
