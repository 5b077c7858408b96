/*
 * Keeps the last presented picture in memory and a list of the live presenters, through which the
 * window hooks reach those of a window. Present clips the rectangle, copies its rows into the kept
 * picture and passes the clipped rectangle to the subclass's Show; Refresh calls Show with an
 * empty one, so the kept picture is shown unchanged. CreatePresenter chooses the subclass. The
 * list doesn't own its entries: the constructor adds them and the destructor removes them.
 */
#include "platform/display/Presenter.h"

#include "platform/display/SdlPresenter.h"
#include "platform/window/Window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace platform {

namespace {

std::vector<Presenter*> g_presenters;
PresenterFactory g_factory;

void RefreshHook(HWND hwnd, bool deviceReset)
{
    if (Presenter* p = Presenter::ForWindow(hwnd))
        p->Refresh(deviceReset);
}

void ReleaseForWindow(HWND hwnd)
{
    // Goes through the whole list, since a window can have an old and a new presenter at once
    // while one replaces the other.
    for (Presenter* p : g_presenters)
        if (p->GetWindow() == hwnd)
            p->ReleaseNative();
}

} // namespace

int DisplayFormatCode()
{
    static const int code = [] {
        const char* value = std::getenv("MORIHA2_PIXEL_FORMAT");
        if (!value || !*value)
            return 8888;
        const std::string v = value;
        if (v == "555" || v == "565" || v == "888" || v == "8888")
            return std::atoi(value);
        std::fprintf(stderr, "platform: MORIHA2_PIXEL_FORMAT=%s is not 555, 565, 888 or 8888; using 8888\n", value);
        return 8888;
    }();
    return code;
}

PixelFormatMasks MasksOfFormat(int code)
{
    PixelFormatMasks m;
    // Code 0 must be refused here, because VisitPixelFormat would accept it. For 565 the result is
    // 16 bits with green 0x07E0; 555 also reports 16, from its two bytes.
    if (!IsSurfaceFormat(code))
        return m;
    VisitPixelFormat(code, [&m](auto traits) {
        using T = decltype(traits);
        m = PixelFormatMasks{static_cast<std::uint32_t>(T::kBytes * 8), T::kRedMask, T::kGreenMask, T::kBlueMask};
    });
    return m;
}

Presenter::Presenter(HWND hwnd, int width, int height, int format)
    : m_hwnd(hwnd), m_width(std::max(0, width)), m_height(std::max(0, height)), m_format(format),
      m_pitch(m_width * BytesPerPixel(format))
{
    m_picture.assign(static_cast<std::size_t>(m_pitch) * static_cast<std::size_t>(m_height), 0);
    g_presenters.push_back(this);
    SetFrameRefreshHook(&RefreshHook);
    SetWindowGoneHook(&ReleaseForWindow);
    if (IsWindow(hwnd)) {
        hwnd->pictureWidth = m_width;
        hwnd->pictureHeight = m_height;
    }
}

Presenter::~Presenter()
{
    g_presenters.erase(std::remove(g_presenters.begin(), g_presenters.end(), this), g_presenters.end());
    // The entry is already out of the list, so ForWindow can find only another presenter of this
    // window. A replacement is built before the old one goes, and the picture size it set must
    // then survive.
    if (IsWindow(m_hwnd) && !ForWindow(m_hwnd)) {
        m_hwnd->pictureWidth = 0;
        m_hwnd->pictureHeight = 0;
    }
}

Presenter* Presenter::ForWindow(HWND hwnd)
{
    for (auto it = g_presenters.rbegin(); it != g_presenters.rend(); ++it)
        if ((*it)->m_hwnd == hwnd)
            return *it;
    return nullptr;
}

int Presenter::Present(const std::uint8_t* pixels, int pitch, const RECT& in)
{
    RECT r;
    r.left = std::max<std::int32_t>(in.left, 0);
    r.top = std::max<std::int32_t>(in.top, 0);
    r.right = std::min<std::int32_t>(in.right, m_width);
    r.bottom = std::min<std::int32_t>(in.bottom, m_height);
    if (r.right <= r.left || r.bottom <= r.top)
        r = RECT{};
    if (pixels && r.right > r.left) {
        const int bpp = BytesPerPixel(m_format);
        const std::size_t bytes = static_cast<std::size_t>(r.right - r.left) * static_cast<std::size_t>(bpp);
        // The source is indexed by picture coordinates too: with 565, left 10 means byte 20 of row
        // y in both buffers, and only the row distance may differ.
        for (int y = r.top; y < r.bottom; ++y)
            std::memcpy(m_picture.data() + static_cast<std::ptrdiff_t>(y) * m_pitch + r.left * bpp,
                        pixels + static_cast<std::ptrdiff_t>(y) * pitch + r.left * bpp, bytes);
    }
    ++m_presents;
    m_lastRect = r;
    return Show(r, false);
}

void Presenter::Refresh(bool deviceReset) { Show(RECT{}, deviceReset); }

int MemoryPresenter::Show(const RECT& /*rect*/, bool /*everything*/) { return 0; }

void SetPresenterFactory(PresenterFactory factory) { g_factory = std::move(factory); }

std::unique_ptr<Presenter> CreatePresenter(HWND hwnd, int width, int height, int format)
{
    if (g_factory)
        return g_factory(hwnd, width, height, format);
    if (IsWindow(hwnd) && hwnd->sdl)
        if (auto sdl = SdlPresenter::Create(hwnd, width, height, format))
            return sdl;
    return std::make_unique<MemoryPresenter>(hwnd, width, height, format);
}

} // namespace platform
