// The variable viewer. Its dialog lists the variables itself, so the rows
// the variable table offers while loading are not kept.
#pragma once

#include "game/screens/viewer/CViewerWindow.h"

class CViewerNumList : public CViewerWindow {
public:
    CViewerNumList() : CViewerWindow("CViewerNumList", "CViewerNumList::【変数ビュア】") {}

    // Called for every variable loaded; answers 0 and keeps nothing.
    int AddRow() { return 0; }
};
