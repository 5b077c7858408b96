// The sample game played from a chosen first screen (the title, or play at
// once) with a recorded yes/no dialog, as the screens' play tests run it.
#pragma once

#include "tests/game/runtime/app/FakeServices.h"
#include "tests/support/SamplePlay.h"

namespace framerunner {

struct SampleGame : SamplePlay {
    apptest::FakeYesNo yesNo;

    explicit SampleGame(CGamePlay::FirstScreen first = CGamePlay::FirstScreen::kTitle)
    {
        play.SetFirstScreen(first);
        runner.App().SetYesNoServices(&yesNo);
    }
};

} // namespace framerunner
