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
    const std::uint32_t rowBytes = wide ? 4u * w : (3u * w + 3) & ~3u;
    const std::uint32_t pixelBytes = rowBytes * h;
    const std::uint32_t alphaBytes = kind == BmpKind::Rgb24Alpha ? static_cast<std::uint32_t>(w) * h : 0;

    std::vector<std::uint8_t> out;
    out.reserve(54 + pixelBytes + alphaBytes);
    out.push_back('B');
    out.push_back('M');
    Put32(out, 54 + pixelBytes + alphaBytes);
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

bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return (std::fclose(file) == 0) && ok;
}

}  // namespace tools
