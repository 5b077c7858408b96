// The configuration screen: the player's options (settings words 3-18) as
// groups of option buttons and six 0-10 sliders at fixed places, each change
// applied to the game at once, and the settings file written when the
// screen is left by a right click.
//
// It edits a working copy of the words and copies the whole copy back on
// every apply, so the words it does not edit (the mutes) go back as they
// came. It has no layout file and no close button.
#pragma once

#include "engine/graphics/CDirectDrawSurface.h"
#include "game/screens/layout/CMenuScreen.h"

#include <cstdint>
#include <functional>
#include <string_view>

struct SettingsBlock;

// What the configuration screen asks of the game around it.
struct ConfigLinks {
    // A picture of the picture archive into surface; 1 loaded.
    std::function<int(std::string_view name, CDirectDrawSurface& surface)> loadPicture;
    // The interpreter's settings block (not owned).
    SettingsBlock* settings = nullptr;
    // The display: 1 full screen, 0 a window.
    std::function<void(int flag)> setFullScreen;
    // The settings' volumes and mutes onto every sound channel.
    std::function<void()> applyVolumes;
    // The settings file written; 1 written.
    std::function<int()> writeSystemData;
    // The mouse in screen coordinates; empty: the engine's mouse object.
    std::function<void(int& x, int& y)> mousePosition;
};

class CConfig : public CMenuScreen {
public:
    static constexpr const char* kBackground = "setting_BG.bmp";
    static constexpr const char* kButtonPicture = "settingbutton.bmp";
    // The edited words: settings words 3 to 18.
    static constexpr int kFirstWord = 3;
    static constexpr int kWordCount = 16;
    // Every slider: a zero box left of its bar.
    static constexpr int kZeroBoxX = 537, kZeroBoxW = 20;
    static constexpr int kBarX = 557, kBarW = 200, kBarH = 8;

    CConfig();
    ~CConfig() override;

    void SetLinks(ConfigLinks links) { m_links = std::move(links); }

    // The working words into the settings block, the display switched to
    // match word 5, the volumes applied.
    void Apply();
    // The screen onto target, acting on the mouse and the click of this
    // frame.
    void Draw(CDirectDrawSurface* target);

    // The working copy of settings word (3-18); 0 for other words.
    std::int32_t GetWorking(int word) const;

protected:
    void LoadResources() override;
    void ReleaseResources() override;
    void DrawScreen(CDirectDrawSurface* target) override { Draw(target); }
    void Leaving() override;
    Overlays OverlayRule() const override { return Overlays::kWhenOpenedFromPlay; }
    InputRules Rules() const override { return {true, true, true}; }

private:
    std::int32_t& Word(int word) { return m_working[word - kFirstWord]; }
    void MousePosition(int& x, int& y) const;
    void DrawButtons(CDirectDrawSurface* target, int x, int y);
    void DrawSliders(CDirectDrawSurface* target, int x, int y);

    ConfigLinks m_links;
    std::int32_t m_working[kWordCount] = {};
    CDirectDrawSurface m_background;
    CDirectDrawSurface m_buttons;
};
