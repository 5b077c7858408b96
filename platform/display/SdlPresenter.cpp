/*
 * Draws the kept picture through an SDL renderer. Show uploads the changed rectangle into the
 * picture texture, clears the window, stretches the texture onto the layout's picture rectangle,
 * lays the menu bar over it and presents. Create makes the renderer before the textures that
 * depend on it; after ReleaseNative has dropped them, Show only answers 1. DrawMenu keeps its own
 * texture and renders the bar again when the menu's version or width changes.
 */
#include "platform/display/SdlPresenter.h"

#include "platform/window/Window.h"

#include <SDL2/SDL.h>

#include <cmath>
#include <cstdio>

namespace platform {

std::uint32_t SdlPresenter::SdlFormatOf(int code)
{
    // SDL names the packed formats from the word's high bits down but BGR24 by byte order in
    // memory, hence the differing names for 8888 and 888. Code 0 counts as unknown, so Create
    // refuses it.
    switch (code) {
    case 8888:
        return SDL_PIXELFORMAT_RGB888;  // bytes B, G, R, X
    case 888:
        return SDL_PIXELFORMAT_BGR24;   // bytes B, G, R
    case 565:
        return SDL_PIXELFORMAT_RGB565;
    case 555:
        return SDL_PIXELFORMAT_RGB555;
    default:
        return SDL_PIXELFORMAT_UNKNOWN;
    }
}

SdlPresenter::SdlPresenter(HWND hwnd, int width, int height, int format) : Presenter(hwnd, width, height, format) {}

std::unique_ptr<SdlPresenter> SdlPresenter::Create(HWND hwnd, int width, int height, int format)
{
    // Checked before construction, because the base constructor already enters the presenter in
    // the list and sets the window's picture size.
    if (!IsWindow(hwnd) || !hwnd->sdl || SdlFormatOf(format) == SDL_PIXELFORMAT_UNKNOWN || width <= 0 || height <= 0)
        return nullptr;
    std::unique_ptr<SdlPresenter> p(new SdlPresenter(hwnd, width, height, format));
    p->m_renderer = SDL_CreateRenderer(hwnd->sdl, -1, SDL_RENDERER_ACCELERATED);
    if (!p->m_renderer)
        p->m_renderer = SDL_CreateRenderer(hwnd->sdl, -1, SDL_RENDERER_SOFTWARE);
    if (!p->m_renderer) {
        std::fprintf(stderr, "platform: no SDL renderer for the window (%s)\n", SDL_GetError());
        return nullptr;
    }
    if (!p->MakeTextures())
        return nullptr;
    return p;
}

SdlPresenter::~SdlPresenter() { ReleaseNative(); }

void SdlPresenter::ReleaseNative()
{
    // Textures go first, since destroying the renderer frees them too. The pointers are cleared
    // below because the window's end and the destructor can both come here.
    if (m_menuTexture)
        SDL_DestroyTexture(m_menuTexture);
    if (m_texture)
        SDL_DestroyTexture(m_texture);
    if (m_renderer)
        SDL_DestroyRenderer(m_renderer);
    m_menuTexture = nullptr;
    m_texture = nullptr;
    m_renderer = nullptr;
}

bool SdlPresenter::MakeTextures()
{
    if (m_texture)
        SDL_DestroyTexture(m_texture);
    if (m_menuTexture)
        SDL_DestroyTexture(m_menuTexture);
    m_menuTexture = nullptr;
    m_menuVersion = 0;
    m_texture = SDL_CreateTexture(m_renderer, SdlFormatOf(GetFormat()), SDL_TEXTUREACCESS_STREAMING, GetWidth(),
                                  GetHeight());
    if (!m_texture) {
        std::fprintf(stderr, "platform: no SDL texture for the picture (%s)\n", SDL_GetError());
        return false;
    }
    // A new texture has undefined contents, so the whole kept picture is uploaded; Show relies on
    // this when everything is asked for.
    SDL_UpdateTexture(m_texture, nullptr, GetPicture(), GetPitch());
    return true;
}

void SdlPresenter::DrawMenu()
{
    Window* w = GetWindow();
    const ViewLayout layout = w->Layout();
    if (!layout.hasMenu)
        return;
    const int width = w->fullScreen ? GetWidth() : std::max(GetWidth(), w->ClientWidth());
    const std::uint32_t version = w->menuBar.GetVersion();
    if (!m_menuTexture || version != m_menuVersion || width != m_menuTextureWidth) {
        w->menuBar.Render(&m_menuPixels, width);
        // 12800 pixels at width 640 make 20 rows. The width is never below the picture's, which
        // Create requires to be positive.
        const int height = static_cast<int>(m_menuPixels.size() / static_cast<std::size_t>(width));
        if (!m_menuTexture || width != m_menuTextureWidth || height != m_menuTextureHeight) {
            if (m_menuTexture)
                SDL_DestroyTexture(m_menuTexture);
            m_menuTexture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width,
                                              height);
            if (!m_menuTexture)
                return;
            SDL_SetTextureBlendMode(m_menuTexture, SDL_BLENDMODE_BLEND);
            m_menuTextureWidth = width;
            m_menuTextureHeight = height;
        }
        SDL_UpdateTexture(m_menuTexture, nullptr, m_menuPixels.data(), width * 4);
        m_menuVersion = version;
    }
    // A bar 640 wide at scale 1.5 is drawn 960 wide.
    const SDL_Rect dst{layout.menuLeft, layout.menuTop,
                       static_cast<int>(std::lround(m_menuTextureWidth * layout.scale)),
                       static_cast<int>(std::lround(m_menuTextureHeight * layout.scale))};
    SDL_RenderCopy(m_renderer, m_menuTexture, nullptr, &dst);
}

int SdlPresenter::Show(const RECT& r, bool everything)
{
    if (!IsWindow(GetWindow()) || !m_renderer)
        return 1;
    if (everything) {
        if (!MakeTextures())
            return 1;
    } else if (r.right > r.left && r.bottom > r.top) {
        const SDL_Rect rect{r.left, r.top, r.right - r.left, r.bottom - r.top};
        // Skips to the rectangle's first pixel; the full pitch then leads SDL from row to row.
        const std::uint8_t* first = GetPicture() + static_cast<std::ptrdiff_t>(r.top) * GetPitch() +
                                    r.left * BytesPerPixel(GetFormat());
        if (SDL_UpdateTexture(m_texture, &rect, first, GetPitch()) != 0)
            return 1;
    }
    const ViewLayout layout = GetWindow()->Layout();
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    // Black fills whatever the picture rectangle leaves free.
    SDL_RenderClear(m_renderer);
    const SDL_Rect dst{layout.picture.left, layout.picture.top, layout.picture.right - layout.picture.left,
                       layout.picture.bottom - layout.picture.top};
    SDL_RenderCopy(m_renderer, m_texture, nullptr, &dst);
    DrawMenu();
    SDL_RenderPresent(m_renderer);
    return 0;
}

} // namespace platform
