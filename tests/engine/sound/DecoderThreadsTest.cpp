// The decoders are read on the stream timer's thread while the main thread
// asks for the position, moves the loop point or rewinds.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "SoundTestSupport.h"
#include "engine/sound/CMp3.h"
#include "engine/sound/COggVorbis.h"

using soundtest::Bytes;

TEST(DecoderThreads, OggPositionAndLoopPointWhileReading)
{
    const auto& f = soundtest::ShortMonoOgg(); // 0.3 s
    COggVorbis ogg;
    ASSERT_EQ(ogg.OpenCopy(f.file.data(), static_cast<DWORD>(f.file.size())), 0);
    // As below, each side runs until both have done their share.
    constexpr int kRounds = 300;
    std::atomic<int> reads{0};
    std::atomic<int> queries{0};
    std::atomic<int> oddAnswers{0};
    std::thread reader([&] {
        Bytes target(8820);
        for (int i = 0; reads < kRounds || queries < kRounds; ++i) {
            const int r = ogg.Read(target.data(), static_cast<DWORD>(target.size()), i % 3 == 0);
            if (r != COggVorbis::kReadFromCarry && r != COggVorbis::kReadDecoded && r != COggVorbis::kReadEnded)
                ++oddAnswers;
            ++reads;
        }
    });
    double latest = 0;
    DWORD lp = 0;
    while (queries < kRounds || reads < kRounds) {
        latest = std::max(latest, ogg.TellSeconds());
        ogg.SetLoopPoint(lp = (lp + 37) % 250);
        ++queries;
    }
    reader.join();
    EXPECT_EQ(oddAnswers, 0);
    // A torn decoder state would show as a position outside the sound.
    EXPECT_LE(latest, 0.31);
}

TEST(DecoderThreads, Mp3RewindWhileCopying)
{
    const Bytes wave = tools::BuildPcmWave(2, 22050, 16, tools::MakeTonePcm(22050, 2, 16, {{440, 30000}}));
    CMp3 mp3;
    ASSERT_EQ(mp3.OpenStreaming(wave.data(), static_cast<DWORD>(wave.size())), 0);
    // Neither side may finish before the other has done its share: on a
    // busy machine one thread can run to its end before the other is
    // scheduled at all.
    constexpr int kRounds = 300;
    std::atomic<int> copies{0};
    std::atomic<int> rewinds{0};
    std::atomic<int> ended{0};
    std::thread reader([&] {
        Bytes target(44100);
        while (copies < kRounds || rewinds < kRounds) {
            if (mp3.CopyPcm(target.data(), static_cast<DWORD>(target.size()), 1) == CMp3::kCopyEnded)
                ++ended;
            ++copies;
        }
    });
    while (rewinds < kRounds || copies < kRounds) {
        mp3.Rewind();
        ++rewinds;
    }
    reader.join();
    // A looping source never runs dry, however often it is rewound.
    EXPECT_EQ(ended, 0);
    EXPECT_GE(copies, kRounds);
    EXPECT_GE(rewinds, kRounds);
}
