/*
 * Writes a decoded video frame into a pixel view, without scaling. Plain YUV 4:2:0 goes through
 * the project's own row code and other input through libswscale, whose context is kept in
 * m_context between frames.
 */
#include "platform/movie/FrameConverter.h"

#include "platform/display/PixelFormat.h"
#include "platform/movie/Yuv420Rows.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>

namespace platform {

FrameConverter::~FrameConverter() { sws_freeContext(m_context); }

int FrameConverter::ScaleFormat(int code)
{
    switch (code) {
    case kPixelFormat8888: return AV_PIX_FMT_BGRA;
    case kPixelFormat888:
    case kPixelFormatDib: return AV_PIX_FMT_BGR24;
    case kPixelFormat565: return AV_PIX_FMT_RGB565LE;
    case kPixelFormat555: return AV_PIX_FMT_RGB555LE;
    default: return -1;
    }
}

bool FrameConverter::Convert(const AVFrame& frame, const PixelView& view)
{
    const int target = ScaleFormat(view.format);
    if (!view || target < 0 || frame.width <= 0 || frame.height <= 0)
        return false;
    // Full-range colour and planes stored bottom-up, which have a negative linesize, are left to
    // libswscale.
    if (frame.format == AV_PIX_FMT_YUV420P && frame.color_range != AVCOL_RANGE_JPEG && Yuv420Writes(view.format) &&
        frame.linesize[0] > 0 && frame.linesize[1] > 0 && frame.linesize[2] > 0) {
        // What the MPEG decoders give: our own rows, which share each chroma
        // row's terms between its two picture rows.
        const Yuv420Picture picture{frame.data[0],     frame.data[1],     frame.data[2], frame.linesize[0],
                                    frame.linesize[1], frame.linesize[2], frame.width,   frame.height};
        return Yuv420ToPixels(picture, view);
    }
    // The smaller size on each axis wins, so a 640x480 frame in a 320x240 view shows its top-left
    // quarter.
    const int w = std::min(frame.width, view.width);
    const int h = std::min(frame.height, view.height);
    // Same size in and out: libswscale takes its unscaled converters.
    m_context = sws_getCachedContext(m_context, w, h, static_cast<AVPixelFormat>(frame.format), w, h,
                                     static_cast<AVPixelFormat>(target), SWS_POINT, nullptr, nullptr, nullptr);
    // The cached context is reused while sizes and formats stay the same and is otherwise freed
    // and replaced, so the old pointer must not be kept elsewhere.
    if (!m_context)
        return false;
    // The target formats are packed, so only the first plane is used.
    std::uint8_t* dst[4] = {view.bits, nullptr, nullptr, nullptr};
    int dstStride[4] = {view.pitch, 0, 0, 0};
    // sws_scale answers the rows written; fewer than h counts as failure.
    return sws_scale(m_context, frame.data, frame.linesize, 0, h, dst, dstStride) == h;
}

}  // namespace platform
