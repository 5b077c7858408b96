// The interpreter with its picture layer: the play fixture, pictures made
// at test time in a picture archive, the image and animation managers and
// the transitions.
#pragma once

#include "PlayFixture.h"

#include "engine/fx/CFxTables.h"
#include "game/presentation/image/CAnimeManager.h"
#include "game/presentation/image/CImageObjectManager.h"
#include "game/presentation/transition/CTransitionSet.h"
#include "tests/game/presentation/image/ImageFixture.h"
#include "tools/anime/AnimeWriter.h"

#include <array>
#include <memory>

namespace play_test {

// A w x h picture of one colour, opaque inside (ix, iy, iw, ih) of its
// alpha plane and clear elsewhere.
inline tools::Picture Figure(int w, int h, std::array<std::uint8_t, 3> rgb, int ix, int iy, int iw, int ih)
{
    tools::Picture p(w, h);
    p.alpha.assign(static_cast<std::size_t>(w) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            p.SetPixel(x, y, rgb[0], rgb[1], rgb[2]);
            if (x >= ix && x < ix + iw && y >= iy && y < iy + ih)
                p.alpha[static_cast<std::size_t>(y) * w + x] = 255;
        }
    return p;
}

inline tools::Picture Plain(int w, int h, std::array<std::uint8_t, 3> rgb)
{
    tools::Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.SetPixel(x, y, rgb[0], rgb[1], rgb[2]);
    return p;
}

// The colour of pixel (x, y) of an 8888 surface as 0xRRGGBB.
inline std::uint32_t Rgb(CDirectDrawSurface& s, int x, int y)
{
    const std::uint8_t* row = s.Lock() + static_cast<std::ptrdiff_t>(y) * s.GetPitch();
    const std::uint8_t* px = row + x * 4;
    const std::uint32_t c = (std::uint32_t{px[2]} << 16) | (std::uint32_t{px[1]} << 8) | px[0];
    s.Unlock();
    return c;
}

class ImagePlay {
public:
    // Pictures of the archive: a background, three characters of odd
    // widths (24-bit with plane and 32-bit), a strip and a rule.
    static constexpr std::uint32_t kBackground = 0x102030;
    static constexpr std::uint32_t kRed = 0xC80A0A;
    static constexpr std::uint32_t kGreen = 0x0AC80A;
    static constexpr std::uint32_t kBlue = 0x0A0AC8;
    static constexpr std::uint32_t kEyes = 0xFFFF00;

    explicit ImagePlay(const std::string& script)
        : play({{"main.txt", script}}), m_anime(m_archives.Files()), m_images(m_archives.Files(), m_anime)
    {
        m_archives.AddPicture("bg.bmp", Plain(800, 600, {0x10, 0x20, 0x30}), tools::BmpKind::Rgb24);
        m_archives.AddPicture("red.bmp", Figure(201, 401, {0xC8, 0x0A, 0x0A}, 50, 0, 101, 401),
                              tools::BmpKind::Rgb24Alpha);
        m_archives.AddPicture("green.bmp", Figure(157, 333, {0x0A, 0xC8, 0x0A}, 0, 0, 157, 333),
                              tools::BmpKind::Rgba32);
        m_archives.AddPicture("blue.bmp", Figure(99, 255, {0x0A, 0x0A, 0xC8}, 0, 0, 99, 255),
                              tools::BmpKind::Rgb24Alpha);
        m_archives.AddPicture("strip.bmp", Plain(64, 16, {0xFF, 0xFF, 0xFF}), tools::BmpKind::Rgb24);
        tools::Picture rule(800, 600);
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                rule.SetPixel(x, y, 0, 0, static_cast<std::uint8_t>(x * 255 / 799));
        m_archives.AddPicture("rule.bmp", rule, tools::BmpKind::Rgb24);
        // An animation of two 8 x 4 frames of one opaque colour.
        m_archives.AddPicture("eyes.bmp", Figure(16, 4, {0xFF, 0xFF, 0x00}, 0, 0, 16, 4), tools::BmpKind::Rgb24Alpha);
        m_archives.AddData("eyes.ani", tools::EncodeAnime({{0, 0, 8, 4, 0}, {8, 0, 8, 4, 0}}, "eyes.bmp"));
        CFileAccess& files = m_archives.Open(8888);
        GameMainLinks& links = play.game->GetLinks();
        links.loadPicture = [&files](std::string_view name, CDirectDrawSurface& surface) {
            files.LoadSurface(name, &surface);
            return surface.GetWidth() > 0 ? 1 : 0;
        };
        links.loadAlphaPlane = [&files](std::string_view name, CAlphaPlane& plane) {
            files.LoadAlphaPlane(name, &plane);
            return plane.GetWidth() > 0 ? 1 : 0;
        };
        links.markCgSeen = [this](std::string_view name) { seen.emplace_back(name); };
        play.game->SetPictureServices({&files, &m_anime, &m_images, &transitions});
    }

    CGameMain& Game() { return *play.game; }
    PictureLayer& Layer() { return play.game->GetPictures(); }
    ImageObject& Object(int n) { return Layer().images.at(static_cast<std::size_t>(n)); }
    // Builds the effect tables the circle transitions need for 800 x 600.
    void BuildCircleTables()
    {
        m_tables.Build(800, 600, "/nonexistent/cr.dat");
        transitions.circle.SetTables(&m_tables);
    }

    imagetest::Archives m_archives;
    Play play;
    CAnimeManager m_anime;
    CImageObjectManager m_images;
    CTransitionSet transitions;
    CFxTables m_tables;
    std::vector<std::string> seen;
};

} // namespace play_test
