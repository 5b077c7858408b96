// The sample game's weather pictures, drawn from their recipes and packed
// into its gra.arc, loaded and drawn as the play starts the weather.
#include "game/presentation/weather/CEasyLeaf.h"
#include "game/presentation/weather/CEasyRain.h"
#include "game/presentation/weather/CEasySnow.h"
#include "game/presentation/weather/WeatherStart.h"

#include "engine/core/CReceiverList.h"
#include "engine/core/CTaskHost.h"
#include "engine/core/CTaskManager.h"
#include "engine/util/StdRandom.h"
#include "game/runtime/files/CFileAccess.h"
#include "platform/display/PixelFormat.h"
#include "tests/support/TestTaskHost.h"

#include <gtest/gtest.h>

namespace {

using TestHost = testsupport::TestTaskHost;

// Counts pixels with a colour byte other than 0, so it needs a surface of four bytes per pixel
// that was filled with black. The fourth byte is left out, as it holds no colour.
int ChangedPixels(CDirectDrawSurface& s)
{
    const std::uint8_t* p = s.Lock();
    int n = 0;
    for (int y = 0; y < s.GetHeight(); ++y)
        for (int x = 0; x < s.GetWidth(); ++x)
            n += (p[y * s.GetPitch() + 4 * x] | p[y * s.GetPitch() + 4 * x + 1] | p[y * s.GetPitch() + 4 * x + 2]) != 0;
    s.Unlock();
    return n;
}

TEST(SampleWeather, PicturesAndStripsFromThePictureArchive)
{
    TestHost host;
    CFileAccess files;
    ASSERT_EQ(files.OpenArchive(kArchivePicture, MORIHA2_SAMPLE_DIR "/gra.arc", kDataArchiveKey), 1);
    // Captures the open archive by reference, so files must outlive each start that loads through
    // it.
    const WeatherPictureLoader load = [&](std::string_view name, CDirectDrawSurface* s) { files.LoadSurface(name, s); };
    CEasyRain rain;
    CEasySnow snow;
    CEasyLeaf leaf;
    WeatherSettings on = DefaultWeatherSettings();
    on.snow.on = 1;
    on.leaf.on = 1;
    StdSrand(2);

    for (int effect = 0; effect < 3; ++effect) {
        SCOPED_TRACE(effect);
        CDirectDrawSurface back;
        ASSERT_EQ(back.Create(800, 600, CDirectDrawSurface::kCapsSystemMemory, platform::kPixelFormat8888), 0);
        back.Fill(0, 0, 0);
        if (effect == 0)
            StartRain(rain, on.rain, &back, 1);
        else if (effect == 1)
            StartSnow(snow, on.snow, &back, 1, load);
        else
            StartLeaf(leaf, on.leaf, &back, 1, load);
        // The start has linked the effect to the host's tasks, so running phase 1 draws it on
        // back.
        host.tasks.Run(1);
        EXPECT_GT(ChangedPixels(back), 500);
        // The surface back dies at the end of each pass, so the effect that draws on it is ended
        // and removed first.
        rain.End();
        snow.End();
        leaf.End();
        host.tasks.RemoveKilled();
    }
    EXPECT_EQ(snow.GetPicture(0)->GetWidth(), 12);
    EXPECT_EQ(snow.GetPicture(2)->GetWidth(), 32);
    // Each strip holds exactly the frames its description names.
    const int widths[3] = {480, 640, 896};
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(leaf.GetPicture(n)->GetWidth(), widths[n]);
        EXPECT_EQ(leaf.GetSprite(n).frameWidth * leaf.GetSprite(n).frameCount, widths[n]);
        EXPECT_EQ(leaf.GetPicture(n)->GetHeight(), leaf.GetSprite(n).frameHeight);
    }
}

} // namespace
