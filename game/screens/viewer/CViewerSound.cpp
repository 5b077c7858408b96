/*
 * Test playback on the viewer's own channel: Play follows only a successful load, and stopping
 * also releases it.
 */
#include "game/screens/viewer/CViewerSound.h"

#include "engine/sound/CSoundBuffer.h"

int CViewerSound::TestPlay(std::string_view name)
{
    if (!m_channel.Load(name, CSoundBuffer::kStatic))
        return 0;
    m_channel.Play(0);
    return 1;
}

int CViewerSound::StopTest()
{
    m_channel.Stop();
    m_channel.Release();
    return 1;
}
