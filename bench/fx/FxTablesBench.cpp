// Start-up cost of the effect tables: computed, and read from cr.dat.
#include "engine/fx/CFxTables.h"
#include "tools/fx/CrDatWriter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// Times CFxTables::Build for an 800 x 600 screen, with a fresh object per pass: once with a path
// that does not exist, and once with a file that the second benchmark first writes from computed
// tables.
void BM_BuildComputed(benchmark::State& state)
{
    for (auto _ : state) {
        CFxTables t;
        t.Build(800, 600, "/nonexistent/cr.dat");
        benchmark::DoNotOptimize(t.GetIrisTable());
    }
}
BENCHMARK(BM_BuildComputed)->Unit(benchmark::kMillisecond);

void BM_BuildFromCrDat(benchmark::State& state)
{
    const std::string path = (std::filesystem::temp_directory_path() / "moriha2_bench_cr.dat").string();
    {
        CFxTables t;
        t.Build(800, 600, "/nonexistent/cr.dat");
        tools::WriteCrDat(t, path);
    }
    for (auto _ : state) {
        CFxTables t;
        t.Build(800, 600, path);
        // Falling back to computed tables would make this measure the same work as
        // BM_BuildComputed.
        if (!t.IsFromFile())
            state.SkipWithError("cr.dat was not used");
        benchmark::DoNotOptimize(t.GetIrisTable());
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_BuildFromCrDat)->Unit(benchmark::kMillisecond);

} // namespace
