/*
 * Checks a drawing surface through its public calls: creation, filling, loading, saving, copying
 * to and from a DIB, attaching and dirty tracking. The parameterised tests run once per pixel
 * format and read locked pixels back through that format's own type, while the plain tests cover
 * format code 0, where no platform surface exists and the object acts as a DIB. Picture tests
 * first write a small BMP to a temporary folder and then load it. Status calls return 0 for
 * success and 1 for refusal, and a surface must be released before it can be created or loaded
 * again.
 */
#include "engine/graphics/CDirectDrawSurface.h"

#include "tools/picture/BmpWriter.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

using platform::kPixelFormat555;
using platform::kPixelFormat565;
using platform::kPixelFormat888;
using platform::kPixelFormat8888;

class SurfaceFormats : public testing::TestWithParam<int> {};

// Walks one object through its whole life. A second Create on a live surface is refused with 1,
// and Release drops the platform surface and the alpha plane together, after which Lock gives
// null.
TEST_P(SurfaceFormats, CreateGivesVisibleSizePitchAndSpareRows)
{
    const int code = GetParam();
    CDirectDrawSurface surface;
    ASSERT_EQ(surface.Create(100, 50, CDirectDrawSurface::kCapsSystemMemory, code), 0);
    EXPECT_EQ(surface.GetPixelFormat(), code);
    EXPECT_EQ(surface.GetWidth(), 100);
    EXPECT_EQ(surface.GetHeight(), 50);
    // A lower bound, because a row may be padded; callers have to step rows by GetPitch and not by
    // width times pixel size.
    EXPECT_GE(surface.GetPitch(), 100 * platform::BytesPerPixel(code));
    platform::SurfaceDesc desc;
    surface.GetSurface()->GetSurfaceDesc(&desc);
    // The platform surface is two rows taller than asked, 50 + 2 = 52, while GetHeight and the
    // alpha plane keep to the visible 50.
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
    // Fill marks the whole visible area dirty. The right and bottom edges are exclusive, so a 5 x
    // 3 surface gives {0, 0, 5, 3} without the spare rows.
    EXPECT_EQ(dirty, (RECT{0, 0, 5, 3}));
    const std::uint8_t* bits = surface.Lock();
    // The visitor turns the run-time code into a type, so one generic lambda checks each format.
    // Pure green has to come out as exactly the format's key value, T::kKey.
    platform::VisitPixelFormat(code, [&](auto t) {
        using T = decltype(t);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(T::Load(bits + y * surface.GetPitch() + x * T::kBytes), T::kKey);
    });
    surface.Unlock();
}

// Puts the picture in a folder named after the process id, so test processes running side by side
// do not overwrite each other's files. Reusing a name replaces the earlier file. The write is
// checked with EXPECT because ASSERT needs a function that returns void.
std::string WriteFixture(const std::string& name, const tools::Picture& p, tools::BmpKind kind)
{
    const auto dir = std::filesystem::temp_directory_path() / ("moriha2_surface_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / name).string();
    EXPECT_TRUE(tools::WriteBytes(path, tools::EncodeBmp(p, kind)));
    return path;
}

// A 3 x 2 picture: pure green, white, black / red, green 0x80, blue.
tools::Picture Sample(bool alpha)
{
    tools::Picture p(3, 2);
    p.SetPixel(0, 0, 0, 255, 0);
    p.SetPixel(1, 0, 255, 255, 255);
    p.SetPixel(2, 0, 0, 0, 0);
    p.SetPixel(0, 1, 255, 0, 0);
    p.SetPixel(1, 1, 0, 0x80, 0);
    p.SetPixel(2, 1, 0, 0, 255);
    // Alpha runs 1 to 6 in row order, so plane byte i should read i + 1, and a flipped or shifted
    // plane shows at once.
    if (alpha)
        p.alpha = {1, 2, 3, 4, 5, 6};
    return p;
}

// Writes one picture in three BMP kinds, with and without alpha, and loads each into a fresh
// surface. The source always carries alpha; for the Rgb24 kind the loaded surface must report none
// and its plane must read 0.
TEST_P(SurfaceFormats, LoadConvertsPixelsAndKeepsTheirAlpha)
{
    const int code = GetParam();
    struct Kind {
        tools::BmpKind kind;
        int hasAlpha;
    };
    for (const Kind k : {Kind{tools::BmpKind::Rgb24, 0}, Kind{tools::BmpKind::Rgb24Alpha, 1}, Kind{tools::BmpKind::Rgba32, 1}}) {
        const tools::Picture p = Sample(true);
        const std::string path = WriteFixture("sample.bmp", p, k.kind);
        CDirectDrawSurface surface;
        ASSERT_EQ(surface.Load(path.c_str(), nullptr, code), 0);
        EXPECT_EQ(surface.GetWidth(), 3);
        EXPECT_EQ(surface.GetHeight(), 2);
        EXPECT_EQ(surface.HasAlpha(), k.hasAlpha);
        EXPECT_EQ(surface.GetFileName(), path);
        // Loading does not count as a change, unlike Fill and CopyFromDIB, which mark the surface
        // dirty.
        EXPECT_EQ(surface.IsDirty(), 0);
        const CAlphaPlane& plane = surface.GetAlphaPlane();
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(plane.GetBits()[i], k.hasAlpha ? i + 1 : 0);
        const std::uint8_t* bits = surface.Lock();
        platform::VisitPixelFormat(code, [&](auto t) {
            using T = decltype(t);
            // Row 0 is the top of the picture here, whatever row order the BMP file uses.
            auto at = [&](int x, int y) { return T::Load(bits + y * surface.GetPitch() + x * T::kBytes); };
            EXPECT_EQ(at(0, 0), T::kKey);
            EXPECT_TRUE(T::IsKey(at(0, 0)));
            EXPECT_EQ(at(1, 0), T::FromRgb(255, 255, 255));
            EXPECT_EQ(at(2, 0), 0u);
            EXPECT_EQ(at(0, 1), T::FromRgb(255, 0, 0));
            EXPECT_EQ(at(1, 1), T::FromRgb(0, 0x80, 0));
            // Half green must not collapse into the key; only the pure green pixel at (0, 0) is
            // tested as one.
            EXPECT_FALSE(T::IsKey(at(1, 1)));
            EXPECT_EQ(at(2, 1), T::FromRgb(0, 0, 255));
        });
        surface.Unlock();
        // The surface is already loaded, so a second Load is refused even though the file is good.
        EXPECT_EQ(surface.Load(path.c_str(), nullptr, code), 1);
    }
}

// Sends a picture through file, surface, file and DIB. The DIB bytes are in blue, green, red
// order, so the blue pixel at (2, 1) has 255 in byte 0. A path that cannot be opened makes SaveBmp
// return 1.
TEST_P(SurfaceFormats, SaveBmpWritesTheVisiblePixels)
{
    const int code = GetParam();
    const std::string path = WriteFixture("in.bmp", Sample(false), tools::BmpKind::Rgb24);
    CDirectDrawSurface surface;
    ASSERT_EQ(surface.Load(path.c_str(), nullptr, code), 0);
    const std::string out = path + ".out.bmp";
    ASSERT_EQ(surface.SaveBmp(out.c_str()), 0);
    CDIB back;
    ASSERT_EQ(back.Read(out.c_str(), nullptr), 0);
    ASSERT_EQ(back.GetWidth(), 3);
    ASSERT_EQ(back.GetHeight(), 2);
    // Through the format and back: pure green and the primaries survive every format.
    const std::uint8_t* g = back.PixelAddress(0, 0);
    EXPECT_EQ(g[0], 0);
    EXPECT_EQ(g[1], 255);
    EXPECT_EQ(g[2], 0);
    const std::uint8_t* b = back.PixelAddress(2, 1);
    EXPECT_EQ(b[0], 255);
    EXPECT_EQ(b[2], 0);
    EXPECT_EQ(surface.SaveBmp("/nonexistent-folder/x.bmp"), 1);
}

TEST_P(SurfaceFormats, CopyFromDibNeedsTheSameSize)
{
    const int code = GetParam();
    CDirectDrawSurface surface;
    ASSERT_EQ(surface.Create(3, 2, CDirectDrawSurface::kCapsSystemMemory, code), 0);
    CDIB wrong;
    ASSERT_EQ(wrong.Create(3, 3, 1, 24), 0);
    // One row too many is enough for refusal, and the refused copy must leave the dirty state
    // untouched.
    EXPECT_EQ(surface.CopyFromDIB(wrong), 1);
    EXPECT_EQ(surface.IsDirty(), 0);
    CDIB right;
    ASSERT_EQ(right.Create(3, 2, 1, 24), 0);
    right.FillRect(0, 0, 3, 2, 0, 255, 0);
    EXPECT_EQ(surface.CopyFromDIB(right), 0);
    EXPECT_EQ(surface.IsDirty(), 1);
    const std::uint8_t* bits = surface.Lock();
    platform::VisitPixelFormat(code, [&](auto t) {
        using T = decltype(t);
        // Reads the last pixel, (2, 1), which is right only if the copy used the surface's pitch
        // and reached the end of the last row.
        EXPECT_EQ(T::Load(bits + surface.GetPitch() + 2 * T::kBytes), T::kKey);
    });
    surface.Unlock();
    CDIB copy;
    ASSERT_EQ(copy.Create(3, 2, 1, 24), 0);
    EXPECT_EQ(copy.CopyFromSurface(surface), 0);
    EXPECT_EQ(copy.PixelAddress(1, 1)[1], 255);
    // The size rule holds in the other direction too: a 3 x 3 DIB refuses a 3 x 2 surface.
    EXPECT_EQ(wrong.CopyFromSurface(surface), 1);
}

// Code 0 is left out because these tests rely on a platform surface and a format type to visit.
INSTANTIATE_TEST_SUITE_P(AllFormats, SurfaceFormats,
                         testing::Values(kPixelFormat8888, kPixelFormat888, kPixelFormat565, kPixelFormat555));

TEST(Surface, CodeZeroIsAPlainDib)
{
    CDirectDrawSurface surface;
    ASSERT_EQ(surface.Create(7, 4, CDirectDrawSurface::kCapsSystemMemory, 0), 0);
    EXPECT_EQ(surface.GetSurface(), nullptr);
    EXPECT_EQ(surface.GetWidth(), 7);
    // Rows are 24-bit and padded to four bytes: 7 * 3 = 21, rounded up to 24.
    EXPECT_EQ(surface.GetPitch(), 24);
    EXPECT_EQ(surface.Lock(), surface.GetBits());
    // Without a platform surface the request for video memory has no effect, and the caps stay at
    // system memory.
    surface.SetMemoryCaps(CDirectDrawSurface::kCapsVideoMemory);
    EXPECT_EQ(surface.GetMemoryCaps(), CDirectDrawSurface::kCapsSystemMemory);
    surface.Fill(1, 2, 3);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 7; ++x) {
            const std::uint8_t* p = surface.PixelAddress(x, y);
            // Fill takes red, green, blue, but the bytes lie in memory as blue, green, red, so
            // Fill(1, 2, 3) reads back as 3, 2, 1.
            EXPECT_EQ(p[0], 3);
            EXPECT_EQ(p[1], 2);
            EXPECT_EQ(p[2], 1);
        }
}

TEST(Surface, LoadOfAMissingPictureCreatesNothing)
{
    CDirectDrawSurface surface;
    EXPECT_EQ(surface.Load("/nonexistent-folder/missing.bmp", nullptr, kPixelFormat565), 1);
    EXPECT_EQ(surface.GetSurface(), nullptr);
    // A failed load leaves the name at "none" and does not record the path that was tried.
    EXPECT_EQ(surface.GetFileName(), "none");
    EXPECT_EQ(surface.Load("/nonexistent-folder/missing.bmp", nullptr, 0), 1);
}

TEST(Surface, CodeZeroLoadIsTheDibRead)
{
    const std::string path = WriteFixture("plain.bmp", Sample(true), tools::BmpKind::Rgba32);
    CDirectDrawSurface surface;
    ASSERT_EQ(surface.Load(path.c_str(), nullptr, 0), 0);
    EXPECT_EQ(surface.GetSurface(), nullptr);
    EXPECT_EQ(surface.GetWidth(), 3);
    EXPECT_EQ(surface.HasAlpha(), 1);
    // With code 0 the name is kept without its folder, whereas a load into a real format keeps the
    // full path.
    EXPECT_EQ(surface.GetFileName(), "plain.bmp");
    EXPECT_EQ(surface.PixelAddress(0, 0)[1], 255);
}

TEST(Surface, AttachTakesOverAPlatformSurfaceWithoutAPlane)
{
    std::unique_ptr<platform::DrawSurface> frame;
    ASSERT_EQ(platform::MemorySurface::Create(16, 8, kPixelFormat8888, platform::kCapsSystemMemory, &frame), 0);
    // Taken before the move, since frame is empty afterwards; it proves that the surface holds the
    // same object and not a copy.
    platform::DrawSurface* raw = frame.get();
    CDirectDrawSurface surface;
    surface.Attach(std::move(frame), kPixelFormat8888);
    EXPECT_EQ(surface.GetSurface(), raw);
    EXPECT_EQ(surface.GetPixelFormat(), kPixelFormat8888);
    EXPECT_NE(surface.Lock(), nullptr);
    // 16 pixels of 4 bytes make 64.
    EXPECT_EQ(surface.GetStride(), 64);
    EXPECT_TRUE(surface.GetAlphaPlane().IsEmpty());
    platform::PixelView dc;
    EXPECT_EQ(surface.GetDC(&dc), 0);
    EXPECT_EQ(dc.width, 16);
}

TEST(Surface, DirtyRectangleUnites)
{
    CDirectDrawSurface surface;
    EXPECT_EQ(surface.IsDirty(), 0);
    // An empty rectangle must not make the surface dirty, nor pull the later union towards the
    // origin.
    surface.AddDirtyRect(0, 0, 0, 0);
    EXPECT_EQ(surface.IsDirty(), 0);
    surface.AddDirtyRect(10, 10, 20, 20);
    surface.AddDirtyRect(5, 15, 12, 30);
    RECT r;
    surface.GetDirtyRect(&r);
    // The arguments are edges, not sizes. The union takes the smaller left and top and the larger
    // right and bottom: 5 from (10, 5), 10 from (10, 15), 20 from (20, 12), 30 from (20, 30).
    EXPECT_EQ(r, (RECT{5, 10, 20, 30}));
    surface.AddDirtyRect(-4, -8, 2, 3);
    surface.GetDirtyRect(&r);
    // Negative edges are kept and not clipped to the surface.
    EXPECT_EQ(r, (RECT{-4, -8, 20, 30}));
    surface.ClearDirtyRect();
    EXPECT_EQ(surface.IsDirty(), 0);
}

TEST(Surface, CreationRefusesImpossibleSizes)
{
    CDirectDrawSurface surface;
    EXPECT_EQ(surface.Create(0, 10, CDirectDrawSurface::kCapsSystemMemory, kPixelFormat8888), 1);
    EXPECT_EQ(surface.Create(10, -1, CDirectDrawSurface::kCapsSystemMemory, kPixelFormat8888), 1);
    // Adding the two spare rows to this height would pass the int range, so it has to be refused
    // before any size is computed.
    EXPECT_EQ(surface.Create(10, 0x7FFFFFFF, CDirectDrawSurface::kCapsSystemMemory, kPixelFormat8888), 1);
    EXPECT_EQ(surface.Create(10, 10, CDirectDrawSurface::kCapsSystemMemory, 1234), 1);
    // The same object is used for each attempt, so this also shows that no earlier refusal left a
    // surface behind, which would itself make later calls return 1.
    EXPECT_EQ(surface.GetSurface(), nullptr);
    EXPECT_EQ(surface.Create(-3, 5, CDirectDrawSurface::kCapsSystemMemory, 0), 1);
}

}  // namespace
