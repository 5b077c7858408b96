// cr.dat over damaged files: the tables that Build leaves must be the ones
// every effect can index with, whether they came from the file or were
// computed after a refusal. Half the inputs are taken as the file itself;
// the other half damage a well-formed file written by our writer for a
// small screen, by (offset, byte) triples and a cut.
#include "engine/fx/CFxTables.h"
#include "tests/fuzz/FuzzSeeds.h"
#include "tests/fuzz/FuzzTempFile.h"
#include "tools/fx/CrDatWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A well-formed file for a width × height screen.
const Bytes& Base(int width, int height)
{
    static std::map<int, Bytes> bases;
    Bytes& bytes = bases[width * 16 + height];
    if (bytes.empty()) {
        static fuzzfile::TempFile file("crdat_base", ".dat");
        CFxTables tables;
        tables.Build(width, height, "/nonexistent/cr.dat");
        if (!tools::WriteCrDat(tables, file.Path()))
            std::abort();
        std::FILE* f = std::fopen(file.Path().c_str(), "rb");
        if (!f)
            std::abort();
        bytes.resize(CFxTables::CrDatSize(width, height));
        if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size())
            std::abort();
        std::fclose(f);
        file.Remove();
    }
    return bytes;
}

template <class T>
void CheckWithin(const T* table, std::size_t count, int lo, int hi)
{
    if (!table)
        std::abort();
    for (std::size_t i = 0; i < count; ++i)
        if (table[i] < lo || table[i] > hi)
            std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Well-formed files of a few screen sizes, whole and with one table
    // entry out of range.
    std::vector<Bytes> seeds;
    for (std::uint8_t w : {0, 3, 5})
        for (std::uint8_t h : {0, 4}) {
            seeds.push_back({1, w, h});
            seeds.push_back({1, w, h, 0x01, 0x00, 0x7F});
        }
    fuzzseeds::WriteSeeds(seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzzfile::TempFile file("crdat", ".dat");
    if (size < 3)
        return 0;
    const int width = 1 + data[1] % 6, height = 1 + data[2] % 5;
    Bytes bytes;
    if ((data[0] & 1) == 0) {
        bytes.assign(data + 3, data + size);
    } else {
        bytes = Base(width, height);
        std::size_t i = 3;
        // Odd positions count from the end, where the checked tables lie
        // behind the megabyte of the ramp.
        for (; i + 3 <= size; i += 3) {
            const std::size_t pos = static_cast<std::size_t>(data[i]) | static_cast<std::size_t>(data[i + 1]) << 8;
            const std::size_t at = (pos & 1) ? bytes.size() - 1 - (pos >> 1) % bytes.size() : (pos >> 1) * 37 % bytes.size();
            bytes[at] = data[i + 2];
        }
        if (i < size && (data[i] & 1))
            bytes.resize(bytes.size() - 1 - data[i] / 2);
    }
    if (!file.Write(bytes.data(), bytes.size()))
        return 0;
    const fuzzfile::Use use(file);

    CFxTables tables;
    if (tables.Build(width, height, file.Path()) != 0)
        std::abort();
    const std::size_t pixels = static_cast<std::size_t>(width) * height;
    CheckWithin(tables.GetAngleTable(), pixels, 0, 1023);
    CheckWithin(tables.GetTopAngleTable(), pixels, 0, 1023);
    CheckWithin(tables.GetIrisTable(), pixels, 0, 1023);
    CheckWithin(tables.GetCentreDistance(), pixels, 0, 1023);
    CheckWithin(tables.GetTopDistance(), pixels, 0, 1023);
    CheckWithin(tables.GetIrisDistance(), pixels, 0, 1023);
    CheckWithin(tables.GetSinQ10(), CFxTables::kQ10Size, -1024, 1024);
    CheckWithin(tables.GetCosQ10(), CFxTables::kQ10Size, -1024, 1024);
    CheckWithin(tables.GetRampTable(), static_cast<std::size_t>(CFxTables::kRampRows) * CFxTables::kRampRowSize, 0,
                255);
    CheckWithin(tables.GetDitherTile(), pixels, 0, 255);
    return 0;
}
