// The task that draws the play screen's moving parts and message windows
// over the frame the interpreter composed, and passes a click to the
// interpreter while the interpreter is out of the task list (during a
// transition, for instance).
#pragma once

#include "game/runtime/task/CBaseTask.h"

#include <cstdint>
#include <functional>

class CDirectDrawSurface;
class CGameMain;

class CDrawMessage : public CBaseTask {
public:
    static constexpr std::uint32_t kPriority = 0x90000000u;

    explicit CDrawMessage(CGameMain& game);

    // 1 while a movie plays: only the animations are drawn then.
    void SetMovieListed(std::function<int()> movieListed) { m_movieListed = std::move(movieListed); }

    // Keeps the target (not owned) and starts the task.
    std::uint32_t Start(CDirectDrawSurface* target);
    // 1 takes the task out of the list, 0 puts it back; answers 1.
    int Suspend(int flag);
    void Process();
    LRESULT OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    CGameMain& m_game;
    CDirectDrawSurface* m_target = nullptr;
    std::function<int()> m_movieListed;
};
