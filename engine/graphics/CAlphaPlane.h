// An 8-bit picture: the alpha channel of a surface, or a mask.
//
// One byte per pixel, rows width bytes apart (no padding), row 0 at the
// top; 0 is transparent, 255 opaque. The bits are 8-byte aligned and two
// spare rows of the same width follow the visible ones; nothing here
// clears or writes them.
#pragma once

#include "engine/graphics/Clipping.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class CArchive;

class CAlphaPlane {
public:
    CAlphaPlane() = default;
    CAlphaPlane(const CAlphaPlane&) = delete;
    CAlphaPlane& operator=(const CAlphaPlane&) = delete;
    virtual ~CAlphaPlane();

    // 0 created (every visible byte 0); 1 the plane already holds bytes;
    // 2 no memory, or a negative or oversized width or height.
    int Create(int width, int height);
    // As Create, then row y takes the bytes at source + (height - 1 - y) * width.
    int CreateFromBottomUp(int width, int height, const std::uint8_t* source);
    // As Create, then byte (x, y) takes the blue byte of the 24-bit pixel (x, y)
    // of a top-down picture whose rows are 3 * width bytes apart.
    int CreateFrom24(const std::uint8_t* pixels, int width, int height);
    // The first channel of a picture read with CDIB::Read: 0, or 1 when the
    // picture was not read, or the creation's code.
    int Load(const char* name, CArchive* archive);

    // 0; 1 the plane is empty; 2 count differs from width * height.
    int CopyBits(const std::uint8_t* source, std::size_t count);
    int Fill(std::uint8_t value);
    // 0 filled; 1 nothing left after clipping.
    int FillRect(int x, int y, int w, int h, std::uint8_t value);
    // Clipped blit of (sx, sy, w, h) of source to (dx, dy): mode 0 copies,
    // mode 1 adds with saturation. 0 done; 1 other mode; 2 this plane is
    // empty; 3 the source is empty; 4 nothing left after clipping.
    int Blt(int dx, int dy, int w, int h, const CAlphaPlane* source, int sx, int sy, int mode);

    // Row y; the caller keeps y within 0..height - 1. Null without rows.
    std::uint8_t* GetLine(int y) const;
    std::uint8_t* GetBits() const { return m_bits; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    bool IsEmpty() const { return m_bits == nullptr; }

    static int ClipRect(ClipRecord& record) { return ClipRectRecord(record); }
    static int ClipBlt(BlitRecord& record) { return ClipBltRecord(record); }

    int Free();
    // Writes the plane as a grey 24-bit BMP file: CDIB::SaveBmp's result.
    int SaveAsBmp(const char* fileName) const;

private:
    std::uint8_t* m_bits = nullptr;
    std::unique_ptr<std::uint8_t*[]> m_rows;
    std::unique_ptr<std::uint8_t[]> m_block;
    int m_height = 0;
    int m_width = 0;
};
