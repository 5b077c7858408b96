// The engine's software picture: 24-bit pixels (bytes blue, green, red),
// row 0 at the top, rows `stride` bytes apart (3 * width rounded up to 4),
// two spare rows below the last visible one, an embedded alpha plane of the
// same size, and the reader and writer of the BMP files every picture of
// the game is stored in.
//
// The drawing context of a DIB is a PixelView on the same bytes, through
// which copies and the glyph renderer reach them.
#pragma once

#include "engine/core/CMessageReceiver.h"
#include "engine/graphics/CAlphaPlane.h"
#include "engine/graphics/Clipping.h"
#include "platform/display/PixelView.h"
#include "platform/memory/AlignedBuffer.h"
#include "platform/win/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class CArchive;
class CDirectDrawSurface;

// 1 when the processor offers MMX: the pixel routines then take their MMX
// paths, else their table paths.
extern int g_bMmx;

class CDIB : public CMessageReceiver {
public:
    static constexpr std::size_t kNameSize = 256;

    CDIB();
    CDIB(const CDIB&) = delete;
    CDIB& operator=(const CDIB&) = delete;
    virtual ~CDIB();

    // On WM_PAINT the whole picture is shown at (0, 0) of the window
    // through the window's presenter. Always 0.
    LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    // A whole BMP file in memory (24-bit, 24-bit followed by an alpha block,
    // or 32-bit). 0 loaded; 1 pixels already exist or no memory; 3 not a
    // picture this reader takes, or damaged (logged). The bytes are only read.
    virtual int LoadBmp(const std::uint8_t* data, std::uint32_t reserved, std::size_t size);
    // Frees pixels, plane and context; the name becomes all zero. 0.
    virtual int ReleaseDib();

    // A blank 24-bit picture with a blank plane. 0 created, or when pixels
    // already exist (nothing changes); 1 when the size is not positive and
    // at most 32767 x 32767, or memory is short.
    int Create(int width, int height, int planes, int bitCount);
    // A picture by name: from the archive, or with none from a file (a
    // relative name is taken from the current folder, which the program
    // never changes). 0 loaded; 1 not found or unreadable; 3 invalid format.
    int Read(const char* name, CArchive* archive);
    // A 24-bit BMP file of the picture (no alpha). 0 written; 1 no pixels
    // or the file could not be written (an old file of that name stays).
    int SaveBmp(const char* fileName) const;

    std::uint8_t* GetBits() const { return m_bits; }
    platform::PixelView GetDC() const { return m_dc; }
    // The picture's name (the receiver's own name is CMessageReceiver::GetName).
    const char* GetName() const { return m_name; }
    int HasAlpha() const { return m_hasAlpha; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetStride() const { return m_stride; }
    int GetImageSize() const { return m_imageSize; }
    int IsCreated() const { return m_created; }
    CAlphaPlane& GetAlphaPlane() { return m_alphaPlane; }
    const CAlphaPlane& GetAlphaPlane() const { return m_alphaPlane; }
    std::uint8_t* GetRow(int y) const { return m_rows ? m_rows[y] : nullptr; }
    // Address of pixel (x, y), or null outside the picture.
    std::uint8_t* PixelAddress(int x, int y) const;

    static int IsMmxAvailable() { return g_bMmx; }
    // Tests force either pixel path: 0 or 1, or -1 to ask the processor
    // again. Constructors keep a forced value.
    static void SetMmxOverride(int value);

    // Scales (sx, sy, sw, sh) of source onto (dx, dy, dw, dh) of this
    // picture, nearest pixel; the part outside this picture is cut off,
    // a source rectangle outside the source draws nothing.
    void StretchTo(int dx, int dy, int dw, int dh, const CDIB* source, int sx, int sy, int sw, int sh);
    // 1 when the sizes differ; else 0 after copying the whole surface in.
    int CopyFromSurface(CDirectDrawSurface& surface);

    // Twins of the CDirectDrawSurface tints, lines, inversion, additive
    // stretch and rotate-zoom blit on the 24-bit pixels (same arguments).
    // The tints answer 1 without pixels, else 0; the lines always 0 and
    // skip the pixels where the plane (or mask) holds 255, one pixel at a
    // time through PlotBlend / PlotBlendMasked.
    int ColorBlend(std::uint8_t alpha, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    int ColorBlendRect(int x, int y, int w, int h, std::uint8_t alpha, std::uint8_t red, std::uint8_t green,
                       std::uint8_t blue);
    int DrawLine(int x1, int y1, int x2, int y2, std::uint8_t level);
    int DrawLineMasked(int x1, int y1, int x2, int y2, std::uint8_t level, const CAlphaPlane* mask);
    void PlotBlend(int x, int y, std::uint8_t level);
    void PlotBlendMasked(int x, int y, std::uint8_t level, const CAlphaPlane* mask);
    void NegaPosi();
    int StretchAddBlt(int x, int y, int w, int h, const CDIB* source);
    int RotateBlt(int x, int y, const CDIB* source, int sx, int sy, int w, int h, int angle, float zoom);
    int RotateBltMasked(int x, int y, const CDIB* source, int sx, int sy, int w, int h, int angle, float zoom,
                        const CAlphaPlane* mask);

    // Copies (sx, sy, w, h) of source to (dx, dy), clipped to both: mode 0
    // copies, 2 blends by the source's plane, any other mode skips pure
    // green. Nothing happens when source is this picture.
    void Blt(int dx, int dy, int w, int h, const CDIB* source, int sx, int sy, int mode);
    // The alpha blend of Blt mode 2 on an already clipped rectangle.
    // 1 when source is this picture; else 0.
    int InnerAlphaBlt(int dx, int dy, int w, int h, const CDIB* source, int sx, int sy);
    // The colour (bytes blue, green, red) into the clipped rectangle. 0.
    int FillRect(int x, int y, int w, int h, std::uint8_t blue, std::uint8_t green, std::uint8_t red);
    // The 24-bit twins of CDirectDrawSurface::BlendBlt (alpha 0 and 255 blended
    // like any other), ZoomAlphaBlt (adds the drawn alpha into this plane; 1 or
    // 2 also for a DIB without pixels) and MaskBlend (nothing written when the
    // sizes do not agree).
    RECT* BlendBlt(RECT* out, const CDIB* a, int ax, int ay, int w, int h, const CDIB* b, int bx, int by, int alpha);
    int ZoomAlphaBlt(int x, int y, const CDIB* source, int scale);
    void MaskBlend(const CDIB* a, const CDIB* b, const std::uint8_t* mask, std::size_t maskSize);

    static int ClipRect(ClipRecord& record) { return ClipRectRecord(record); }
    static int ClipBlt(BlitRecord& record) { return ClipBltRecord(record); }
    static int ClipLine(int& x1, int& y1, int& x2, int& y2, int left, int top, int right, int bottom)
    {
        return ClipLineEnds(x1, y1, x2, y2, left, top, right, bottom);
    }
    static int ClipLinePoint(int outcode, int x1, int y1, int x2, int y2, int& outX, int& outY, int left, int top,
                             int right, int bottom)
    {
        return ClipLineEdgePoint(outcode, x1, y1, x2, y2, outX, outY, left, top, right, bottom);
    }

protected:
    // Allocates width x (height + 2) rows and sets the sizes, the context
    // and the row table; false without memory.
    bool MakeSection(int width, int height);
    void SetPictureName(const char* name);

    int m_hasAlpha = 0;
    CAlphaPlane m_alphaPlane;
    std::int32_t m_stride = 0;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;

private:
    std::uint8_t* m_bits = nullptr;
    std::unique_ptr<std::uint8_t*[]> m_rows;
    platform::PixelView m_dc;
    char m_name[kNameSize] = {};
    platform::AlignedBuffer m_section;
    std::int32_t m_imageSize = 0;
    int m_created = 0;
};
