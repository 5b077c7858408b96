// What the yes/no dialog asks of the play around it.
#pragma once

class CDirectDrawSurface;

class CYesNoHost {
public:
    virtual ~CYesNoHost() = default;
    // The confirmation setting: 0 answers loads and overwrites YES unasked.
    virtual int GetConfirmSetting() = 0;
    // The game mode (2: scene replay, whose "return" goes to the menu).
    virtual int GetGameMode() = 0;
    // An opening dialog stops auto and skip mode while play runs.
    virtual void StopSkipAndAuto() = 0;
    // Where the dialog draws: the back surface.
    virtual CDirectDrawSurface* GetScreen() = 0;
};
