// The same operations done by pixman and SDL2, timed beside ours in one run
// so the ratios hold on whatever machine runs them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace anchors {

// A 32-bit picture in memory for both libraries: bytes B, G, R, A.
struct Picture32 {
    int width = 0, height = 0, pitch = 0;
    std::vector<uint32_t> pixels;
    uint32_t* Row(int y) { return pixels.data() + static_cast<std::size_t>(y) * (pitch / 4); }
};

Picture32 MakePicture(int width, int height, uint32_t seed);

// pixman: OVER of an opaque x8r8g8b8 source through an a8 mask onto x8r8g8b8.
class PixmanMaskedOver {
public:
    PixmanMaskedOver(Picture32& src, const uint8_t* mask, int maskPitch, Picture32& dst);
    ~PixmanMaskedOver();
    void Run();

private:
    struct Impl;
    Impl* m_impl;
};

// pixman: OVER of x8r8g8b8 through a solid alpha onto x8r8g8b8.
class PixmanSolidOver {
public:
    PixmanSolidOver(Picture32& src, int alpha, Picture32& dst);
    ~PixmanSolidOver();
    void Run();

private:
    struct Impl;
    Impl* m_impl;
};

// pixman: OVER of a premultiplied a8r8g8b8 source under a bilinear scale
// (edges padded) onto x8r8g8b8, filling the destination.
class PixmanBilinearOver {
public:
    PixmanBilinearOver(Picture32& src, double scale, Picture32& dst);
    ~PixmanBilinearOver();
    void Run();

private:
    struct Impl;
    Impl* m_impl;
};

// SDL2: SDL_BlitSurface with SDL_BLENDMODE_BLEND, ARGB8888 onto RGB888;
// alphaMod 255 blends by the per-pixel alpha, an opaque source with
// alphaMod < 255 blends at a constant alpha.
class SdlBlendBlit {
public:
    SdlBlendBlit(Picture32& src, bool perPixelAlpha, int alphaMod, Picture32& dst);
    ~SdlBlendBlit();
    void Run();

private:
    struct Impl;
    Impl* m_impl;
};

}  // namespace anchors
