// The sound viewer: the channels of the interpreter and a test play of one
// of their files on a channel of its own.
#pragma once

#include "game/presentation/sound/CSoundProcess.h"
#include "game/screens/viewer/CViewerWindow.h"

#include <string_view>

class CViewerSound : public CViewerWindow {
public:
    CViewerSound() : CViewerWindow("CViewerSound", "CViewerSound::【サウンドビュア】") {}

    // The test-play and stop buttons: the file loaded whole into the
    // viewer's channel and played once; stopped and released.
    int TestPlay(std::string_view name);
    int StopTest();

    CSoundProcess& GetChannel() { return m_channel; }

private:
    CSoundProcess m_channel;
};
