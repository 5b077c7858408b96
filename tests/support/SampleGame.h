// The sample game as the play tests run it in the frame runner: play with
// box glyphs, a recorded yes/no dialog and the first screen the test asks
// for (the title, or play at once).
#pragma once

#include "game/runtime/interpreter/CGamePlay.h"
#include "platform/font/FakeGlyphSource.h"
#include "tests/game/runtime/app/FakeServices.h"
#include "tests/support/FrameRunner.h"

namespace framerunner {

struct SampleGame {
    FrameRunner runner;
    platform::FakeGlyphSource glyphs;
    apptest::FakeYesNo yesNo;
    CGamePlay play{runner.App()};

    explicit SampleGame(CGamePlay::FirstScreen first = CGamePlay::FirstScreen::kTitle)
    {
        play.SetGlyphSource(&glyphs);
        play.SetFirstScreen(first);
        runner.App().SetPlayServices(&play);
        runner.App().SetYesNoServices(&yesNo);
    }
    SampleGame(const SampleGame&) = delete;
    SampleGame& operator=(const SampleGame&) = delete;
};

} // namespace framerunner
