// The confirmation dialog: a question picture with YES and NO faded in over
// the screen, which it dims. The button under the mouse is the answer; a
// left click on it fades the dialog out. Callers start it with Show and
// read IsOpen and, once it has closed, GetAnswer.
#pragma once

#include "engine/graphics/CDirectDrawSurface.h"
#include "game/runtime/task/CBaseTask.h"

#include <array>
#include <cstdint>
#include <string_view>

class CFileAccess;
class CYesNoHost;

class CYesNoManager : public CBaseTask {
public:
    static constexpr std::uint32_t kPriority = 0xB0000000u;
    static constexpr int kYes = 1;
    static constexpr int kNo = 3;
    static constexpr int kAlphaStep = 50;

    enum Kind { kQuit = 0, kReturnToTitle = 1, kLoad = 2, kOverwrite = 3, kSkipToChoice = 4 };

    // One part of the dialog: the message picture or a button.
    struct Part {
        std::int32_t enabled = 0;
        std::int32_t width = 0;
        std::int32_t height = 0;
        std::int32_t sourceX = 0;
        std::int32_t sourceY = 0;
        std::int32_t hoverX = 0;
        std::int32_t hoverY = 0;
        std::int32_t unusedX = 0; // a further look the dialog never draws
        std::int32_t unusedY = 0;
        std::int32_t x = 0; // the message's on the screen, a button's from the message
        std::int32_t y = 0;
    };
    struct Layout {
        Part message;
        Part yes;
        Part no;
    };

    CYesNoManager(CFileAccess& files, CYesNoHost& host);

    // Opens the dialog of kind 0..4; loads and overwrites are answered YES
    // at once when confirmations are off. 0 when the kind is unknown or a
    // dialog runs already.
    int Show(int kind);
    int Open(std::string_view message, std::string_view buttons, const Layout& layout);
    static void SetDefaultLayout(int kind, Layout& layout);
    int DrawPart(CDirectDrawSurface* target, CDirectDrawSurface* buttons, const Part& part, int baseX, int baseY,
                 int hover, int compose);

    void Process();
    LRESULT OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    int IsOpen() const { return m_open; }
    int GetAnswer() const { return m_answer; }
    // The application resets a YES it has acted on.
    void SetAnswer(int answer) { m_answer = answer; }
    int GetAlpha() const { return m_alpha; }
    int IsClosing() const { return m_closing; }

private:
    // The part's rectangle on the screen, edges included.
    bool Hovered(const Part& part) const;
    void DrawButton(CDirectDrawSurface* screen, const Part& part, int answer);

    CFileAccess& m_files;
    CYesNoHost& m_host;
    std::int32_t m_open = 0;
    std::int32_t m_closing = 0;
    std::int32_t m_clickedNow = 0;
    std::int32_t m_answer = 0;
    std::int32_t m_alpha = 0;
    CDirectDrawSurface m_message;
    CDirectDrawSurface m_buttons;
    Layout m_layout;
};
