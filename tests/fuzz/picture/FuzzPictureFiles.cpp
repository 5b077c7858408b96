// The picture loaders that take a file name: CDIB::Read, CAlphaPlane::Load
// and the surface's Load in each pixel format, over a damaged BMP file on
// disk (the inputs as DamagedBmp.h reads them).
#include "engine/graphics/CAlphaPlane.h"
#include "engine/graphics/CDIB.h"
#include "engine/graphics/CDirectDrawSurface.h"
#include "tests/fuzz/FuzzTempFile.h"
#include "tests/fuzz/picture/DamagedBmp.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzbmp::WriteSeeds();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzzfile::TempFile file("picture", ".bmp");
    if (size == 0)
        return 0;
    const std::vector<std::uint8_t> bytes = fuzzbmp::FileOf(data, size);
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
