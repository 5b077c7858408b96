/*
 * Encodes pictures as uncompressed BMP files in memory and writes byte vectors to disk. EncodeBmp
 * covers the plain 24- and 32-bit layouts, EncodeBitfieldBmp 32-bit pixels with channel masks of
 * the caller's choice. Both append the header fields little-endian in file order, so the order of
 * the Put calls is the format itself. Rows are stored bottom first, while Picture holds them top
 * first.
 */
#include "tools/picture/BmpWriter.h"

#include <cstdio>

namespace tools {
namespace {

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Gives 0 for a pixel beyond the alpha data, so a picture without alpha encodes as alpha 0. The
// bgr data has no such fallback and must hold 3 * width * height bytes.
std::uint8_t AlphaAt(const Picture& p, int x, int y)
{
    const std::size_t i = static_cast<std::size_t>(y) * p.width + x;
    return i < p.alpha.size() ? p.alpha[i] : 0;
}

}  // namespace

std::vector<std::uint8_t> EncodeBmp(const Picture& picture, BmpKind kind)
{
    const int w = picture.width, h = picture.height;
    const bool wide = kind == BmpKind::Rgba32;
    // 24-bit rows are padded to a multiple of 4: a width of 5 gives 15 bytes, rounded up to 16.
    // 32-bit rows need no padding.
    const std::uint32_t rowBytes = wide ? 4u * w : (3u * w + 3) & ~3u;
    const std::uint32_t pixelBytes = rowBytes * h;
    const std::uint32_t alphaBytes = kind == BmpKind::Rgb24Alpha ? static_cast<std::uint32_t>(w) * h : 0;

    std::vector<std::uint8_t> out;
    out.reserve(54 + pixelBytes + alphaBytes);
    out.push_back('B');
    out.push_back('M');
    Put32(out, 54 + pixelBytes + alphaBytes);
    // This reserved field is 1 when an alpha plane follows the pixels. The plane has one byte per
    // pixel, bottom row first and without padding, and counts towards the file size but not
    // towards pixelBytes.
    Put16(out, kind == BmpKind::Rgb24Alpha ? 1 : 0);
    Put16(out, 0);
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, static_cast<std::uint32_t>(w));
    Put32(out, static_cast<std::uint32_t>(h));
    Put16(out, 1);
    Put16(out, wide ? 32 : 24);
    Put32(out, 0);
    Put32(out, pixelBytes);
    for (int i = 0; i < 4; ++i)
        Put32(out, 0);

    for (int y = h - 1; y >= 0; --y) {
        const std::size_t start = out.size();
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* p = picture.bgr.data() + (static_cast<std::size_t>(y) * w + x) * 3;
            out.insert(out.end(), p, p + 3);
            if (wide)
                out.push_back(AlphaAt(picture, x, y));
        }
        while (out.size() - start < rowBytes)
            out.push_back(0);
    }
    if (kind == BmpKind::Rgb24Alpha) {
        for (int y = h - 1; y >= 0; --y)
            for (int x = 0; x < w; ++x)
                out.push_back(AlphaAt(picture, x, y));
    }
    return out;
}

namespace {

// The channel's 8-bit value scaled to the mask's field.
std::uint32_t PackField(std::uint8_t value, std::uint32_t mask)
{
    // Also keeps the loop below from searching forever for a set bit.
    if (mask == 0)
        return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0)
        ++shift;
    // 64 bits wide, because the product with a wide mask would overflow 32.
    const std::uint64_t field = mask >> shift;
    return static_cast<std::uint32_t>((value * field + 127) / 255) << shift;
}

}  // namespace

std::vector<std::uint8_t> EncodeBitfieldBmp(const Picture& picture, const BmpMasks& masks, std::uint32_t infoSize)
{
    const int w = picture.width, h = picture.height;
    const bool masksInHeader = infoSize >= 56;
    // With a 40-byte header three masks follow it and the pixels start at 14 + 40 + 12 = 66; with
    // 108 bytes the masks lie inside and the pixels start at 122.
    const std::uint32_t pixelOffset = 14 + infoSize + (masksInHeader ? 0 : 12);
    const std::uint32_t pixelBytes = 4u * static_cast<std::uint32_t>(w) * static_cast<std::uint32_t>(h);

    std::vector<std::uint8_t> out;
    out.reserve(pixelOffset + pixelBytes);
    out.push_back('B');
    out.push_back('M');
    Put32(out, pixelOffset + pixelBytes);
    Put32(out, 0);
    Put32(out, pixelOffset);
    Put32(out, infoSize);
    Put32(out, static_cast<std::uint32_t>(w));
    Put32(out, static_cast<std::uint32_t>(h));
    Put16(out, 1);
    Put16(out, 32);
    // Compression 3 is BI_BITFIELDS: the masks say where each channel lies.
    Put32(out, 3);
    Put32(out, pixelBytes);
    for (int i = 0; i < 4; ++i)
        Put32(out, 0);
    Put32(out, masks.red);
    Put32(out, masks.green);
    Put32(out, masks.blue);
    if (masksInHeader)
        Put32(out, masks.alpha);
    // Zero-fills the rest of a longer header, so that the pixels start exactly at pixelOffset.
    out.resize(pixelOffset, 0);

    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* p = picture.bgr.data() + (static_cast<std::size_t>(y) * w + x) * 3;
            Put32(out, PackField(p[2], masks.red) | PackField(p[1], masks.green) | PackField(p[0], masks.blue) |
                           PackField(AlphaAt(picture, x, y), masks.alpha));
        }
    return out;
}

// Replaces an existing file. A failed write may leave a partial one behind.
bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose writes out what is still buffered, so its result counts too; it stands first so that
    // the file is closed even after a short write.
    return (std::fclose(file) == 0) && ok;
}

}  // namespace tools
