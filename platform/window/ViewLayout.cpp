/*
 * Places a picture and its menu bar in an output area and maps output pixels back by taking off an
 * origin and dividing by the scale. The mapping relies on the values ComputeViewLayout stored.
 */
#include "platform/window/ViewLayout.h"

#include "platform/window/SystemMetrics.h"

#include <algorithm>
#include <cmath>

namespace platform {

ViewLayout ComputeViewLayout(int outputW, int outputH, int pictureW, int pictureH, bool fullScreen, bool menuShown)
{
    ViewLayout v;
    v.hasMenu = menuShown;
    if (!fullScreen || pictureW <= 0 || pictureH <= 0) {
        const int strip = menuShown ? kMenuBarHeight : 0;
        v.picture = RECT{0, strip, pictureW, strip + pictureH};
        v.scale = 1.0;
        v.menuLeft = 0;
        v.menuTop = 0;
        if (menuShown)
            v.menu = RECT{0, 0, std::max(outputW, pictureW), strip};
        return v;
    }
    // The smaller ratio lets both sides fit. An 800 x 600 picture on 1920 x 1080 gets min(2.4,
    // 1.8) = 1.8, becomes 1440 x 1080 and starts at x 240.
    v.scale = std::min(static_cast<double>(outputW) / pictureW, static_cast<double>(outputH) / pictureH);
    const int w = static_cast<int>(std::lround(pictureW * v.scale));
    const int h = static_cast<int>(std::lround(pictureH * v.scale));
    const int left = (outputW - w) / 2;
    const int top = (outputH - h) / 2;
    v.picture = RECT{left, top, left + w, top + h};
    v.menuLeft = left;
    v.menuTop = top;
    if (menuShown)
        v.menu = RECT{left, top, left + w, top + static_cast<int>(std::lround(kMenuBarHeight * v.scale))};
    return v;
}

POINT ViewLayout::ToClient(int x, int y) const
{
    // A plain cast would round toward zero and pull outside positions into column 0: at scale 2,
    // one pixel left of the picture is -0.5, which must become -1.
    const double fx = std::floor((x - picture.left) / scale);
    const double fy = std::floor((y - picture.top) / scale);
    return POINT{static_cast<std::int32_t>(fx), static_cast<std::int32_t>(fy)};
}

POINT ViewLayout::ToMenu(int x, int y) const
{
    const double fx = std::floor((x - menuLeft) / scale);
    const double fy = std::floor((y - menuTop) / scale);
    return POINT{static_cast<std::int32_t>(fx), static_cast<std::int32_t>(fy)};
}

} // namespace platform
