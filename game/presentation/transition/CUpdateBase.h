// What the screen transitions and the timed wait share: a game task stepped
// in phase 1, the start time on the engine clock, the step and level factor
// cut from the duration, and the three surfaces it draws with (not owned).
//
// The level at a step is min(maximum, factor x (elapsed / step)), so a fade
// ends when its level saturates, which is earlier than the duration asked
// for once it is 256 ms or more (500 ms saturates after 255 ms).
//
// A start that cannot run (a surface missing, a bad argument) still links
// the task: it shows the new picture and calls its owner back on its first
// step, since the opener ends itself after starting it and would otherwise
// never be resumed. Calling back from inside Start would be wrong: the
// opener is still running its own step then.
#pragma once

#include "game/runtime/task/CBaseTask.h"
#include "platform/win/WinTypes.h"

#include <cstdint>

class CDirectDrawSurface;

class CUpdateBase : public CBaseTask {
public:
    ~CUpdateBase() override = default;

    std::uint32_t GetDuration() const { return m_ms; }
    std::uint32_t GetStep() const { return m_step; }
    std::uint32_t GetFactor() const { return m_factor; }
    std::uint32_t GetStartTime() const { return m_startTime; }
    // 1 when the last start was refused and the task only finishes.
    int IsRefused() const { return m_bRefused ? 1 : 0; }

    // max(1, x): durations, steps and factors are never 0.
    static std::uint32_t AtLeast1(std::uint32_t x) { return x ? x : 1; }
    // min(maximum, factor x (elapsed / step)), without overflow.
    static std::uint32_t LevelAt(std::uint32_t elapsed, std::uint32_t step, std::uint32_t factor,
                                 std::uint32_t maximum);

protected:
    explicit CUpdateBase(const char* className);

    // Stores the surfaces, owner and callback, records the start time and
    // links the task at the default priority. refused: the task only
    // finishes on its first step. Answers 0 when the task is linked.
    // A start from inside this task's own callback (the task has just
    // ended in this pass) keeps it linked and runs it again.
    std::uint32_t Begin(std::uint32_t ms, CDirectDrawSurface* destination, CDirectDrawSurface* oldPicture,
                        CDirectDrawSurface* newPicture, CBaseTask* owner, Callback callback, bool refused);

    std::uint32_t Elapsed() const;
    // Restarts the clock (the noise fade's second half).
    void RestartClock();

    // The part of the destination a fade draws: rect (left, top, right,
    // bottom), or the whole destination when rect is null.
    struct Area {
        int x = 0, y = 0, w = 0, h = 0;
    };
    static Area AreaOf(const RECT* rect, const CDirectDrawSurface* destination);

    // The whole of source, or (x, y, w, h) of it, onto the destination at
    // the same place.
    void CopyToDestination(CDirectDrawSurface* source) const;
    void CopyToDestination(CDirectDrawSurface* source, int x, int y, int w, int h) const;
    void CopyToDestination(CDirectDrawSurface* source, const Area& a) const { CopyToDestination(source, a.x, a.y, a.w, a.h); }

    // The refused start's only step: the new picture, then End. True when
    // it ran; the caller returns at once.
    bool FinishIfRefused();

    // How a fade's step opens: a refused or clicked task finishes, the
    // first step shows the old picture, a level that has reached maximum
    // finishes. True, with level set, when the caller draws that level.
    bool StepLevel(std::uint32_t maximum, std::uint32_t& level);
    // The end of a run: the final picture, then End.
    virtual void Finish();
    // What the first step shows.
    virtual void ShowOld() { CopyToDestination(m_pOld); }

    std::uint32_t m_startTime = 0;
    std::uint32_t m_ms = 1;
    std::uint32_t m_step = 1;
    std::uint32_t m_factor = 1;
    CDirectDrawSurface* m_pDestination = nullptr;
    CDirectDrawSurface* m_pOld = nullptr;
    CDirectDrawSurface* m_pNew = nullptr;
    bool m_bRefused = false;
};
