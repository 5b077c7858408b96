// The sample game as the play tests run it in the frame runner: play with
// box glyphs, on its own first screen and with the application's own
// yes/no dialog.
#pragma once

#include "game/runtime/interpreter/CGamePlay.h"
#include "platform/font/FakeGlyphSource.h"
#include "tests/support/FrameRunner.h"

namespace framerunner {

struct SamplePlay {
    FrameRunner runner;
    platform::FakeGlyphSource glyphs;
    CGamePlay play{runner.App()};

    SamplePlay()
    {
        play.SetGlyphSource(&glyphs);
        runner.App().SetPlayServices(&play);
    }
    SamplePlay(const SamplePlay&) = delete;
    SamplePlay& operator=(const SamplePlay&) = delete;
};

} // namespace framerunner
