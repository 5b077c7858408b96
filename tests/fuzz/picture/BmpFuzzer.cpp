// Feeds the BMP reader damaged files. Half the inputs are taken as they
// are; the other half start as a well-formed file of a small size and kind
// that the input picks, whose header fields the input then overwrites, so
// the fuzzer reaches past the first size checks quickly.
#include "engine/graphics/CDIB.h"
#include "engine/graphics/CDirectDrawSurface.h"
#include "tests/fuzz/FuzzSeeds.h"
#include "tools/picture/BmpWriter.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

void Exercise(const std::uint8_t* data, std::size_t size)
{
    CDIB dib;
    if (dib.LoadBmp(data, 0, size) != 0)
        return;
    // Whatever was loaded must be usable whole.
    CDirectDrawSurface surface;
    if (surface.Create(dib.GetWidth(), dib.GetHeight(), CDirectDrawSurface::kCapsSystemMemory,
                       platform::kPixelFormat565) == 0)
        surface.CopyFromDIB(dib);
    CDIB target;
    if (target.Create(17, 13, 1, 24) == 0) {
        target.Blt(-3, -2, dib.GetWidth(), dib.GetHeight(), &dib, 0, 0, 2);
        target.Blt(1, 1, dib.GetWidth(), dib.GetHeight(), &dib, 0, 0, 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Each kind at a few sizes, whole: as the file itself (raw files start
    // with 'B', an even byte) and as the choice of a base.
    std::vector<std::vector<std::uint8_t>> seeds;
    const tools::BmpKind kinds[] = {tools::BmpKind::Rgb24, tools::BmpKind::Rgb24Alpha, tools::BmpKind::Rgba32};
    for (int k = 0; k < 3; ++k)
        for (int w : {1, 8, 37}) {
            tools::Picture picture(w, 1 + w % 7);
            picture.alpha.assign(static_cast<std::size_t>(picture.width) * picture.height, 0x80);
            std::vector<std::uint8_t> raw = {0};
            const std::vector<std::uint8_t> file = tools::EncodeBmp(picture, kinds[k]);
            raw.insert(raw.end(), file.begin(), file.end());
            seeds.push_back(std::move(raw));
            seeds.push_back({1, static_cast<std::uint8_t>(w - 1), static_cast<std::uint8_t>(w % 7), static_cast<std::uint8_t>(k)});
        }
    fuzzseeds::WriteSeeds(seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    if ((data[0] & 1) == 0 || size < 4) {
        // An exact-size copy, so a read one byte past the end is caught.
        std::vector<std::uint8_t> raw(data + 1, data + size);
        Exercise(raw.empty() ? nullptr : raw.data(), raw.size());
        return 0;
    }
    tools::Picture picture(1 + data[1] % 9, 1 + data[2] % 7);
    picture.alpha.assign(static_cast<std::size_t>(picture.width) * picture.height, 0x80);
    const tools::BmpKind kinds[] = {tools::BmpKind::Rgb24, tools::BmpKind::Rgb24Alpha, tools::BmpKind::Rgba32};
    std::vector<std::uint8_t> file = tools::EncodeBmp(picture, kinds[data[3] % 3]);
    // Then pairs (position, value) patch the file, and a last odd byte sets its length.
    std::size_t i = 4;
    for (; i + 1 < size; i += 2)
        file[data[i] % file.size()] = data[i + 1];
    if (i < size)
        file.resize(file.size() > data[i] ? file.size() - data[i] : 0);
    Exercise(file.empty() ? nullptr : file.data(), file.size());
    return 0;
}
