// The input steps the play tests give the frame runner: frames until a
// condition holds, the pointer moved and a click there, a right click.
#pragma once

#include "platform/win/WinMessages.h"
#include "tests/support/FrameRunner.h"

// Outside the runner's namespace, so that a test's own step of the same
// name is not made ambiguous by argument-dependent lookup.
namespace playsteps {

using framerunner::FrameRunner;

// Frames until pred holds (at most limit, or until the game left its
// loop); whether it does.
template <class Pred>
bool FramesUntil(FrameRunner& r, Pred pred, int limit = 2000)
{
    for (int i = 0; i < limit && !pred(); ++i)
        if (!r.Frame())
            return pred();
    return pred();
}

inline void MoveTo(FrameRunner& r, int x, int y)
{
    r.Post(WM_MOUSEMOVE, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
    r.Settle();
}

// The pointer moves there, then a click.
inline void ClickAt(FrameRunner& r, int x, int y)
{
    MoveTo(r, x, y);
    r.Click(x, y);
}

// The pointer rests there two frames (the hover look shows), then a click.
inline void HoverAndClick(FrameRunner& r, int x, int y)
{
    MoveTo(r, x, y);
    r.Frames(2);
    r.Click(x, y);
}

// A press and, once it is taken, the release (a press drops the releases
// queued behind it).
inline void RightClick(FrameRunner& r)
{
    r.Post(WM_RBUTTONDOWN);
    r.Settle();
    r.Post(WM_RBUTTONUP);
    r.Settle();
}

} // namespace playsteps
