/*
 * Checks that a MemoryPresenter copies only the presented rectangle from the back buffer into its
 * picture, and records the clipped rectangle and the number of calls. It also checks the colour
 * masks per format and the replaceable presenter factory. The factory is global state, so a test
 * that installs one has to remove it again.
 */
#include "platform/display/Presenter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Presenter, KeepsOnlyTheRectangleItWasGiven)
{
    for (int format : {555, 565, 888, 8888}) {
        platform::MemoryPresenter p(nullptr, 16, 8, format);
        const int bpp = platform::BytesPerPixel(format);
        ASSERT_EQ(p.GetPitch(), 16 * bpp);
        std::vector<std::uint8_t> back(static_cast<std::size_t>(16 * 8 * bpp), 0xAB);
        EXPECT_EQ(p.Present(back.data(), 16 * bpp, RECT{2, 1, 5, 3}), 0);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x) {
                // Right and bottom are exclusive: {2, 1, 5, 3} covers columns 2 to 4 and rows 1 to
                // 2. The rest must still be 0.
                const bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
                EXPECT_EQ(p.GetPicture()[y * p.GetPitch() + x * bpp], inside ? 0xAB : 0) << format << " " << x << "," << y;
            }
        // A rectangle reaching outside is cut to the picture.
        p.Present(back.data(), 16 * bpp, RECT{-5, 6, 30, 40});
        EXPECT_EQ(p.GetLastRect(), (RECT{0, 6, 16, 8}));
        // Nothing left after cutting: nothing copied, still a present.
        p.Present(back.data(), 16 * bpp, RECT{20, 0, 30, 5});
        EXPECT_EQ(p.GetLastRect(), (RECT{}));
        EXPECT_EQ(p.GetPresentCount(), 3);
    }
}

TEST(Presenter, FormatMasksAreDirectDrawsOwn)
{
    EXPECT_EQ(platform::MasksOfFormat(8888).bitCount, 32u);
    EXPECT_EQ(platform::MasksOfFormat(888).bitCount, 24u);
    EXPECT_EQ(platform::MasksOfFormat(565).greenMask, 0x07E0u);
    EXPECT_EQ(platform::MasksOfFormat(555).redMask, 0x7C00u);
    EXPECT_EQ(platform::MasksOfFormat(0).bitCount, 0u);
}

TEST(Presenter, FactoryIsUsedWhenInstalled)
{
    int made = 0;
    platform::SetPresenterFactory([&](HWND h, int w, int hgt, int f) {
        ++made;
        return std::make_unique<platform::MemoryPresenter>(h, w, hgt, f);
    });
    auto p = platform::CreatePresenter(nullptr, 4, 4, 8888);
    // Removed before the assertions, since the lambda refers to the local counter and must not
    // outlive this test.
    platform::SetPresenterFactory(nullptr);
    EXPECT_EQ(made, 1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetFormat(), 8888);
}

} // namespace
