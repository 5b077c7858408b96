// The bar of system buttons on the play screen: every visible button in
// one of five looks, the one under the mouse lit, some draggable; a left
// release (or Enter) over the button it was pressed on runs the input
// action the button is named after. The buttons, their pictures and how
// they nest come from system1.lib.
#pragma once

#include "engine/graphics/CDirectDrawSurface.h"
#include "game/runtime/task/CBaseTask.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CFileAccess;
class CSystemButtonHost;

class CSystemButtonManager : public CBaseTask {
public:
    static constexpr std::uint32_t kPriority = 0xA0000000u;
    static constexpr int kLooks = 5;
    static constexpr int kMaxGroups = 10;
    static constexpr std::size_t kMaxName = 259;
    // Button 9 and its children are never hit or drawn; button 20 only
    // ever shows its hover overlay.
    static constexpr int kHiddenButton = 9;
    static constexpr int kOverlayOnlyButton = 20;

    enum Look { kNormal = 0, kHover = 1, kPressed = 2, kDisabled = 3, kHoverOverlay = 4 };
    // Button states: up, pressed this frame, held, released this frame.
    enum State { kUp = 0, kHeld = 1, kReleased = 2, kPressedNow = 3 };

    struct LookRect {
        std::int32_t x = 0;
        std::int32_t y = 0;
        std::int32_t sourceX = 0;
        std::int32_t sourceY = 0;
        std::int32_t width = 0;
        std::int32_t height = 0;
        std::int32_t picture = 0;
    };
    struct Button {
        std::int32_t clickable = 0;
        std::int32_t draggable = 0;
        std::array<LookRect, kLooks> looks{};
        std::string name;
        std::int32_t parent = -1; // -1: a root
        std::int32_t visible = 1;
    };

    CSystemButtonManager(CFileAccess& files, CSystemButtonHost& host);
    ~CSystemButtonManager() override;

    // 1 read to its end marker; 0 for no text or a text that ends early
    // (the bar is then empty).
    int LoadDefinition(const char* text, std::size_t size);
    void Start(CDirectDrawSurface* target);
    int End();
    void Free();

    int GetHoverButton();
    int HitTest(int x, int y) const;
    void GetButtonPos(POINT* out, int index, int look) const;
    const Button* GetButton(int index) const;
    int GetButtonCount() const { return static_cast<int>(m_buttons.size()); }
    int GetGroupCount() const { return m_groupCount; }
    void SetGroupVisible(int group, int flag);
    int IsGroupVisible(int group) const;
    void SetCommand(int index);
    void GetCommand(char* out, std::size_t size) const;
    const std::string& GetCommand() const { return m_command; }
    void SetSceneText(std::string title, std::string date);

    void Draw(CDirectDrawSurface* target);
    void Update();
    void Process();
    LRESULT OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    void SetSkipLit(int lit) { m_skipLit = lit; }
    void SetAutoLit(int lit) { m_autoLit = lit; }
    int GetLeftState() const { return m_left; }
    int GetRightState() const { return m_right; }
    int GetPressed() const { return m_pressed; }
    int GetPictureCount() const { return static_cast<int>(m_pictures.size()); }
    CDirectDrawSurface* GetPicture(int i) const;

private:
    bool IsShown(int index) const;
    bool UnderHiddenButton(int index) const;
    int LookOf(int index, int hover);

    CFileAccess& m_files;
    CSystemButtonHost& m_host;
    std::vector<std::unique_ptr<CDirectDrawSurface>> m_pictures;
    std::vector<Button> m_buttons;
    std::int32_t m_groupCount = 0;
    std::array<std::int32_t, kMaxGroups> m_groups{};
    std::string m_command;
    std::string m_sceneTitle;
    std::string m_dateText;
    std::int32_t m_pressed = -1;
    std::int32_t m_lastX = 0;
    std::int32_t m_lastY = 0;
    CDirectDrawSurface* m_target = nullptr;
    std::int32_t m_left = kUp;
    std::int32_t m_right = kUp;
    std::int32_t m_skipLit = 0;
    std::int32_t m_autoLit = 0;
};
