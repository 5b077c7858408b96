// Decoded movie pictures (YUV as the decoder hands them) into a pixel view
// of any of the surface formats: 8888 (B, G, R, X), 888 and the plain DIB
// (B, G, R), 565 and 555 (little-endian words). Studio-range 4:2:0, what
// the MPEG decoders give, goes through our own rows (Yuv420Rows.h) into
// every format they write on this processor; everything else through
// libswscale.
#pragma once

#include "platform/display/PixelView.h"

struct AVFrame;
struct SwsContext;

namespace platform {

class FrameConverter {
public:
    FrameConverter() = default;
    ~FrameConverter();
    FrameConverter(const FrameConverter&) = delete;
    FrameConverter& operator=(const FrameConverter&) = delete;

    // The frame's top-left part that fits into the view, converted in place
    // of the view's pixels. False (nothing written) for an empty view, an
    // unknown format or a frame libswscale cannot take.
    bool Convert(const AVFrame& frame, const PixelView& view);

    // The libswscale pixel format for a format code, or -1.
    static int ScaleFormat(int code);

private:
    SwsContext* m_context = nullptr;
};

}  // namespace platform
