// A screen layout of the fuzzer's bytes (already descrambled), read at
// every capacity the screens use, then hit-tested and drawn from.
#include "engine/graphics/CDirectDrawSurface.h"
#include "game/screens/layout/ScreenLayout.h"

#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An exact copy, so a read one past the end is caught.
    auto bytes = std::make_unique<char[]>(size ? size : 1);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(data[i]);
    static CDirectDrawSurface* target = [] {
        auto* s = new CDirectDrawSurface;
        s->Create(64, 48, CDirectDrawSurface::kCapsSystemMemory, 8888);
        return s;
    }();
    static CDirectDrawSurface* buttons = [] {
        auto* s = new CDirectDrawSurface;
        s->Create(32, 32, CDirectDrawSurface::kCapsSystemMemory, 8888);
        return s;
    }();
    for (int capacity : {13, 17, 25, 27}) {
        ScreenLayout layout(capacity);
        layout.Parse(bytes.get(), size);
        for (int y : {-1, 0, 20, 599})
            for (int x : {-1, 0, 30, 799}) {
                const int hit = layout.HitTest(x, y, false);
                if (hit < 0 || hit > capacity || (hit && layout[hit].IsEmpty()))
                    __builtin_trap();
            }
        for (int record = 0; record <= capacity; ++record)
            layout.DrawButton(target, buttons, record, record % LayoutRecord::kLooks);
    }
    return 0;
}
