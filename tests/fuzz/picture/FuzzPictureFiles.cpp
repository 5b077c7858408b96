// The picture loaders that take a file name: CDIB::Read, CAlphaPlane::Load
// and the surface's Load in each pixel format, over a damaged BMP file on
// disk. Half the inputs are the file itself; the other half damage a
// well-formed file of a small size and kind by (offset, byte) pairs and a cut.
#include "engine/graphics/CAlphaPlane.h"
#include "engine/graphics/CDIB.h"
#include "engine/graphics/CDirectDrawSurface.h"
#include "tests/fuzz/FuzzTempFile.h"
#include "tests/fuzz/FuzzSeeds.h"
#include "tools/picture/BmpWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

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
    static fuzzfile::TempFile file("picture", ".bmp");
    if (size == 0)
        return 0;
    std::vector<std::uint8_t> bytes;
    if ((data[0] & 1) == 0 || size < 4) {
        bytes.assign(data + 1, data + size);
    } else {
        tools::Picture picture(1 + data[1] % 9, 1 + data[2] % 7);
        picture.alpha.assign(static_cast<std::size_t>(picture.width) * picture.height, 0x80);
        const tools::BmpKind kinds[] = {tools::BmpKind::Rgb24, tools::BmpKind::Rgb24Alpha, tools::BmpKind::Rgba32};
        bytes = tools::EncodeBmp(picture, kinds[data[3] % 3]);
        std::size_t i = 4;
        for (; i + 1 < size; i += 2)
            bytes[data[i] % bytes.size()] = data[i + 1];
        if (i < size)
            bytes.resize(bytes.size() > data[i] ? bytes.size() - data[i] : 0);
    }
    if (!file.Write(bytes.data(), bytes.size()))
        return 0;
    const fuzzfile::Use use(file);
    const char* path = file.Path().c_str();

    CDIB dib;
    if (dib.Read(path, nullptr) == 0 && (dib.GetWidth() <= 0 || dib.GetHeight() <= 0 || !dib.GetBits()))
        std::abort();
    CAlphaPlane plane;
    if (plane.Load(path, nullptr) == 0 && dib.IsCreated() &&
        (plane.GetWidth() != dib.GetWidth() || plane.GetHeight() != dib.GetHeight()))
        std::abort();
    const int codes[] = {platform::kPixelFormat8888, platform::kPixelFormat888, platform::kPixelFormat565,
                         platform::kPixelFormat555};
    CDirectDrawSurface surface;
    if (surface.Load(path, nullptr, codes[size % 4]) == 0) {
        // What was loaded must be usable whole.
        CDirectDrawSurface target;
        if (target.Create(11, 7, CDirectDrawSurface::kCapsSystemMemory, codes[size % 4]) == 0)
            target.ZoomAlphaBlt(-2, -1, &surface, 1536);
    }
    return 0;
}
