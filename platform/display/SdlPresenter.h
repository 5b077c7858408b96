// The presenter of a real (or SDL dummy) window: an SDL renderer without
// vsync (the frame limiter paces) and one streaming texture in the
// picture's format, into which only the changed rectangle is uploaded.
#pragma once

#include "platform/display/Presenter.h"

#include <memory>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;

namespace platform {

class SdlPresenter final : public Presenter {
public:
    // Null when SDL refuses a renderer or texture for the window.
    static std::unique_ptr<SdlPresenter> Create(HWND hwnd, int width, int height, int format);
    ~SdlPresenter() override;

    // SDL's pixel format for one of our format codes.
    static std::uint32_t SdlFormatOf(int code);
    void ReleaseNative() override;

protected:
    int Show(const RECT& rect, bool everything) override;

private:
    SdlPresenter(HWND hwnd, int width, int height, int format);
    bool MakeTextures();
    void DrawMenu();

    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_texture = nullptr;
    SDL_Texture* m_menuTexture = nullptr;
    int m_menuTextureWidth = 0;
    int m_menuTextureHeight = 0;
    std::uint32_t m_menuVersion = 0;
    std::vector<std::uint32_t> m_menuPixels;
};

} // namespace platform
