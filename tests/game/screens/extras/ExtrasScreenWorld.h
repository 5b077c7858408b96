// The harness of the extras screens: a task host on the fake clock, the
// back and work surfaces, the real cross-fade, pictures made of one colour
// by name, layouts and lists from text, a mouse, the flags and the seen
// pictures, and a log of what the screen asked of play.
#pragma once

#include "engine/graphics/CDirectDrawSurface.h"
#include "game/presentation/transition/CUpdateCross.h"
#include "game/runtime/script/CVariableTable.h"
#include "game/screens/extras/ExtraList.h"
#include "game/screens/extras/ExtrasScreenLinks.h"
#include "game/screens/layout/CMenuScreen.h"
#include "game/screens/layout/ScreenLayout.h"
#include "platform/time/Clock.h"
#include "platform/win/WinMessages.h"
#include "tests/game/screens/support/ScreenHarness.h"

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace extrastest {

using screentest::kFrameMs;
using screentest::Opener;

struct Colour {
    int r, g, b;
    friend bool operator==(const Colour&, const Colour&) = default;
};

inline Colour PixelOf(CDirectDrawSurface& s, int x, int y)
{
    std::uint8_t* p = s.Lock();
    if (!p)
        return {-1, -1, -1};
    const std::uint8_t* px = p + y * s.GetPitch() + x * 4;
    const Colour c{px[2], px[1], px[0]};
    s.Unlock();
    return c;
}

inline bool Near(Colour a, Colour b, int tolerance = 6)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// Half-way toward black.
inline Colour Darkened(Colour c) { return {c.r / 2, c.g / 2, c.b / 2}; }

struct Picture {
    int w, h;
    Colour colour;
};

// A layout text: two heading lines, then one line per record.
inline std::string LayoutText(const std::vector<std::array<int, 6>>& records)
{
    std::string t = "layout,0\r\nname,comment\r\n";
    for (const auto& r : records) {
        // x, y, w, h; the four looks' sources side by side.
        const int x = r[0], y = r[1], w = r[2], h = r[3], sx = r[4], sy = r[5];
        t += "b,c," + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," + std::to_string(h);
        for (int look = 0; look < 4; ++look)
            t += "," + std::to_string(sx + look * w) + "," + std::to_string(sy);
        t += "\r\n";
    }
    return t;
}

// Back 24×24 at (700, 560), quit beside it, tabs along the bottom, then
// twenty thumbnails of 100×80 in five columns.
inline std::string ThumbnailLayout(int tabs, int thumbnails = 20)
{
    std::vector<std::array<int, 6>> records = {{700, 560, 24, 24, 0, 300}, {740, 560, 24, 24, 0, 330}};
    for (int t = 0; t < tabs; ++t)
        records.push_back({20 + 40 * t, 560, 30, 24, 0, 360 + 30 * t});
    for (int row = 0; row < thumbnails; ++row)
        records.push_back({40 + 150 * (row % 5), 40 + 120 * (row / 5), 100, 80, 100 * (row % 5), 80 * (row / 5)});
    return LayoutText(records);
}

struct World : screentest::MenuWorld {
    Opener title;
    int mouseX = 400, mouseY = 590;
    int musicPlaying = 0;
    std::map<std::string, Picture> pictures;
    std::string layoutText;
    std::string listText;
    CVariableTable vars;
    std::set<std::string> seen;
    std::vector<std::string> loaded;

    World()
    {
        vars.LoadText("type,name,value,min,max\r\nNUM,g_a,0,0,1\r\nNUM,g_b,0,0,1\r\n");
    }
    ExtrasScreenLinks Links()
    {
        ExtrasScreenLinks links;
        links.loadPicture = [this](std::string_view name, CDirectDrawSurface& surface) {
            loaded.emplace_back(name);
            const auto it = pictures.find(std::string(name));
            if (it == pictures.end())
                return 0;
            surface.Create(it->second.w, it->second.h, CDirectDrawSurface::kCapsSystemMemory, 8888);
            const Colour c = it->second.colour;
            surface.Fill(static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g),
                         static_cast<std::uint8_t>(c.b));
            return 1;
        };
        links.loadLayout = [this](ScreenLayout& layout, std::string_view) {
            layout.Parse(layoutText.data(), layoutText.size());
        };
        links.loadList = [this](ExtraList& list, std::string_view) { list.Parse(listText.data(), listText.size()); };
        links.variables = &vars;
        links.isCgSeen = [this](std::string_view picture) { return seen.count(std::string(picture)) ? 1 : 0; };
        links.mousePosition = [this](int& x, int& y) {
            x = mouseX;
            y = mouseY;
        };
        links.isMusicPlaying = [this] { return musicPlaying; };
        links.playMusic = [this](std::string_view name) {
            musicPlaying = 1;
            calls.push_back("music " + std::string(name));
        };
        links.stopMusic = [this] {
            musicPlaying = 0;
            calls.push_back("stop music");
        };
        links.startGame = [this](std::string_view script) {
            calls.push_back("start " + std::string(script));
            return script == "missing.txt" ? 0 : 1;
        };
        links.setGameMode = [this](int mode) { calls.push_back("mode " + std::to_string(mode)); };
        links.requestQuit = [this] { calls.push_back("quit"); };
        links.setTitleMenuText = [this](int which) { calls.push_back("menu text " + std::to_string(which)); };
        links.enableTitleMenu = [this](int enabled) { calls.push_back("menu enabled " + std::to_string(enabled)); };
        return links;
    }
    // Frames until the screen is listed in state (at most 100).
    bool Until(const CMenuScreen& screen, int state)
    {
        for (int i = 0; i < 100; ++i) {
            if (screen.IsLinked() && screen.GetState() == state)
                return true;
            Frame();
        }
        return false;
    }
    LRESULT Send(UINT msg) { return host.receivers.Dispatch(nullptr, msg, 0, 0); }
    // The pointer on (x, y), a frame for the hit test, and a click.
    void ClickAt(int x, int y)
    {
        mouseX = x;
        mouseY = y;
        Frame();
        Send(WM_LBUTTONDOWN);
        Send(WM_LBUTTONUP);
        Frame();
    }
    // The centre of thumbnail row on the layout above.
    static int ThumbX(int row) { return 90 + 150 * (row % 5); }
    static int ThumbY(int row) { return 80 + 120 * (row / 5); }
    Colour Thumb(int row) { return PixelOf(back, ThumbX(row), ThumbY(row)); }
    // Opened from the title, which ends itself as it does.
    template <class Screen>
    int OpenByTitle(Screen& screen)
    {
        title.Start(CBaseTask::kDefaultPriority);
        const int answer = screen.Start(&title, CBaseTask::Resume(&Opener::Resume));
        if (answer)
            title.End();
        return answer;
    }
    static int TabX(int tab) { return 35 + 40 * tab; }
    static constexpr int kTabY = 572;
    // Whether play of any script was asked for.
    bool StartedAny() const
    {
        for (const std::string& c : calls)
            if (c.rfind("start ", 0) == 0)
                return true;
        return false;
    }
    bool Called(const std::string& call) const
    {
        for (const std::string& c : calls)
            if (c == call)
                return true;
        return false;
    }
};

} // namespace extrastest
