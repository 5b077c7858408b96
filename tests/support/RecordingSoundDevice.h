// A sound device for play tests that records what the game asks of it: the
// real mixer device (heard through SDL's audio device, so sounds and
// movies keep their pace) behind a layer that notes, for every secondary
// buffer, its format and whether it is playing, stopped or released.
//
// Use: install it for the run (platform::ScopedSoundDeviceFactory with
// Factory()) before the game starts; look at Buffers() at any time.
#pragma once

#include "platform/sound/SoundDevice.h"

#include <memory>
#include <mutex>
#include <vector>

namespace framerunner {

class RecordingSoundDevice {
public:
    struct Buffer {
        int id = 0;
        DWORD rate = 0;
        WORD channels = 0;
        WORD bits = 0;
        DWORD bytes = 0;
        int plays = 0;        // Play calls
        bool playing = false; // played and neither stopped nor released since
        bool released = false;
        LONG volume = 0;      // the last level set (hundredths of a decibel)
    };

    RecordingSoundDevice();
    ~RecordingSoundDevice();

    // What DirectSoundCreate makes for the run.
    platform::SoundDeviceFactory Factory();

    // A copy of the records, in creation order.
    std::vector<Buffer> Buffers() const;
    // Buffers of that format playing now / made and not released.
    int Playing(DWORD rate, WORD channels) const;
    int Live() const;

    struct Log;

private:
    std::shared_ptr<Log> m_log;
};

} // namespace framerunner
