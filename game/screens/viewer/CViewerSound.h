// The sound viewer: the channels of the interpreter and a test play of one
// of their files.
#pragma once

#include "game/screens/viewer/CViewerWindow.h"

class CViewerSound : public CViewerWindow {
public:
    CViewerSound() : CViewerWindow("CViewerSound", "CViewerSound::【サウンドビュア】") {}
};
