#include "platform/movie/Yuv420Rows.h"

#include "platform/display/PixelFormat.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <span>
#include <random>
#include <vector>

namespace {

constexpr int kFormats[] = {platform::kPixelFormat8888, platform::kPixelFormat888, platform::kPixelFormatDib,
                            platform::kPixelFormat565, platform::kPixelFormat555};

// Random planes with spare bytes at each row's end, so that a read past
// the picture would show under the sanitizers and change no result.
struct Planes {
    Planes(int w, int h, std::mt19937& rng)
        : yPitch(w + 5), cPitch((w + 1) / 2 + 3), y(static_cast<std::size_t>(yPitch) * h),
          u(static_cast<std::size_t>(cPitch) * ((h + 1) / 2)), v(u.size())
    {
        for (auto* plane : {&y, &u, &v})
            for (auto& b : *plane)
                b = static_cast<std::uint8_t>(rng());
        picture = {y.data(), u.data(), v.data(), yPitch, cPitch, cPitch, w, h};
    }
    int yPitch, cPitch;
    std::vector<std::uint8_t> y, u, v;
    platform::Yuv420Picture picture;
};

// Rows either 32-byte aligned (whole-vector stores may go around the
// cache) or not.
struct Target {
    Target(int w, int h, int format, bool aligned = false)
        : pitch(aligned ? (w * platform::BytesPerPixel(format) + 31) / 32 * 32 + 32
                        : w * platform::BytesPerPixel(format) + 7),
          storage(static_cast<std::size_t>(pitch) * (h + 1) + 32, 0x5A)
    {
        const auto address = reinterpret_cast<std::uintptr_t>(storage.data());
        const std::size_t skip = aligned ? (32 - address % 32) % 32 : 0;
        bytes = std::span<std::uint8_t>(storage.data() + skip, static_cast<std::size_t>(pitch) * (h + 1));
        view = {bytes.data(), pitch, w, h, format};
    }
    bool operator==(const Target& o) const { return std::equal(bytes.begin(), bytes.end(), o.bytes.begin(), o.bytes.end()); }
    int pitch;
    std::vector<std::uint8_t> storage;
    std::span<std::uint8_t> bytes;  // the view's rows and one spare row
    platform::PixelView view;
};

TEST(Yuv420RowsTest, VectorRowsEqualTheFormulaEverywhere)
{
    std::mt19937 rng(7);
    // Widths around the 16-, 32- and 64-pixel blocks, odd heights (a last
    // row alone), and views smaller and larger than the picture.
    for (int format : kFormats)
        for (int w : {1, 2, 15, 16, 17, 31, 32, 33, 34, 35, 36, 46, 63, 64, 65, 66, 67, 68, 101, 127, 128, 129, 131, 191, 200})
            for (int h : {1, 2, 3, 5}) {
                Planes in(w, h, rng);
                for (auto [vw, vh] : {std::pair{w, h}, std::pair{w + 9, h + 2}, std::pair{(w + 1) / 2, h}})
                    for (bool aligned : {false, true}) {
                        Target slow(vw, vh, format, aligned);
                        ASSERT_TRUE(platform::Yuv420ToPixelsPortable(in.picture, slow.view));
                        for (auto form : {platform::Yuv420ToPixelsSse2, platform::Yuv420ToPixelsAvx2,
                                          platform::Yuv420ToPixelsAvx512, platform::Yuv420ToPixels}) {
                            Target fast(vw, vh, format, aligned);
                            if (!form(in.picture, fast.view)) {
                                // Not written by this form or on this processor: untouched.
                                ASSERT_TRUE(fast == Target(vw, vh, format, aligned));
                                continue;
                            }
                            // Whole buffers, padding and the spare row included.
                            ASSERT_TRUE(fast == slow) << "format " << format << " " << w << "x" << h << " into "
                                                      << vw << "x" << vh << (aligned ? " aligned" : "");
                        }
                    }
            }
}

TEST(Yuv420RowsTest, WritesNothingPastTheSmallerSize)
{
    std::mt19937 rng(3);
    Planes in(20, 6, rng);
    Target t(40, 9, platform::kPixelFormat8888);
    ASSERT_TRUE(platform::Yuv420ToPixels(in.picture, t.view));
    for (int y = 0; y < 10; ++y)
        for (int i = 0; i < t.pitch; ++i)
            if (y >= 6 || i >= 80) {
                ASSERT_EQ(t.bytes[static_cast<std::size_t>(y) * t.pitch + i], 0x5A) << y << "," << i;
            }
    EXPECT_EQ(t.bytes[3], 255);  // the fourth byte of 8888
}

TEST(Yuv420RowsTest, UnknownFormatWritesNothing)
{
    std::mt19937 rng(5);
    Planes in(16, 2, rng);
    Target t(16, 2, platform::kPixelFormat8888);
    t.view.format = 8;  // no format
    for (auto form : {platform::Yuv420ToPixels, platform::Yuv420ToPixelsPortable, platform::Yuv420ToPixelsSse2,
                      platform::Yuv420ToPixelsAvx2, platform::Yuv420ToPixelsAvx512})
        EXPECT_FALSE(form(in.picture, t.view));
    EXPECT_FALSE(platform::Yuv420Writes(8));
    // The three-byte formats below AVX-512 stay with libswscale.
    t.view.format = platform::kPixelFormat888;
    EXPECT_FALSE(platform::Yuv420ToPixelsSse2(in.picture, t.view));
    EXPECT_FALSE(platform::Yuv420ToPixelsAvx2(in.picture, t.view));
    EXPECT_TRUE(std::all_of(t.bytes.begin(), t.bytes.end(), [](std::uint8_t b) { return b == 0x5A; }));
    EXPECT_EQ(platform::Yuv420ToPixels(in.picture, t.view), platform::Yuv420Writes(platform::kPixelFormat888));
}

// The colours stay those libswscale gave before: within 2 levels for the
// byte formats over every in-gamut colour of a random picture (clamped
// out-of-gamut ones round differently at the edges and are left out). The
// formula is enough: every vector form gives its bytes.
TEST(Yuv420RowsTest, ColoursWithinTwoOfLibswscale)
{
    constexpr int w = 256, h = 64;
    std::mt19937 rng(11);
    Planes in(w, h, rng);
    for (auto [format, scaled] : {std::pair{platform::kPixelFormat8888, AV_PIX_FMT_BGRA},
                                  std::pair{platform::kPixelFormat888, AV_PIX_FMT_BGR24}}) {
        const int bpp = platform::BytesPerPixel(format);
        Target ours(w, h, format), theirs(w, h, format);
        ASSERT_TRUE(platform::Yuv420ToPixelsPortable(in.picture, ours.view));
        SwsContext* sws =
            sws_getContext(w, h, AV_PIX_FMT_YUV420P, w, h, scaled, SWS_POINT, nullptr, nullptr, nullptr);
        ASSERT_NE(sws, nullptr);
        const std::uint8_t* src[4] = {in.y.data(), in.u.data(), in.v.data(), nullptr};
        const int srcStride[4] = {in.yPitch, in.cPitch, in.cPitch, 0};
        std::uint8_t* dst[4] = {theirs.view.bits, nullptr, nullptr, nullptr};
        const int dstStride[4] = {theirs.pitch, 0, 0, 0};
        ASSERT_EQ(sws_scale(sws, src, srcStride, 0, h, dst, dstStride), h);
        sws_freeContext(sws);
        int compared = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::uint8_t* a = ours.view.Row(y) + bpp * x;
                const std::uint8_t* b = theirs.view.Row(y) + bpp * x;
                bool clamped = false;
                for (int k = 0; k < 3; ++k)
                    clamped = clamped || a[k] <= 2 || a[k] >= 253;
                if (clamped)
                    continue;
                ++compared;
                for (int k = 0; k < 3; ++k)
                    ASSERT_LE(std::abs(a[k] - b[k]), 2) << format << ": channel " << k << " at " << x << "," << y;
            }
        EXPECT_GT(compared, w * h / 8);
        if (bpp == 4) {
            EXPECT_EQ(ours.view.Row(h - 1)[4 * w - 1], 255);
        }
    }
}

}  // namespace
