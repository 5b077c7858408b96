// The world of a channel test: a task host, the sound engine on the fake
// device with a manual clock and timer, and a sound archive held in memory.
#pragma once

#include "SoundBufferTestSupport.h"

#include "engine/core/CReceiverList.h"
#include "engine/core/CTaskHost.h"
#include "engine/core/CTaskManager.h"
#include "game/runtime/script/ArchiveFileReader.h"
#include "tests/support/TestTaskHost.h"

#include <map>
#include <string>

namespace soundtest {

using TestHost = testsupport::TestTaskHost;

// Sounds of the archive: WAVE tones and an Ogg tune, made by our writers.
struct SoundArchive {
    SoundArchive();
    FileBytesReader Reader();
    std::map<std::string, std::string> files;
};

// Host first, so the channels declared after it by a test leave its list
// before it goes.
struct SoundWorld {
    TestHost host;
    SoundEnv env;
    SoundArchive archive;

    void Frame()
    {
        host.tasks.BeginFrame();
        host.tasks.Run(0);
        host.tasks.Run(1);
        host.tasks.EndFrame();
    }
    // The volume and pan the platform buffer was given.
    static LONG BufferVolume(CSoundBuffer& b);
    static LONG BufferPan(CSoundBuffer& b);
};

} // namespace soundtest
