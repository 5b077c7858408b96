/*
 * Keeps one byte per pixel in a single heap block, with a table of row pointers into it. The
 * loading methods all go through Create, which refuses a plane that already holds bytes, so Free
 * must come before a plane is reused. The drawing methods clip first and then loop over the
 * clipped fields of the record alone, which is what keeps the row accesses inside the planes.
 */
#include "engine/graphics/CAlphaPlane.h"

#include "engine/graphics/CDIB.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Four saturating byte additions in one 32-bit word, without branches.
inline std::uint32_t AddSaturate4(std::uint32_t a, std::uint32_t b) noexcept
{
    // c gets a 1 in each byte whose sum passes 255, read from the top bit of the bytes' average; m
    // widens it to 0xFF. For 200 + 100 the average is 150, so m is 255, and 200 - 255 + 100 = 45
    // OR 255 gives 255. For 100 + 50 m is 0 and the sum 150 stands. Taking m off first keeps a
    // carry out of the neighbouring byte.
    const std::uint32_t c = (((((a ^ b) >> 1) & 0x7F7F7F7Fu) + (a & b)) >> 7) & 0x01010101u;
    const std::uint32_t m = (c + 0x7F7F7F7Fu) ^ 0x7F7F7F7Fu;
    return (a - m + b) | m;
}

}  // namespace

CAlphaPlane::~CAlphaPlane() { Free(); }

int CAlphaPlane::Create(int width, int height)
{
    if (m_bits != nullptr)
        return 1;
    if (width < 0 || height < 0)
        return 2;
    // Computed in 64 bits so that large sides cannot overflow before the limit is tested. The 8
    // extra bytes leave room for the alignment below.
    const std::int64_t blockSize = std::int64_t{width} * (std::int64_t{height} + 2) + 8;
    if (blockSize > (std::int64_t{1} << 31))
        return 2;
    std::unique_ptr<std::uint8_t[]> block(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(blockSize)]);
    std::unique_ptr<std::uint8_t*[]> rows(new (std::nothrow) std::uint8_t*[static_cast<std::size_t>(height) + 1]);
    // Both blocks exist before a member changes, so a failure leaves the plane empty and Create
    // can be tried again.
    if (!block || !rows)
        return 2;
    const auto address = reinterpret_cast<std::uintptr_t>(block.get());
    // Rounds down to a multiple of 8 and adds 8: address 13 becomes 16, and 16 becomes 24. The
    // shift is 1 to 8 bytes, and m_block keeps the address to be freed.
    m_bits = reinterpret_cast<std::uint8_t*>((address & ~std::uintptr_t{7}) + 8);
    m_block = std::move(block);
    m_rows = std::move(rows);
    m_width = width;
    m_height = height;
    for (int y = 0; y < height; ++y)
        m_rows[y] = m_bits + static_cast<std::size_t>(y) * width;
    std::memset(m_bits, 0, static_cast<std::size_t>(width) * height);
    return 0;
}

int CAlphaPlane::CreateFromBottomUp(int width, int height, const std::uint8_t* source)
{
    const int result = Create(width, height);
    if (result != 0)
        return result;
    for (int y = 0; y < height; ++y)
        std::memcpy(m_rows[y], source + static_cast<std::size_t>(height - 1 - y) * width, width);
    return 0;
}

int CAlphaPlane::CreateFrom24(const std::uint8_t* pixels, int width, int height)
{
    const int result = Create(width, height);
    if (result != 0)
        return result;
    for (int y = 0; y < height; ++y) {
        // These rows have no padding. Load has to step by GetStride instead, because CDIB rows are
        // padded to 4 bytes.
        const std::uint8_t* row = pixels + static_cast<std::size_t>(y) * 3 * width;
        for (int x = 0; x < width; ++x)
            m_rows[y][x] = row[3 * x];
    }
    return 0;
}

int CAlphaPlane::Load(const char* name, CArchive* archive)
{
    CDIB picture;
    if (picture.Read(name, archive) != 0)
        return 1;
    const int result = Create(picture.GetWidth(), picture.GetHeight());
    if (result != 0)
        return result;
    for (int y = 0; y < m_height; ++y) {
        const std::uint8_t* row = picture.GetBits() + static_cast<std::size_t>(y) * picture.GetStride();
        for (int x = 0; x < m_width; ++x)
            m_rows[y][x] = row[3 * x];
    }
    return 0;
}

int CAlphaPlane::CopyBits(const std::uint8_t* source, std::size_t count)
{
    if (m_bits == nullptr)
        return 1;
    if (count != static_cast<std::size_t>(m_width) * m_height)
        return 2;
    std::memcpy(m_bits, source, count);
    return 0;
}

int CAlphaPlane::Fill(std::uint8_t value)
{
    if (m_bits != nullptr)
        std::memset(m_bits, value, static_cast<std::size_t>(m_width) * m_height);
    return 0;
}

int CAlphaPlane::FillRect(int x, int y, int w, int h, std::uint8_t value)
{
    BlitRecord r = MakeFillRecord(x, y, w, h, m_width, m_height);
    if (m_bits == nullptr || !ClipBlt(r))
        return 1;
    for (int j = 0; j < r.outHeight; ++j)
        std::memset(m_rows[r.outDy + j] + r.outDx, value, r.outWidth);
    return 0;
}

int CAlphaPlane::Blt(int dx, int dy, int w, int h, const CAlphaPlane* source, int sx, int sy, int mode)
{
    if (m_bits == nullptr)
        return 2;
    if (source == nullptr || source->m_bits == nullptr)
        return 3;
    BlitRecord r = MakeBlitRecord(dx, dy, w, h, m_width, m_height, sx, sy, source->m_width, source->m_height);
    if (!ClipBlt(r))
        return 4;
    // Tested after clipping, so an unknown mode with an empty rectangle answers 4, not 1.
    if (mode != 0 && mode != 1)
        return 1;
    // Rows of one plane onto itself go bottom-up when the destination lies lower.
    const bool upward = source == this && r.outDy > r.outSy;
    for (int i = 0; i < r.outHeight; ++i) {
        const int j = upward ? r.outHeight - 1 - i : i;
        std::uint8_t* d = m_rows[r.outDy + j] + r.outDx;
        const std::uint8_t* s = source->m_rows[r.outSy + j] + r.outSx;
        if (mode == 0) {
            // memmove, because within one plane the two spans can overlap in the same row.
            std::memmove(d, s, r.outWidth);
            continue;
        }
        int x = 0;
        for (; x + 4 <= r.outWidth; x += 4) {
            std::uint32_t a, b;
            // Copied through memcpy because a clipped span can start at any byte, where a direct
            // 32-bit access might be misaligned.
            std::memcpy(&a, s + x, 4);
            std::memcpy(&b, d + x, 4);
            const std::uint32_t sum = AddSaturate4(a, b);
            std::memcpy(d + x, &sum, 4);
        }
        // Finishes the last 0 to 3 bytes: a width of 10 takes two groups of four and then two
        // single bytes.
        for (; x < r.outWidth; ++x)
            d[x] = static_cast<std::uint8_t>(std::min(255, d[x] + s[x]));
    }
    return 0;
}

std::uint8_t* CAlphaPlane::GetLine(int y) const { return m_rows ? m_rows[y] : nullptr; }

int CAlphaPlane::Free()
{
    if (m_block) {
        m_rows.reset();
        m_block.reset();
    }
    m_bits = nullptr;
    m_width = 0;
    m_height = 0;
    return 0;
}

int CAlphaPlane::SaveAsBmp(const char* fileName) const
{
    CDIB grey;
    // CDIB::Create refuses a zero side, so an empty plane answers 1 here without touching the
    // disk.
    if (grey.Create(m_width, m_height, 1, 24) != 0)
        return 1;
    for (int y = 0; y < m_height; ++y) {
        std::uint8_t* row = grey.GetBits() + static_cast<std::size_t>(y) * grey.GetStride();
        for (int x = 0; x < m_width; ++x)
            row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = m_rows[y][x];
    }
    return grey.SaveBmp(fileName);
}
