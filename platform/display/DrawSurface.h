// Our stand-in for DirectDraw: a factory of surfaces and the surfaces
// themselves, with the operations the engine calls on them (lock for a
// pixel address, a drawing context for copies, a scaling blit, restore).
//
// Off-screen surfaces are plain aligned memory in the requested format
// (MemorySurface); they are never lost. Results use DirectDraw's numbers.
#pragma once

#include "platform/display/PixelView.h"
#include "platform/memory/AlignedBuffer.h"
#include "platform/win/WinTypes.h"

#include <cstdint>
#include <memory>

namespace platform {

// Surface capabilities (the bits the engine passes and stores).
inline constexpr std::uint32_t kCapsOffscreenPlain = 0x40;
inline constexpr std::uint32_t kCapsPrimarySurface = 0x200;
inline constexpr std::uint32_t kCapsSystemMemory = 0x800;
inline constexpr std::uint32_t kCapsVideoMemory = 0x4000;

inline constexpr std::int32_t kDrawOk = 0;
inline constexpr std::int32_t kDrawErrGeneric = static_cast<std::int32_t>(0x80004005);
inline constexpr std::int32_t kDrawErrOutOfMemory = static_cast<std::int32_t>(0x8007000E);
inline constexpr std::int32_t kDrawErrInvalidParams = static_cast<std::int32_t>(0x80070057);
inline constexpr std::int32_t kDrawErrInvalidRect = static_cast<std::int32_t>(0x88760096);
inline constexpr std::int32_t kDrawErrOutOfVideoMemory = static_cast<std::int32_t>(0x8876017C);
inline constexpr std::int32_t kDrawErrNotLocked = static_cast<std::int32_t>(0x88760248);

// What a surface reports of itself; bits is set by Lock.
struct SurfaceDesc {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t pitch = 0;
    std::int32_t format = 0;
    std::uint32_t caps = 0;
    std::uint8_t* bits = nullptr;
};

class DrawSurface {
public:
    virtual ~DrawSurface() = default;

    virtual std::int32_t GetSurfaceDesc(SurfaceDesc* desc) const = 0;
    // Fills desc with the whole surface and its pixel address.
    virtual std::int32_t Lock(SurfaceDesc* desc, bool wait) = 0;
    virtual std::int32_t Unlock() = 0;
    // A drawing context on the whole surface (all rows).
    virtual std::int32_t GetDC(PixelView* dc) = 0;
    virtual std::int32_t ReleaseDC() = 0;
    virtual std::int32_t Restore() = 0;
    virtual bool IsLost() const = 0;

    // Scales srcRect of src onto dstRect of this surface (nearest pixel,
    // formats converted); both rectangles must lie inside their surfaces.
    // Null rectangles stand for the whole surface.
    virtual std::int32_t Blt(const RECT* dstRect, DrawSurface* src, const RECT* srcRect);
};

// Plain memory in one of the surface formats, rows 16-byte aligned.
class MemorySurface final : public DrawSurface {
public:
    // Answers kDrawOk and the surface in out, or a failure and nothing.
    static std::int32_t Create(int width, int height, int format, std::uint32_t caps,
                               std::unique_ptr<DrawSurface>* out);

    std::int32_t GetSurfaceDesc(SurfaceDesc* desc) const override;
    std::int32_t Lock(SurfaceDesc* desc, bool wait) override;
    std::int32_t Unlock() override;
    std::int32_t GetDC(PixelView* dc) override;
    std::int32_t ReleaseDC() override;
    std::int32_t Restore() override { return kDrawOk; }
    bool IsLost() const override { return false; }

private:
    MemorySurface() = default;

    AlignedBuffer m_memory;
    SurfaceDesc m_desc;
    int m_locks = 0;
};

// The factory the DirectDraw manager owns; surfaces come from it.
class DirectDraw {
public:
    virtual ~DirectDraw() = default;
    // A surface of width x height pixels in the given format code (565,
    // 555, 888, 8888) with the given caps; video-memory requests are served
    // from the same memory and keep their caps.
    virtual std::int32_t CreateSurface(int width, int height, std::uint32_t caps, int format,
                                       std::unique_ptr<DrawSurface>* out);
};

}  // namespace platform
