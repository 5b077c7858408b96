/*
 * Tests an 8-bit plane of alpha values: its creation, filling, copying, blitting and its way
 * through a BMP file. Rows are stored top-down without padding, so expected values can be worked
 * out from plain byte offsets. Calls report their outcome as small integers with 0 for success,
 * and the tests pin which code each refusal gives. In blits the last argument picks the operation:
 * 0 copies and 1 adds with saturation.
 */
#include "engine/graphics/CAlphaPlane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

TEST(AlphaPlane, CreateLaysOutAlignedUnpaddedRows)
{
    CAlphaPlane plane;
    ASSERT_EQ(plane.Create(3, 2), 0);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(plane.GetBits()) % 8, 0u);
    EXPECT_EQ(plane.GetLine(0), plane.GetBits());
    EXPECT_EQ(plane.GetLine(1), plane.GetBits() + 3);
    // A plane that already has storage refuses another Create with 1. The six zeros counted below
    // show that fresh storage is cleared.
    EXPECT_EQ(plane.Create(3, 2), 1);
    EXPECT_EQ(std::count(plane.GetBits(), plane.GetBits() + 6, 0), 6);
    plane.Free();
    EXPECT_TRUE(plane.IsEmpty());
    EXPECT_EQ(plane.GetLine(0), nullptr);
    EXPECT_EQ(plane.Create(-1, 2), 2);
    // 70000 * 70000 is 4,900,000,000, more than 32 bits can hold, so the product must not be
    // allowed to wrap to a small size.
    EXPECT_EQ(plane.Create(70000, 70000), 2);
}

TEST(AlphaPlane, CreationFromPictures)
{
    const std::uint8_t bottomUp[] = {1, 2, 3, 4, 5, 6};
    CAlphaPlane plane;
    ASSERT_EQ(plane.CreateFromBottomUp(3, 2, bottomUp), 0);
    EXPECT_EQ(plane.GetLine(0)[0], 4);
    EXPECT_EQ(plane.GetLine(1)[2], 3);

    const std::uint8_t pixels[] = {10, 0, 0, 20, 0, 0, 30, 0, 0, 40, 0, 0};
    CAlphaPlane blue;
    ASSERT_EQ(blue.CreateFrom24(pixels, 2, 2), 0);
    EXPECT_EQ(blue.GetLine(0)[1], 20);
    EXPECT_EQ(blue.GetLine(1)[0], 30);
}

TEST(AlphaPlane, CopyBitsChecksTheCount)
{
    std::vector<std::uint8_t> bytes(12, 7);
    CAlphaPlane plane;
    EXPECT_EQ(plane.CopyBits(bytes.data(), 12), 1);
    ASSERT_EQ(plane.Create(4, 3), 0);
    // A count that differs from 4 * 3 is refused before anything is written, so the plane still
    // holds zeros.
    EXPECT_EQ(plane.CopyBits(bytes.data(), 11), 2);
    EXPECT_EQ(plane.GetLine(0)[0], 0);
    EXPECT_EQ(plane.CopyBits(bytes.data(), 12), 0);
    EXPECT_EQ(plane.GetLine(2)[3], 7);
}

TEST(AlphaPlane, FillAndFillRect)
{
    CAlphaPlane plane;
    EXPECT_EQ(plane.FillRect(0, 0, 1, 1, 9), 1);
    ASSERT_EQ(plane.Create(5, 4), 0);
    plane.Fill(3);
    EXPECT_EQ(plane.FillRect(5, 0, 2, 2, 9), 1);
    // The rectangle covers x from -1 to 1 and y from -1 to 0. After the cut two pixels remain,
    // (0,0) and (1,0).
    EXPECT_EQ(plane.FillRect(-1, -1, 3, 2, 9), 0);
    EXPECT_EQ(plane.GetLine(0)[0], 9);
    EXPECT_EQ(plane.GetLine(0)[1], 9);
    EXPECT_EQ(plane.GetLine(0)[2], 3);
    EXPECT_EQ(plane.GetLine(1)[0], 3);
}

TEST(AlphaPlane, BltResultsComeInTheirOrder)
{
    CAlphaPlane empty, plane, source;
    ASSERT_EQ(plane.Create(4, 4), 0);
    ASSERT_EQ(source.Create(4, 4), 0);
    CAlphaPlane otherEmpty;
    // Operation 7 is not one the plane knows, but the earlier checks win: empty destination gives
    // 2, empty source 3, nothing left after clipping 4. An unknown operation is reported as 1 once
    // those have passed.
    EXPECT_EQ(empty.Blt(0, 0, 4, 4, &otherEmpty, 0, 0, 7), 2);
    EXPECT_EQ(plane.Blt(0, 0, 4, 4, &otherEmpty, 0, 0, 7), 3);
    EXPECT_EQ(plane.Blt(9, 0, 4, 4, &source, 0, 0, 7), 4);
    source.Fill(5);
    EXPECT_EQ(plane.Blt(0, 0, 4, 4, &source, 0, 0, 2), 1);
    EXPECT_EQ(plane.GetLine(0)[0], 0);
}

TEST(AlphaPlane, SaturatingAddMatchesMinOverEveryWidth)
{
    std::mt19937 random(3);
    // Widths 1 to 9 lie below, at and above eight bytes, so both a block-wise path and its
    // leftover bytes get exercised.
    for (int width = 1; width <= 9; ++width) {
        CAlphaPlane dst, src;
        ASSERT_EQ(dst.Create(width + 3, 2), 0);
        ASSERT_EQ(src.Create(width + 3, 2), 0);
        for (int pass = 0; pass < 200; ++pass) {
            std::vector<std::uint8_t> a(static_cast<std::size_t>(width + 3) * 2), b(a.size());
            for (auto& v : a)
                v = static_cast<std::uint8_t>(random());
            for (auto& v : b)
                v = static_cast<std::uint8_t>(random());
            src.CopyBits(a.data(), a.size());
            dst.CopyBits(b.data(), b.size());
            // The destination starts at column 1 and the source at column 2, so the row starts are
            // unaligned and destination x takes source x + 1.
            ASSERT_EQ(dst.Blt(1, 0, width, 2, &src, 2, 0, 1), 0);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < width + 3; ++x) {
                    const std::size_t i = static_cast<std::size_t>(y) * (width + 3) + x;
                    // Bytes outside the rectangle must keep their old value, which catches a block
                    // write that runs past either edge.
                    const int expect = (x >= 1 && x < 1 + width && x + 1 < width + 3)
                                           ? std::min(255, b[i] + a[i + 1])
                                           : b[i];
                    ASSERT_EQ(dst.GetLine(y)[x], expect) << width << " " << x << "," << y;
                }
        }
    }
    CAlphaPlane dst, src;
    ASSERT_EQ(dst.Create(7, 1), 0);
    ASSERT_EQ(src.Create(7, 1), 0);
    // 56 + 200 is 256, the smallest sum that no longer fits a byte. Wrapping would give 0 where
    // 255 is wanted.
    dst.Fill(56);
    src.Fill(200);
    ASSERT_EQ(dst.Blt(0, 0, 7, 1, &src, 0, 0, 1), 0);
    EXPECT_EQ(std::count(dst.GetBits(), dst.GetBits() + 7, 255), 7);
}

TEST(AlphaPlane, NegativeDestinationCutsTheSource)
{
    CAlphaPlane dst, src;
    ASSERT_EQ(dst.Create(6, 6), 0);
    ASSERT_EQ(src.Create(6, 6), 0);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            src.GetLine(y)[x] = static_cast<std::uint8_t>(10 * y + x);
    // Two columns and two rows fall off the destination, so the source start moves from 1,1 to 3,3
    // and the size drops to 3x3. Destination 0,0 thus gets 33 and 2,2 gets 55.
    ASSERT_EQ(dst.Blt(-2, -2, 5, 5, &src, 1, 1, 0), 0);
    EXPECT_EQ(dst.GetLine(0)[0], 33);
    EXPECT_EQ(dst.GetLine(2)[2], 55);
    EXPECT_EQ(dst.GetLine(0)[3], 0);
    EXPECT_EQ(dst.GetLine(3)[0], 0);
}

TEST(AlphaPlane, OverlappingBltOntoItselfReadsBeforeWriting)
{
    CAlphaPlane plane;
    ASSERT_EQ(plane.Create(4, 4), 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            plane.GetLine(y)[x] = static_cast<std::uint8_t>(10 * y + x);
    // Copying forward in place would carry the 0 from the corner down the diagonal: 1,1 would be
    // overwritten before it is read for 2,2. The 11 and 22 below show the old values were used.
    ASSERT_EQ(plane.Blt(1, 1, 3, 3, &plane, 0, 0, 0), 0);
    EXPECT_EQ(plane.GetLine(3)[3], 22);
    EXPECT_EQ(plane.GetLine(1)[1], 0);
    EXPECT_EQ(plane.GetLine(2)[2], 11);
}

}  // namespace

#include "engine/graphics/CDIB.h"

#include <filesystem>
#include <unistd.h>

namespace {

TEST(AlphaPlane, SaveAsBmpWritesGreyAndLoadTakesTheFirstChannel)
{
    CAlphaPlane plane;
    ASSERT_EQ(plane.Create(5, 3), 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            plane.GetLine(y)[x] = static_cast<std::uint8_t>(40 * y + 7 * x);
    // The process id keeps test runs that happen at the same time from sharing a file.
    const auto path = std::filesystem::temp_directory_path() / ("moriha2_plane_" + std::to_string(::getpid()) + ".bmp");
    ASSERT_EQ(plane.SaveAsBmp(path.string().c_str()), 0);
    CDIB grey;
    ASSERT_EQ(grey.Read(path.string().c_str(), nullptr), 0);
    // The pixel at x = 4, y = 2 is 40 * 2 + 7 * 4 = 108, repeated in the colour channels.
    EXPECT_EQ(grey.PixelAddress(4, 2)[0], 108);
    EXPECT_EQ(grey.PixelAddress(4, 2)[2], 108);
    CAlphaPlane back;
    ASSERT_EQ(back.Load(path.string().c_str(), nullptr), 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(back.GetLine(y)[x], plane.GetLine(y)[x]);
    // A plane that already holds a picture refuses the load with 1, the same code a missing file
    // gives.
    EXPECT_EQ(back.Load(path.string().c_str(), nullptr), 1);
    CAlphaPlane missing;
    EXPECT_EQ(missing.Load("/nonexistent-folder/none.bmp", nullptr), 1);
    std::filesystem::remove(path);
}

}  // namespace
