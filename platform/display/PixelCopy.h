// Rectangle copies between pixel views, in place of the platform copies
// (a plain copy between drawing contexts, and a scaling one).
#pragma once

#include "platform/display/PixelView.h"
#include "platform/win/WinTypes.h"

namespace platform {

// Copies the w x h rectangle at (sx, sy) of src to (dx, dy) of dst, cut to
// both views, converting between formats: channels narrowed to their high
// bits (pure green becomes each format's colour key exactly), widened by
// repeating the high bits, the fourth byte of 8888 written as 0 when the
// source has none, and carried along from an 8888 source. Overlapping
// rectangles of one view copy as if through a temporary. Answers false
// when either view is empty or of an unknown format, or nothing is left.
bool CopyPixels(const PixelView& dst, int dx, int dy, int w, int h, const PixelView& src, int sx, int sy);

// Scales the source rectangle onto the destination rectangle with the
// nearest source pixel (rectangles are left, top, right, bottom; right and
// bottom exclusive), converting formats as CopyPixels does. Both rectangles
// must be non-empty and the source one must lie inside its view, else
// nothing is drawn and the answer is false; of the destination rectangle
// only the part inside its view is drawn.
bool StretchPixels(const PixelView& dst, const RECT& dstRect, const PixelView& src, const RECT& srcRect);

// True when r is non-empty and lies inside the view.
bool RectInside(const RECT& r, const PixelView& view) noexcept;

}  // namespace platform
