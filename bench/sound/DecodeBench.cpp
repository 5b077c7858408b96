// Decoding a minute of stereo sound through our readers against the
// libraries called directly, in the same run. Each pass hands out the PCM
// in half-second pieces, as the stream refills do.
#include <benchmark/benchmark.h>

#include <vector>

#include <mpg123.h>
#include <vorbis/vorbisfile.h>

#include "engine/sound/CAcm.h"
#include "engine/sound/CMp3.h"
#include "engine/sound/COggVorbis.h"
#include "tools/sound/Mp3Writer.h"
#include "tools/sound/OggMemoryFile.h"
#include "tools/sound/OggWriter.h"
#include "tools/sound/ToneGenerator.h"

namespace {

// Encodes one generated minute of tones to Ogg and MP3, then times decoding it from memory. The
// PCM and both files are built on first use and kept, and a benchmark fetches its file before its
// timed loop, so encoding is not measured. A pass opens a new decoder and runs it to the end, so
// set-up cost is part of the time.
constexpr int kRate = 44100;
// Half a second in bytes: 44100 frames * 2 channels * 2 bytes / 2.
constexpr DWORD kPiece = 88200;

const std::vector<std::int16_t>& Minute()
{
    static const std::vector<std::int16_t> pcm = [] {
        std::vector<tools::ToneSegment> s;
        const double pitches[] = {220, 330, 440, 550, 660, 880};
        for (int i = 0; i < 60; ++i)
            s.push_back(tools::Tone(pitches[i % 6], 1.0, kRate));
        return tools::MakeTone16(kRate, 2, s);
    }();
    return pcm;
}

const std::vector<std::uint8_t>& OggFile()
{
    static const auto f = tools::EncodeOgg(Minute(), 2, kRate, {0.4f, 1});
    return f;
}

const std::vector<std::uint8_t>& Mp3File()
{
    static const auto f = tools::EncodeMp3(Minute(), 2, kRate, {});
    return f;
}

void BM_OggVorbisfileDirect(benchmark::State& state)
{
    const auto& file = OggFile();
    // The 4096 spare bytes are needed because a read may start just short of kPiece and still
    // deliver a full 4096.
    std::vector<char> target(kPiece + 4096);
    for (auto _ : state) {
        tools::OggMemoryFile memory(file);
        OggVorbis_File vf;
        memory.Open(&vf);
        std::size_t total = 0;
        int bs = 0;
        for (;;) {
            // Straight into the target, as a player of the library would.
            std::size_t filled = 0;
            long n = 0;
            // The arguments 0, 2, 1 ask for little-endian, 16-bit, signed samples. ov_read may
            // return less than asked, so the loop gathers a piece from many reads; 0 marks the end
            // of the stream.
            while (filled < kPiece && (n = ov_read(&vf, target.data() + filled, 4096, 0, 2, 1, &bs)) > 0)
                filled += static_cast<std::size_t>(n);
            total += filled;
            if (n == 0)
                break;
        }
        ov_clear(&vf);
        benchmark::DoNotOptimize(total);
    }
    // Bytes are counted from the source PCM, not from what was decoded, so the rates of the
    // benchmarks share one base.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(Minute().size() * 2));
}
BENCHMARK(BM_OggVorbisfileDirect)->Unit(benchmark::kMillisecond);

void BM_OggReader(benchmark::State& state)
{
    const auto& file = OggFile();
    std::vector<BYTE> target(kPiece);
    for (auto _ : state) {
        COggVorbis ogg;
        ogg.Open(file.data(), static_cast<DWORD>(file.size()));
        while (ogg.Read(target.data(), kPiece, 0) != COggVorbis::kReadEnded) {
        }
        benchmark::DoNotOptimize(target.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(Minute().size() * 2));
}
BENCHMARK(BM_OggReader)->Unit(benchmark::kMillisecond);

void BM_Mp3Mpg123Direct(benchmark::State& state)
{
    const auto& file = Mp3File();
    std::vector<unsigned char> target(kPiece);
    mpg123_init();
    for (auto _ : state) {
        int err = 0;
        mpg123_handle* mh = mpg123_new(nullptr, &err);
        mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
        // Clearing the accepted formats first leaves the one set next as the only output mpg123
        // may choose, so it cannot pick another rate or sample type.
        mpg123_format_none(mh);
        mpg123_format(mh, kRate, MPG123_STEREO, MPG123_ENC_SIGNED_16);
        mpg123_open_feed(mh);
        mpg123_feed(mh, file.data(), file.size());
        std::size_t total = 0;
        for (;;) {
            size_t got = 0;
            const int r = mpg123_read(mh, target.data(), target.size(), &got);
            total += got;
            // MPG123_NEW_FORMAT announces the format and is not an end. With the whole file fed at
            // once, running dry shows as another code, and that last read can still carry data, so
            // got is added before the test.
            if (r != MPG123_OK && r != MPG123_NEW_FORMAT)
                break;
        }
        mpg123_delete(mh);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(Minute().size() * 2));
}
BENCHMARK(BM_Mp3Mpg123Direct)->Unit(benchmark::kMillisecond);

void BM_Mp3StreamReader(benchmark::State& state)
{
    const auto& file = Mp3File();
    std::vector<BYTE> target(kPiece);
    for (auto _ : state) {
        CMp3 mp3;
        mp3.OpenStreaming(file.data(), static_cast<DWORD>(file.size()));
        while (mp3.CopyPcm(target.data(), kPiece, 0) != CMp3::kCopyEnded) {
        }
        benchmark::DoNotOptimize(target.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(Minute().size() * 2));
}
BENCHMARK(BM_Mp3StreamReader)->Unit(benchmark::kMillisecond);

void BM_Mp3WholeConversion(benchmark::State& state)
{
    const auto& file = Mp3File();
    for (auto _ : state) {
        CAcm acm;
        acm.Open(file.data(), static_cast<DWORD>(file.size()));
        // Unlike the piecewise readers, this converts everything in one call, and the output
        // buffer's allocation falls inside the timed pass.
        std::vector<BYTE> pcm(acm.GetDestSize() + 4096);
        acm.Convert(pcm.data());
        benchmark::DoNotOptimize(pcm.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(Minute().size() * 2));
}
BENCHMARK(BM_Mp3WholeConversion)->Unit(benchmark::kMillisecond);

} // namespace
