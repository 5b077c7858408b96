// Feeds the BMP reader damaged files from memory (the inputs as DamagedBmp.h
// reads them).
#include "engine/graphics/CDIB.h"
#include "engine/graphics/CDirectDrawSurface.h"
#include "tests/fuzz/picture/DamagedBmp.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Only a picture that LoadBmp takes, which it reports with 0, goes on to the copy and the blits; a
// refused file ends the run quietly.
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
        // The two blits push the picture over different edges of the 17 by 13 target: one 37 wide
        // and 3 high covers x -3 to 33 and y -2 to 0 here, then x 1 to 37 below.
        target.Blt(-3, -2, dib.GetWidth(), dib.GetHeight(), &dib, 0, 0, 2);
        target.Blt(1, 1, dib.GetWidth(), dib.GetHeight(), &dib, 0, 0, 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzbmp::WriteSeeds();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // FileOf reads data[0] unconditionally, so an empty input must stop here.
    if (size == 0)
        return 0;
    const std::vector<std::uint8_t> file = fuzzbmp::FileOf(data, size);
    Exercise(file.empty() ? nullptr : file.data(), file.size());
    return 0;
}
