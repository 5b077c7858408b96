// LZSS unpacking and archive reads at the sizes the game meets: a full
// 800x600 24-bit picture (1.44 MB).
#include "engine/archive/CArchive.h"
#include "engine/archive/Lzss.h"
#include "tests/engine/archive/LzssReference.h"
#include "tools/archive/ArcWriter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

// Something like a painted background: a sky of slow gradients, flat
// shapes with hard edges, and a band of fine detail that packs poorly.
std::vector<std::uint8_t> PictureLike()
{
    std::vector<std::uint8_t> v(static_cast<std::size_t>(kWidth) * kHeight * 3);
    std::mt19937 rng(42);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t* p = &v[(static_cast<std::size_t>(y) * kWidth + x) * 3];
            int b = 200 - y / 4, g = 150 - y / 5, r = 90 + x / 16;
            if ((x - 500) * (x - 500) + (y - 300) * (y - 300) < 120 * 120) {
                b = 40; g = 60; r = 220; // a flat shape
            }
            if (y > 420 && y < 480) { // detail: noise over a base
                b += static_cast<int>(rng() % 32);
                g += static_cast<int>(rng() % 32);
                r += static_cast<int>(rng() % 32);
            } else if (rng() % 50 == 0) {
                b += 1; // paint grain
            }
            p[0] = static_cast<std::uint8_t>(b);
            p[1] = static_cast<std::uint8_t>(g);
            p[2] = static_cast<std::uint8_t>(r);
        }
    }
    return v;
}

struct Packed {
    std::vector<std::uint8_t> picture = PictureLike();
    std::vector<std::uint8_t> stream = tools::LzssPack(picture);
};

const Packed& Data()
{
    static const Packed packed;
    return packed;
}

void BM_LzssUnpack(benchmark::State& state)
{
    const Packed& d = Data();
    std::vector<std::uint8_t> out(d.picture.size());
    for (auto _ : state) {
        if (!lzss::Unpack(d.stream.data(), d.stream.size(), out.data(), out.size()))
            state.SkipWithError("unpack failed");
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    if (out != d.picture)
        state.SkipWithError("unpacked bytes differ");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * out.size()));
    state.counters["ratio"] = static_cast<double>(d.stream.size()) / static_cast<double>(d.picture.size());
}
BENCHMARK(BM_LzssUnpack)->Unit(benchmark::kMicrosecond);

void BM_LzssUnpackPlainRing(benchmark::State& state)
{
    const Packed& d = Data();
    std::vector<std::uint8_t> out(d.picture.size());
    for (auto _ : state) {
        if (!lzss_reference::Unpack(d.stream.data(), d.stream.size(), out.data(), out.size()))
            state.SkipWithError("unpack failed");
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * out.size()));
}
BENCHMARK(BM_LzssUnpackPlainRing)->Unit(benchmark::kMicrosecond);

// The whole read of a picture from a packed archive: open the file, seek,
// read the stored bytes, unpack.
void BM_ReadPackedPicture(benchmark::State& state)
{
    const Packed& d = Data();
    // A BMP's 54-byte header in front of the rows, as in the picture archive.
    std::vector<std::uint8_t> file(54 + d.picture.size(), 0);
    std::copy(d.picture.begin(), d.picture.end(), file.begin() + 54);
    tools::ArcEntry entry("bg01.bmp", std::move(file));
    const auto bytes = tools::BuildArchive({{"other.bmp", {1, 2, 3}}, entry}, {true, "Kr2n"});
    const std::string path = "/tmp/bench_archive_" + std::to_string(getpid()) + ".arc";
    if (!bytes || !tools::WriteFileBytes(path, *bytes)) {
        state.SkipWithError("cannot write the archive");
        return;
    }
    CArchive arc;
    arc.SetKey("Kr2n");
    arc.GetCache().SetLimit(0); // as the game runs it
    if (!arc.Open(path)) {
        state.SkipWithError("cannot open the archive");
        return;
    }
    std::uint32_t size = 0;
    arc.GetFileSize("BG01.BMP", size);
    std::vector<std::uint8_t> out(size);
    for (auto _ : state) {
        if (!arc.Read("BG01.BMP", out.data(), out.size()))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * out.size()));
    std::remove(path.c_str());
}
BENCHMARK(BM_ReadPackedPicture)->Unit(benchmark::kMillisecond);

} // namespace
