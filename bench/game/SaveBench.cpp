// Save files and the settings file as the player meets them: a whole save
// (thumbnail, layout, fsync and rename) and a whole load (read, checks,
// the screen rebuilt), the settings file written and read, and the layout
// alone. A play of ten image objects, five zoom views, 200 numeric and 40
// string variables.
#include "game/runtime/save/SaveFileFormat.h"
#include "tests/game/runtime/interpreter/PlayFixture.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace {

std::string Variables()
{
    std::string csv = "type,name,value,min,max\r\n";
    for (int i = 0; i < 200; ++i)
        csv += "NUM," + std::string(i % 4 ? "v" : "G_v") + std::to_string(i) + ",0,0,1000\r\n";
    for (int i = 0; i < 40; ++i)
        csv += "STR,s" + std::to_string(i) + ",text\r\n";
    return csv;
}

struct SavePlay {
    std::string folder;
    play_test::Play play{{{"main.txt", "A page of text for the save.<KW>B<KW>\r\n"}}, Variables()};

    SavePlay()
    {
        char pattern[] = "/tmp/moriha2-savebench-XXXXXX";
        folder = ::mkdtemp(pattern);
        play.game->SetInstallPath(folder + "/");
        play.Start();
        play.Frame(3);
        std::vector<SavedImageObject> images(10);
        for (int i = 0; i < 10; ++i) {
            std::snprintf(images[static_cast<std::size_t>(i)].pictureName, 260, "picture%d.bmp", i);
            images[static_cast<std::size_t>(i)].drawPosition = i;
        }
        play.game->ApplySavedImages(images, std::vector<SavedZoomView>(5));
    }
    ~SavePlay() { std::filesystem::remove_all(folder); }
};

void BM_SaveGame(benchmark::State& state)
{
    SavePlay p;
    for (auto _ : state)
        if (!p.play.game->SaveGame("save0.sav"))
            state.SkipWithError("save failed");
}
BENCHMARK(BM_SaveGame)->Unit(benchmark::kMillisecond);

void BM_LoadGame(benchmark::State& state)
{
    SavePlay p;
    p.play.game->SaveGame("save0.sav");
    for (auto _ : state)
        if (!p.play.game->LoadGame("save0.sav"))
            state.SkipWithError("load failed");
}
BENCHMARK(BM_LoadGame)->Unit(benchmark::kMillisecond);

void BM_WriteSystemData(benchmark::State& state)
{
    SavePlay p;
    for (auto _ : state)
        if (!p.play.game->WriteSystemData("option.dat"))
            state.SkipWithError("write failed");
}
BENCHMARK(BM_WriteSystemData)->Unit(benchmark::kMillisecond);

void BM_ReadSystemData(benchmark::State& state)
{
    SavePlay p;
    p.play.game->WriteSystemData("option.dat");
    for (auto _ : state)
        if (!p.play.game->ReadSystemData("option.dat"))
            state.SkipWithError("read failed");
}
BENCHMARK(BM_ReadSystemData)->Unit(benchmark::kMicrosecond);

// The layout without the disk: writing and checking the bytes.
void BM_SaveLayout(benchmark::State& state)
{
    SavePlay p;
    auto s = std::make_unique<SaveSnapshot>();
    p.play.game->FillSnapshot(*s);
    auto back = std::make_unique<SaveSnapshot>();
    std::string why;
    for (auto _ : state) {
        const std::vector<std::uint8_t> bytes = SaveFileFormat::Write(*s);
        if (!SaveFileFormat::Read(bytes.data(), bytes.size(), 0, *back, why))
            state.SkipWithError(why.c_str());
    }
}
BENCHMARK(BM_SaveLayout)->Unit(benchmark::kMicrosecond);

} // namespace
