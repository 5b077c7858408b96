// moriha2: the game.
#include "engine/app/CEngineGlobals.h"
#include "game/runtime/app/CAdvApp.h"
#include "game/runtime/app/QuitSignal.h"

#include <SDL2/SDL_hints.h>

int main()
{
    // Our own handlers end the run through its normal tail, which writes
    // the game's files; SDL's would only ask to close the window.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    InstallQuitSignals();
    CEngineGlobals globals;
    return AdvAppMain();
}
