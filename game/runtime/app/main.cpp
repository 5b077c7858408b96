// moriha2: the game.
//
//   moriha2                   plays the installed game (the registry file
//                             names the installation)
//   moriha2 --replay FILE     feeds recorded input in at given frames (see
//                             CInputReplay.h), for unattended runs
#include "engine/app/CEngineGlobals.h"
#include "game/runtime/app/CAdvApp.h"
#include "game/runtime/app/CInputReplay.h"
#include "game/runtime/app/QuitSignal.h"

#include <SDL2/SDL_hints.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    CInputReplay replay;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--replay") == 0 && i + 1 < argc && replay.Load(argv[i + 1])) {
            ++i;
            continue;
        }
        std::fprintf(stderr, "usage: moriha2 [--replay FILE]\n");
        return 2;
    }
    // Our own handlers end the run through its normal tail, which writes
    // the game's files; SDL's would only ask to close the window.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    InstallQuitSignals();
    CEngineGlobals globals;
    if (replay.Events().empty())
        return AdvAppMain();
    return AdvAppMain([&](CAdvApp& app) {
        app.SetFrameHook([&app, &replay](std::uint32_t frame) { replay.Feed(frame, app.GetWindow().GetHandle()); });
    });
}
