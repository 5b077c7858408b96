// SDL's audio device at 44,100 Hz, 16-bit stereo, whose callback renders a
// SoundMixer. SDL converts to whatever the real output wants.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/sound/SoundMixer.h"

namespace platform {

class SdlAudioOutput {
public:
    // The opened and running output, or null (no audio driver, no device).
    static std::unique_ptr<SdlAudioOutput> Open(std::shared_ptr<SoundMixer> mixer);
    ~SdlAudioOutput();
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

private:
    SdlAudioOutput(std::shared_ptr<SoundMixer> mixer, std::uint32_t device)
        : m_mixer(std::move(mixer)), m_device(device)
    {
    }
    static void Callback(void* user, std::uint8_t* stream, int length);

    std::shared_ptr<SoundMixer> m_mixer;
    std::uint32_t m_device;
};

} // namespace platform
