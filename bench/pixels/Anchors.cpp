/*
 * Wraps caller-owned pixel buffers as pixman images or SDL surfaces and runs one blend on them per
 * call of Run. Each constructor does the set-up, so a timed loop around Run measures little but
 * the library's own blend. The wrappers share the caller's memory and copy no pixels, so the
 * pictures must outlive the object and their vectors must not be resized meanwhile. Run writes
 * into the destination picture, so repeated calls blend onto the result of the one before.
 */
#include "bench/pixels/Anchors.h"

#include <SDL.h>
#include <pixman.h>

#include <random>
#include <stdexcept>

namespace anchors {

// The same size and seed give the same pixels. All 32 bits are random, the top byte included, and
// rows are packed, with the pitch in bytes.
Picture32 MakePicture(int width, int height, uint32_t seed)
{
    Picture32 p;
    p.width = width;
    p.height = height;
    p.pitch = width * 4;
    p.pixels.resize(static_cast<size_t>(width) * height);
    std::mt19937 rng(seed);
    for (auto& v : p.pixels)
        v = rng();
    return p;
}

namespace {

pixman_image_t* Wrap(Picture32& p, pixman_format_code_t format)
{
    pixman_image_t* image = pixman_image_create_bits(format, p.width, p.height, p.pixels.data(), p.pitch);
    if (!image)
        throw std::runtime_error("pixman_image_create_bits");
    return image;
}

// SDL does not take ownership of pixels passed in this way: SDL_FreeSurface releases the surface
// and leaves the vector's memory alone.
SDL_Surface* WrapSdl(Picture32& p, Uint32 format)
{
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(p.pixels.data(), p.width, p.height, 32, p.pitch, format);
    if (!s)
        throw std::runtime_error(SDL_GetError());
    return s;
}

}  // namespace

struct PixmanMaskedOver::Impl {
    pixman_image_t* src;
    pixman_image_t* mask;
    pixman_image_t* dst;
    int width, height;
};

PixmanMaskedOver::PixmanMaskedOver(Picture32& src, const uint8_t* mask, int maskPitch, Picture32& dst)
    : m_impl(new Impl)
{
    m_impl->src = Wrap(src, PIXMAN_x8r8g8b8);
    // pixman takes bits as uint32_t whatever the format, hence the casts; the mask is only read.
    // The pitch is in bytes and pixman wants a multiple of 4.
    m_impl->mask = pixman_image_create_bits(PIXMAN_a8, src.width, src.height,
                                            reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(mask)), maskPitch);
    m_impl->dst = Wrap(dst, PIXMAN_x8r8g8b8);
    m_impl->width = src.width;
    m_impl->height = src.height;
}

PixmanMaskedOver::~PixmanMaskedOver()
{
    pixman_image_unref(m_impl->src);
    pixman_image_unref(m_impl->mask);
    pixman_image_unref(m_impl->dst);
    delete m_impl;
}

void PixmanMaskedOver::Run()
{
    pixman_image_composite32(PIXMAN_OP_OVER, m_impl->src, m_impl->mask, m_impl->dst, 0, 0, 0, 0, 0, 0,
                             m_impl->width, m_impl->height);
}

struct PixmanSolidOver::Impl {
    pixman_image_t* src;
    pixman_image_t* mask;
    pixman_image_t* dst;
    int width, height;
};

PixmanSolidOver::PixmanSolidOver(Picture32& src, int alpha, Picture32& dst) : m_impl(new Impl)
{
    m_impl->src = Wrap(src, PIXMAN_x8r8g8b8);
    // pixman colours have 16 bits a channel. Multiplying by 257 maps 0..255 exactly onto 0..65535:
    // 100 becomes 25700 and 255 becomes 65535. Only the alpha matters in a mask used this way.
    const pixman_color_t colour{0, 0, 0, static_cast<uint16_t>(alpha * 257)};
    m_impl->mask = pixman_image_create_solid_fill(&colour);
    m_impl->dst = Wrap(dst, PIXMAN_x8r8g8b8);
    m_impl->width = src.width;
    m_impl->height = src.height;
}

PixmanSolidOver::~PixmanSolidOver()
{
    pixman_image_unref(m_impl->src);
    pixman_image_unref(m_impl->mask);
    pixman_image_unref(m_impl->dst);
    delete m_impl;
}

void PixmanSolidOver::Run()
{
    pixman_image_composite32(PIXMAN_OP_OVER, m_impl->src, m_impl->mask, m_impl->dst, 0, 0, 0, 0, 0, 0,
                             m_impl->width, m_impl->height);
}

struct PixmanBilinearOver::Impl {
    pixman_image_t* src;
    pixman_image_t* dst;
    int width, height;
};

PixmanBilinearOver::PixmanBilinearOver(Picture32& src, double scale, Picture32& dst) : m_impl(new Impl)
{
    m_impl->src = Wrap(src, PIXMAN_a8r8g8b8);
    m_impl->dst = Wrap(dst, PIXMAN_x8r8g8b8);
    pixman_transform_t t;
    // A pixman transform maps destination coordinates back to the source, so it takes the inverse
    // of the scale: enlarging by 1.5 steps about 0.667 source pixels for each destination pixel.
    pixman_transform_init_scale(&t, pixman_double_to_fixed(1.0 / scale), pixman_double_to_fixed(1.0 / scale));
    pixman_image_set_transform(m_impl->src, &t);
    pixman_image_set_filter(m_impl->src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    // Samples past the border repeat the edge pixel; without this they would be transparent and
    // the picture's rim would fade.
    pixman_image_set_repeat(m_impl->src, PIXMAN_REPEAT_PAD);
    m_impl->width = dst.width;
    m_impl->height = dst.height;
}

PixmanBilinearOver::~PixmanBilinearOver()
{
    pixman_image_unref(m_impl->src);
    pixman_image_unref(m_impl->dst);
    delete m_impl;
}

void PixmanBilinearOver::Run()
{
    pixman_image_composite32(PIXMAN_OP_OVER, m_impl->src, nullptr, m_impl->dst, 0, 0, 0, 0, 0, 0, m_impl->width,
                             m_impl->height);
}

struct SdlBlendBlit::Impl {
    SDL_Surface* src;
    SDL_Surface* dst;
};

SdlBlendBlit::SdlBlendBlit(Picture32& src, bool perPixelAlpha, int alphaMod, Picture32& dst) : m_impl(new Impl)
{
    m_impl->src = WrapSdl(src, perPixelAlpha ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGB888);
    m_impl->dst = WrapSdl(dst, SDL_PIXELFORMAT_RGB888);
    // An RGB888 surface does not blend by default, so the mode must be set for alphaMod to act on
    // an opaque source.
    SDL_SetSurfaceBlendMode(m_impl->src, SDL_BLENDMODE_BLEND);
    SDL_SetSurfaceAlphaMod(m_impl->src, static_cast<Uint8>(alphaMod));
}

SdlBlendBlit::~SdlBlendBlit()
{
    SDL_FreeSurface(m_impl->src);
    SDL_FreeSurface(m_impl->dst);
    delete m_impl;
}

void SdlBlendBlit::Run()
{
    if (SDL_BlitSurface(m_impl->src, nullptr, m_impl->dst, nullptr) != 0)
        throw std::runtime_error(SDL_GetError());
}

}  // namespace anchors
