/*
 * Asks a yes/no question as a task laid over the play screen. Show picks the question picture and
 * either answers at once or calls Open, which links the task, loads the pictures and starts the
 * fade from zero. Process, registered as phase 1, then fades in, serves the buttons at full alpha
 * and fades out. OnMessage merely leaves a click flag for Process to use. The answer follows the
 * mouse while the dialog is up, so it is final once m_open is back to 0.
 */
#include "game/presentation/dialog/CYesNoManager.h"

#include "engine/util/CLogFile.h"
#include "engine/util/CMouse.h"
#include "game/presentation/dialog/CYesNoHost.h"
#include "game/runtime/files/CFileAccess.h"
#include "game/runtime/data/GameUtil.h"
#include "platform/win/WinMessages.h"

#include <algorithm>

namespace {

constexpr char kButtonPicture[] = "確認-ボタン.bmp";
constexpr int kSceneReplay = 2;

// A null result marks an unknown kind, and Show refuses on it before it touches any state. The
// return question depends on the game mode: in mode 2 it speaks of the menu, otherwise of the
// title.
const char* MessagePicture(int kind, int gameMode)
{
    switch (kind) {
    case CYesNoManager::kQuit:
        return "確認-ゲーム終了.bmp";
    case CYesNoManager::kReturnToTitle:
        return gameMode == kSceneReplay ? "確認-メニュー戻る.bmp" : "確認-タイトル戻る.bmp";
    case CYesNoManager::kLoad:
        return "確認-ロード.bmp";
    case CYesNoManager::kOverwrite:
        return "確認-上書きセーブ.bmp";
    case CYesNoManager::kSkipToChoice:
        return "確認-選択肢まで.bmp";
    default:
        return nullptr;
    }
}

} // namespace

CYesNoManager::CYesNoManager(CFileAccess& files, CYesNoHost& host) : m_files(files), m_host(host)
{
    SetNames("CYesNoManager", "CYesNoManager::【YESNOを管理】");
    SetPhase(1, &CYesNoManager::Process);
}

int CYesNoManager::Show(int kind)
{
    const char* message = MessagePicture(kind, m_host.GetGameMode());
    if (!message) {
        EngineLog().Printf("CYesNoManager::Show no dialog of kind %d", kind);
        return 0;
    }
    // This path links no task and leaves m_open alone, so a caller that finds the dialog not open
    // can read YES from GetAnswer straight away.
    if ((kind == kLoad || kind == kOverwrite) && m_host.GetConfirmSetting() == 0) {
        m_answer = kYes;
        return 1;
    }
    Layout layout;
    SetDefaultLayout(kind, layout);
    return Open(message, kButtonPicture, layout);
}

// Auto and skip mode are stopped even when a running dialog makes this answer 0. The old m_answer
// is kept, but a dialog can close only through DrawButton, which writes the answer first.
int CYesNoManager::Open(std::string_view message, std::string_view buttons, const Layout& layout)
{
    m_host.StopSkipAndAuto();
    if (IsLinked())
        return 0;
    m_layout = layout;
    Start(kPriority);
    // Both pictures have to be in place before the DrawPart calls below, which copy the buttons
    // into the message.
    m_files.LoadSurface(buttons, &m_buttons);
    m_files.LoadSurface(message, &m_message);
    // The fading picture shows both buttons already.
    DrawPart(&m_message, &m_buttons, m_layout.yes, 0, 0, 0, 1);
    DrawPart(&m_message, &m_buttons, m_layout.no, 0, 0, 0, 1);
    m_open = 1;
    m_closing = 0;
    m_alpha = 0;
    return 1;
}

void CYesNoManager::SetDefaultLayout(int, Layout& layout)
{
    // The 300x160 message is centred on 800x600: (800-300)/2 = 250 and (600-160)/2 = 220. Button
    // positions count from the message, so YES lands at (261, 320) on the screen. In the button
    // picture YES is the left column, NO starts at x 128, and the hover looks lie 40 rows down.
    // The kind is ignored.
    layout.message = Part{1, 300, 160, 0, 0, 0, 0, 0, 0, 250, 220};
    layout.yes = Part{1, 128, 40, 0, 0, 0, 40, 0, 40, 11, 100};
    layout.no = Part{1, 128, 40, 128, 0, 128, 40, 128, 40, 161, 100};
}

int CYesNoManager::DrawPart(CDirectDrawSurface* target, CDirectDrawSurface* buttons, const Part& part, int baseX,
                            int baseY, int hover, int compose)
{
    if (!part.enabled || !target || !buttons)
        return 0;
    const int sx = hover == 1 ? part.hoverX : part.sourceX;
    const int sy = hover == 1 ? part.hoverY : part.sourceY;
    // Composing writes into the message picture, so the base offset is not used, and the alpha
    // plane is copied along with the colours to let the button fade with the message.
    if (compose) {
        target->Blt(part.x, part.y, part.width, part.height, buttons, sx, sy, 0);
        target->GetAlphaPlane().Blt(part.x, part.y, part.width, part.height, &buttons->GetAlphaPlane(), sx, sy, 0);
    } else {
        target->Blt(baseX + part.x, baseY + part.y, part.width, part.height, buttons, sx, sy, 2);
    }
    return 1;
}

bool CYesNoManager::Hovered(const Part& part) const
{
    return IsPointInRect(CMouse::GetX(), CMouse::GetY(), m_layout.message.x + part.x, m_layout.message.y + part.y,
                         part.width, part.height) != 0;
}

void CYesNoManager::DrawButton(CDirectDrawSurface* screen, const Part& part, int answer)
{
    if (Hovered(part)) {
        DrawPart(screen, &m_buttons, part, m_layout.message.x, m_layout.message.y, 1, 0);
        // Hovering alone sets the answer; a click only makes it final by starting the fade-out. A
        // disabled part is neither drawn nor answerable.
        if (part.enabled) {
            m_answer = answer;
            if (m_clickedNow)
                m_closing = 1;
        }
    } else {
        DrawPart(screen, &m_buttons, part, m_layout.message.x, m_layout.message.y, 0, 0);
    }
}

void CYesNoManager::Process()
{
    CDirectDrawSurface* screen = m_host.GetScreen();
    if (screen) {
        // The black dimming follows the fade at a quarter of its strength: alpha 255 gives 63.
        screen->ColorBlend(static_cast<std::uint8_t>(std::clamp(m_alpha / 4, 0, 255)), 0, 0, 0);
        screen->AddDirtyRect(0, 0, 800, 600);
    }
    const Part& message = m_layout.message;
    // Buttons react only in this branch. With steps of 50 the fade-in draws at 0, 50, 100, 150,
    // 200 and 250, and the seventh call gets here with 255.
    if (m_alpha >= 255 && !m_closing) {
        if (screen) {
            screen->Blt(message.x, message.y, message.width, message.height, &m_message, 0, 0, 2);
            DrawButton(screen, m_layout.yes, kYes);
            DrawButton(screen, m_layout.no, kNo);
        }
        // A click is dropped after one pass, so one made beside the buttons cannot take effect
        // when the mouse later reaches a button.
        m_clickedNow = 0;
        return;
    }
    if (screen)
        screen->BitBltAlpha(message.x, message.y, message.width, message.height, &m_message, 0, 0, m_alpha);
    if (m_closing) {
        // From 255 the values run 205, 155, 105, 55, 5 and then below zero, so the sixth closing
        // call ends the task and frees both pictures.
        m_alpha -= kAlphaStep;
        if (m_alpha < 0) {
            m_alpha = 0;
            End();
            m_message.Release();
            m_buttons.Release();
            m_open = 0;
        }
    } else {
        m_alpha = std::min(m_alpha + kAlphaStep, 255);
    }
    m_clickedNow = 0;
}

LRESULT CYesNoManager::OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_LBUTTONDOWN)
        return 1;
    // The release alone counts as the click, wherever the press began; Process checks the mouse
    // position itself.
    if (msg == WM_LBUTTONUP) {
        m_clickedNow = 1;
        return 1;
    }
    return CBaseTask::OnMessage(hwnd, msg, wParam, lParam);
}
