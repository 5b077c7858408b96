/*
 * Holds a 24-bit picture as top-down rows of blue, green and red bytes, with a separate alpha
 * plane of the same size. Read fetches a file from disk or an archive and hands it to LoadBmp,
 * which validates the headers, lets MakeSection set up the pixel memory and then fills pixels and
 * alpha. m_bits, m_rows and m_dc all refer to the memory of m_section, so they are set together in
 * MakeSection and dropped together in ReleaseDib. m_created guards that state: a picture must be
 * released before another can be loaded into it. The blits clip first and pass the clipped
 * rectangle to the pixel routines.
 */
#include "engine/graphics/CDIB.h"

#include "engine/graphics/CDirectDrawSurface.h"
#include "engine/pixels/AlphaBlit.h"
#include "engine/pixels/CopyBlit.h"
#include "engine/pixels/SurfaceAccess.h"
#include "engine/util/CLogFile.h"
#include "platform/cpu/Cpu.h"
#include "platform/display/PixelCopy.h"
#include "platform/display/PixelFormat.h"
#include "platform/display/Presenter.h"
#include "platform/file/File.h"
#include "platform/file/FilePath.h"
#include "platform/text/ShiftJis.h"
#include "platform/win/WinMessages.h"

#include "engine/archive/CArchive.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// Shared by all pictures and passed to the alpha blit on each call. The constructor sets it again
// each time, from the override if there is one.
int g_bMmx = 0;

namespace {

constexpr int kMaxSide = 32767;
// A picture file larger than this is not one of ours.
constexpr long long kMaxFileSize = 512LL << 20;

// -1 follows the processor; 0 or 1 forces the choice.
int g_mmxOverride = -1;

std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t U32(const std::uint8_t* p)
{
    return p[0] | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}
std::int32_t I32(const std::uint8_t* p) { return static_cast<std::int32_t>(U32(p)); }

void PutU16(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void PutU32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Rounds three bytes per pixel up to a multiple of 4: a width of 5 needs 15 bytes and gets 16.
constexpr std::int32_t DibStride(std::int32_t width) { return (3 * width + 3) & ~3; }

// What LoadBmp takes from a file's headers, checked against its size.
struct BmpLayout {
    // Taken from a reserved field of the BMP file header. Nonzero in a 24-bit file means that
    // width * height alpha bytes follow the pixel rows.
    std::uint16_t alphaMarker = 0;
    std::uint32_t pixelOffset = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t bitCount = 0;
};

// Null when the file is one LoadBmp can read whole; else why not.
const char* CheckBmp(const std::uint8_t* data, std::size_t size, BmpLayout& out)
{
    // 14 bytes of file header and 40 of information header; the fixed-offset reads below rely on
    // them.
    if (data == nullptr || size < 54)
        return "shorter than its headers";
    out.alphaMarker = U16(data + 6);
    out.pixelOffset = U32(data + 10);
    const std::uint32_t infoSize = U32(data + 14);
    out.width = I32(data + 18);
    out.height = I32(data + 22);
    out.bitCount = U16(data + 28);
    const std::uint32_t compression = U32(data + 30);
    if (out.bitCount != 24 && out.bitCount != 32)
        return "bit count is neither 24 nor 32";
    if (infoSize < 40)
        return "information header too small";
    if (compression != 0 && !(compression == 3 && out.bitCount == 32))
        return "compressed";
    if (compression == 3) {
        // Bit fields: the rows are copied as B, G, R, A bytes, so any other
        // layout would load with its channels swapped. The red, green and
        // blue masks follow a 40-byte header or lie inside a longer one;
        // headers of 56 bytes or more also hold the alpha mask.
        const bool withAlpha = infoSize >= 56;
        // The masks start at offset 54: three of them end at 66, four at 70.
        if (size < (withAlpha ? 70u : 66u))
            return "bit-field masks reach past the end";
        if (U32(data + 54) != 0x00FF0000 || U32(data + 58) != 0x0000FF00 || U32(data + 62) != 0x000000FF ||
            (withAlpha && U32(data + 66) != 0xFF000000))
            return "bit-field masks other than 8-bit B, G, R, A";
    }
    // LoadBmp flips the rows on the assumption that the bottom one comes first, so a top-down file
    // would load upside down.
    if (out.height < 0)
        return "rows stored top-down";
    if (out.width <= 0 || out.height <= 0 || out.width > kMaxSide || out.height > kMaxSide)
        return "width or height out of range";
    const std::uint64_t w = static_cast<std::uint64_t>(out.width);
    const std::uint64_t h = static_cast<std::uint64_t>(out.height);
    const std::uint64_t rowBytes = out.bitCount == 24 ? static_cast<std::uint64_t>(DibStride(out.width)) : 4 * w;
    // 64-bit sums cannot wrap for sides up to 32767. A 5 x 2 picture of 24 bits at offset 54 ends
    // at 54 + 16 * 2 = 86; with an alpha block it needs 10 more bytes, 96 in all.
    const std::uint64_t end = out.pixelOffset + rowBytes * h;
    if (out.pixelOffset > size || end > size)
        return "pixel rows reach past the end";
    if (out.bitCount == 24 && out.alphaMarker != 0 && end + w * h > size)
        return "alpha block reaches past the end";
    return nullptr;
}

// Cuts after the later of the two separators, so "a/b\c.bmp" gives "c.bmp". The search is
// Shift-JIS aware because the second byte of a two-byte character can equal a backslash.
std::string_view BaseName(std::string_view name)
{
    const std::size_t back = sjis::FindLastChar(name, '\\');
    const std::size_t slash = sjis::FindLastChar(name, '/');
    std::size_t cut = std::string_view::npos;
    if (back != std::string_view::npos)
        cut = back;
    if (slash != std::string_view::npos && (cut == std::string_view::npos || slash > cut))
        cut = slash;
    return cut == std::string_view::npos ? name : name.substr(cut + 1);
}

// The file's bytes, or false when it cannot be opened or read whole.
bool ReadWholeFile(std::string_view name, std::vector<std::uint8_t>& out)
{
    platform::ReadOnlyFile file;
    // The size is tested before the buffer is allocated. An empty file still counts as read;
    // LoadBmp then refuses it with 3.
    if (!file.Open(name) || file.Size() > static_cast<std::uint64_t>(kMaxFileSize))
        return false;
    out.assign(static_cast<std::size_t>(file.Size()), 0);
    return out.empty() || file.ReadAt(0, out.data(), out.size());
}

}  // namespace

CDIB::CDIB()
{
    CMessageReceiver::SetName("CDIB");
    SetPictureName("none");
    g_bMmx = 0;
    if (g_mmxOverride >= 0)
        g_bMmx = g_mmxOverride;
    else if (platform::CpuHasMmx())
        g_bMmx = 1;
}

CDIB::~CDIB() { CDIB::ReleaseDib(); }

void CDIB::SetMmxOverride(int value)
{
    // Any negative value returns to the processor's answer and any nonzero one counts as 1. The
    // flag is global, so existing pictures follow at once.
    g_mmxOverride = value < 0 ? -1 : (value != 0 ? 1 : 0);
    g_bMmx = g_mmxOverride >= 0 ? g_mmxOverride : (platform::CpuHasMmx() ? 1 : 0);
}

LRESULT CDIB::OnMessage(HWND window, UINT message, WPARAM, LPARAM)
{
    if (message != WM_PAINT || !m_created)
        return 0;
    // The whole picture at (0, 0) of the window, in the window's format.
    platform::Presenter* presenter = platform::Presenter::ForWindow(window);
    if (presenter == nullptr)
        return 0;
    const int format = presenter->GetFormat();
    const int bytes = platform::BytesPerPixel(format);
    if (bytes == 0)
        return 0;
    const int w = std::min(m_width, presenter->GetWidth());
    const int h = std::min(m_height, presenter->GetHeight());
    // A pitch shorter than a row would let the copy run past the buffer, which is sized from the
    // pitch.
    if (presenter->GetPitch() < presenter->GetWidth() * bytes)
        return 0;
    std::vector<std::uint8_t> picture(static_cast<std::size_t>(presenter->GetPitch()) * presenter->GetHeight());
    const platform::PixelView screen{picture.data(), presenter->GetPitch(), presenter->GetWidth(),
                                     presenter->GetHeight(), format};
    // Uncovered parts keep what the window last showed.
    std::memcpy(picture.data(), presenter->GetPicture(), picture.size());
    platform::CopyPixels(screen, 0, 0, w, h, m_dc, 0, 0);
    // The buffer covers the whole window, but just the part the picture covers is named for
    // presenting.
    presenter->Present(picture.data(), screen.pitch, RECT{0, 0, w, h});
    return 0;
}

void CDIB::SetPictureName(const char* name)
{
    // Clearing the whole field first and cutting at kNameSize - 1 bytes guarantees a terminating
    // zero. A null name is stored as empty.
    std::memset(m_name, 0, sizeof m_name);
    const std::string_view cut = sjis::CutAtBoundary(name ? name : "", kNameSize - 1);
    std::memcpy(m_name, cut.data(), cut.size());
}

bool CDIB::MakeSection(int width, int height)
{
    // As in the alpha plane, room for two spare rows is allocated below the visible ones; m_rows
    // does not cover them.
    const std::int32_t stride = DibStride(width);
    if (!m_section.Allocate(static_cast<std::size_t>(stride) * (static_cast<std::size_t>(height) + 2)))
        return false;
    std::unique_ptr<std::uint8_t*[]> rows(new (std::nothrow) std::uint8_t*[static_cast<std::size_t>(height)]);
    if (!rows) {
        // Frees the pixels again so that failure leaves no half-made picture. No other member has
        // been set yet, and m_created stays 0.
        m_section.Free();
        return false;
    }
    m_bits = m_section.data();
    m_rows = std::move(rows);
    for (int y = 0; y < height; ++y)
        m_rows[y] = m_bits + static_cast<std::size_t>(y) * stride;
    m_width = width;
    m_height = height;
    m_stride = stride;
    m_imageSize = 3 * width * height;
    m_dc = platform::PixelView{m_bits, stride, width, height, platform::kPixelFormatDib};
    m_created = 1;
    return true;
}

int CDIB::Create(int width, int height, int /*planes*/, int /*bitCount*/)
{
    // A picture that exists is kept and reported as success, even if its size differs from the one
    // asked for. LoadBmp answers 1 in the same case.
    if (m_created)
        return 0;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        EngineLog().Printf("CDIB::Create size %d x %d refused", width, height);
        return 1;
    }
    if (!MakeSection(width, height) || m_alphaPlane.Create(width, height) != 0) {
        EngineLog().Printf("CDIB::Create no memory for %d x %d", width, height);
        // Needed when the section was made but the alpha plane failed. If the section itself
        // failed, m_created is 0 and this does nothing.
        ReleaseDib();
        return 1;
    }
    return 0;
}

int CDIB::LoadBmp(const std::uint8_t* data, std::uint32_t /*reserved*/, std::size_t size)
{
    // Answers: 0 loaded, 1 already holding a picture or out of memory, 3 a file that CheckBmp
    // refuses.
    if (m_created)
        return 1;
    BmpLayout bmp;
    if (const char* fault = CheckBmp(data, size, bmp)) {
        EngineLog().Printf("CDIB::LoadBmp invalid file: %s", fault);
        return 3;
    }
    if (!MakeSection(bmp.width, bmp.height)) {
        m_hasAlpha = 0;
        return 1;
    }
    const std::uint8_t* pixels = data + bmp.pixelOffset;
    const int w = bmp.width, h = bmp.height;
    int planeResult = 0;
    if (bmp.bitCount == 24) {
        // Whole rows, padding included, bottom row first in the file.
        for (int y = 0; y < h; ++y)
            std::memcpy(m_rows[y], pixels + static_cast<std::size_t>(h - 1 - y) * m_stride, m_stride);
        if (bmp.alphaMarker != 0) {
            m_hasAlpha = 1;
            // The alpha block starts right after the padded pixel rows. It is stored bottom row
            // first as well, but without padding.
            planeResult = m_alphaPlane.CreateFromBottomUp(w, h, pixels + static_cast<std::size_t>(m_stride) * h);
        } else {
            m_hasAlpha = 0;
            planeResult = m_alphaPlane.Create(w, h);
        }
    } else {
        m_hasAlpha = 1;
        planeResult = m_alphaPlane.Create(w, h);
        if (planeResult == 0) {
            for (int y = 0; y < h; ++y) {
                // Rows of four-byte pixels need no padding, so they lie exactly 4 * w apart. The
                // loop splits each pixel into three colour bytes and one alpha byte.
                const std::uint8_t* s = pixels + static_cast<std::size_t>(h - 1 - y) * 4 * w;
                std::uint8_t* d = m_rows[y];
                std::uint8_t* a = m_alphaPlane.GetLine(y);
                for (int x = 0; x < w; ++x, s += 4, d += 3) {
                    d[0] = s[0];
                    d[1] = s[1];
                    d[2] = s[2];
                    a[x] = s[3];
                }
            }
        }
    }
    if (planeResult != 0) {
        // Pixels without their alpha plane are not kept; the picture goes back to empty so that a
        // later load can succeed.
        ReleaseDib();
        m_hasAlpha = 0;
        return 1;
    }
    return 0;
}

int CDIB::Read(const char* name, CArchive* archive)
{
    if (name == nullptr)
        return 1;
    std::vector<std::uint8_t> file;
    if (archive == nullptr) {
        if (!ReadWholeFile(name, file))
            return 1;
        const int result = LoadBmp(file.data(), 0, file.size());
        // The name is set after a successful load, so a failed one does not rename the picture. A
        // disk file is stored under its base name, an archive entry under the full name given.
        if (result == 0)
            SetPictureName(std::string(BaseName(name)).c_str());
        return result;
    }
    std::uint32_t size = 0;
    // An empty entry answers 1 here, while an empty file on disk gets as far as LoadBmp and
    // answers 3.
    if (!archive->GetFileSize(name, size) || size == 0)
        return 1;
    file.assign(size, 0);
    if (!archive->Read(name, file.data(), file.size()))
        return 1;
    const int result = LoadBmp(file.data(), 0, file.size());
    if (result == 0)
        SetPictureName(name);
    if (result == 3)
        EngineLog().Printf("CDIB::Readで無効なフォーマットのファイル %s", name);
    return result;
}

int CDIB::ReleaseDib()
{
    // Makes repeated calls harmless, including the one from the destructor after an explicit
    // release.
    if (!m_created)
        return 0;
    m_alphaPlane.Free();
    m_rows.reset();
    m_section.Free();
    m_dc = platform::PixelView{};
    m_bits = nullptr;
    m_imageSize = 0;
    m_width = 0;
    m_height = 0;
    m_created = 0;
    std::memset(m_name, 0, sizeof m_name);
    return 0;
}

std::uint8_t* CDIB::PixelAddress(int x, int y) const
{
    if (m_bits == nullptr || x < 0 || x >= m_width || y < 0 || y >= m_height)
        return nullptr;
    return m_rows[y] + 3 * x;
}

int CDIB::SaveBmp(const char* fileName) const
{
    if (!m_created || fileName == nullptr)
        return 1;
    // Padding is included, as the rows are written with it. The alpha plane is not saved: the
    // marker at offset 6 stays 0, so the file loads again with an alpha plane of zeros.
    const std::uint32_t dataSize = static_cast<std::uint32_t>(m_stride) * m_height;
    std::uint8_t header[54] = {};
    header[0] = 'B';
    header[1] = 'M';
    PutU32(header + 2, 54 + dataSize);
    PutU32(header + 10, 54);
    PutU32(header + 14, 40);
    PutU32(header + 18, static_cast<std::uint32_t>(m_width));
    PutU32(header + 22, static_cast<std::uint32_t>(m_height));
    PutU16(header + 26, 1);
    PutU16(header + 28, 24);
    // The image-size field counts the pixels' bytes without the row padding.
    PutU32(header + 34, static_cast<std::uint32_t>(m_imageSize));

    const std::optional<std::string> path = platform::FindHostPath(fileName);
    if (!path || path->empty())
        return 1;
    // The picture goes to a temporary file that is renamed once complete, so a failed write does
    // not damage an existing file of that name.
    const std::string temporary = *path + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) {
        EngineLog().Printf("CDIB::SaveBmp cannot create %s", fileName);
        return 1;
    }
    bool ok = std::fwrite(header, 1, sizeof header, file) == sizeof header;
    // Bottom row first, to match the positive height in the header; LoadBmp turns the order back.
    for (int y = m_height - 1; ok && y >= 0; --y)
        ok = std::fwrite(m_rows[y], 1, m_stride, file) == static_cast<std::size_t>(m_stride);
    // fclose runs even after a failed write, and its own result counts because buffered bytes may
    // reach the disk only then.
    ok = (std::fclose(file) == 0) && ok;
    if (ok)
        ok = std::rename(temporary.c_str(), path->c_str()) == 0;
    if (!ok) {
        std::remove(temporary.c_str());
        EngineLog().Printf("CDIB::SaveBmp cannot write %s", fileName);
        return 1;
    }
    return 0;
}

void CDIB::StretchTo(int dx, int dy, int dw, int dh, const CDIB* source, int sx, int sy, int sw, int sh)
{
    if (source == nullptr || !m_created || !source->m_created)
        return;
    // Right and bottom are exclusive: position (10, 20) with size 30 x 40 gives 10, 20, 40, 60.
    // The alpha planes take no part in the stretch.
    const RECT to{dx, dy, dx + dw, dy + dh};
    const RECT from{sx, sy, sx + sw, sy + sh};
    platform::StretchPixels(m_dc, to, source->m_dc, from);
}

int CDIB::CopyFromSurface(CDirectDrawSurface& surface)
{
    // Answers 1 just for a size mismatch. If the surface gives no DC, the picture stays as it was
    // and the answer is still 0.
    if (surface.GetWidth() != m_width || surface.GetHeight() != m_height)
        return 1;
    platform::PixelView dc;
    if (surface.GetDC(&dc) == 0) {
        platform::CopyPixels(m_dc, 0, 0, m_width, m_height, dc, 0, 0);
        surface.ReleaseDC(dc);
    }
    return 0;
}

void CDIB::Blt(int dx, int dy, int w, int h, const CDIB* source, int sx, int sy, int mode)
{
    // Copying a picture onto itself is refused without a message, unlike CAlphaPlane::Blt, which
    // handles overlapping rows.
    if (source == nullptr || source == this || m_bits == nullptr || source->m_bits == nullptr)
        return;
    BlitRecord r = MakeBlitRecord(dx, dy, w, h, m_width, m_height, sx, sy, source->m_width, source->m_height);
    if (!ClipBlt(r))
        return;
    // Mode 2 blends with the source's alpha plane and 0 copies; any other value ends in the keyed
    // blit.
    if (mode == 2) {
        InnerAlphaBlt(r.outDx, r.outDy, r.outWidth, r.outHeight, source, r.outSx, r.outSy);
        return;
    }
    using T = platform::PixelTraits<platform::kPixelFormatDib>;
    const pixels::BlitRect rect = pixels::ClippedRect(r, m_bits, m_stride, source->m_bits, source->m_stride);
    if (mode == 0)
        pixels::CopyBlit<T>(rect);
    else
        pixels::KeyBlit<T>(rect);
}

int CDIB::InnerAlphaBlt(int dx, int dy, int w, int h, const CDIB* source, int sx, int sy)
{
    // The one case that answers 1. Missing pictures and an empty clipped rectangle answer 0, the
    // same as a finished blend.
    if (source == this)
        return 1;
    if (source == nullptr || m_bits == nullptr || source->m_bits == nullptr)
        return 0;
    // Blt hands over a clipped rectangle, which this leaves as it is; a
    // direct caller's rectangle is kept inside both pictures the same way.
    BlitRecord r = MakeBlitRecord(dx, dy, w, h, m_width, m_height, sx, sy, source->m_width, source->m_height);
    if (!ClipBlt(r))
        return 0;
    const pixels::BlitRect rect = pixels::ClippedRect(r, m_bits, m_stride, source->m_bits, source->m_stride);
    pixels::DibAlphaBlit(rect, source->m_alphaPlane, g_bMmx != 0);
    return 0;
}

int CDIB::FillRect(int x, int y, int w, int h, std::uint8_t blue, std::uint8_t green, std::uint8_t red)
{
    BlitRecord r = MakeFillRecord(x, y, w, h, m_width, m_height);
    if (m_bits == nullptr || !ClipBlt(r))
        return 0;
    using T = platform::PixelTraits<platform::kPixelFormatDib>;
    // The parameters arrive as blue, green, red, but FromRgb takes red first. The alpha plane
    // keeps its values under the filled area.
    pixels::FillBlit<T>(m_bits, m_stride, r.outDx, r.outDy, r.outWidth, r.outHeight, T::FromRgb(red, green, blue));
    return 0;
}
