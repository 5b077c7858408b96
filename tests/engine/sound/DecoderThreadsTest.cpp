// The decoders are read on the stream timer's thread while the main thread
// asks for the position, moves the loop point or rewinds.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "SoundTestSupport.h"
#include "engine/sound/CMp3.h"
#include "engine/sound/COggVorbis.h"

using soundtest::Bytes;

TEST(DecoderThreads, OggPositionAndLoopPointWhileReading)
{
    const auto& f = soundtest::ShortMonoOgg();
    COggVorbis ogg;
    ASSERT_EQ(ogg.OpenCopy(f.file.data(), static_cast<DWORD>(f.file.size())), 0);
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        Bytes target(8820);
        for (int i = 0; i < 300; ++i)
            ogg.Read(target.data(), static_cast<DWORD>(target.size()), i % 3 == 0);
        stop = true;
    });
    double sum = 0;
    DWORD lp = 0;
    while (!stop) {
        sum += ogg.TellSeconds();
        ogg.SetLoopPoint(lp = (lp + 37) % 250);
    }
    reader.join();
    EXPECT_GE(sum, 0.0);
}

TEST(DecoderThreads, Mp3RewindWhileCopying)
{
    const Bytes wave = tools::BuildPcmWave(2, 22050, 16, tools::MakeTonePcm(22050, 2, 16, {{440, 30000}}));
    CMp3 mp3;
    ASSERT_EQ(mp3.OpenStreaming(wave.data(), static_cast<DWORD>(wave.size())), 0);
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        Bytes target(44100);
        for (int i = 0; i < 300; ++i)
            mp3.CopyPcm(target.data(), static_cast<DWORD>(target.size()), 1);
        stop = true;
    });
    int rewinds = 0;
    while (!stop) {
        mp3.Rewind();
        ++rewinds;
    }
    reader.join();
    EXPECT_GT(rewinds, 0);
}
