// The sound device of the software mixer: secondary buffers are voices of
// one SoundMixer; an optional output (the SDL audio device) pulls the mix.
// Without an output the device still works and is simply not heard, which
// is how tests render offline.
#pragma once

#include <memory>

#include "platform/sound/SdlAudioOutput.h"
#include "platform/sound/SoundDevice.h"
#include "platform/sound/SoundMixer.h"

namespace platform {

class MixerSoundDevice final : public SoundDevice {
public:
    explicit MixerSoundDevice(std::shared_ptr<SoundMixer> mixer, std::unique_ptr<SdlAudioOutput> output = nullptr);
    ~MixerSoundDevice() override;

    HRESULT SetCooperativeLevel(HWND window, DWORD level) override;
    HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, SoundBuffer** buffer, void* outer) override;
    DWORD Release() override;

    const std::shared_ptr<SoundMixer>& GetMixer() const { return m_mixer; }
    // The format last set on the primary buffer (44,100 Hz 16-bit stereo
    // until then). The mixer's output stays at its own rate: as with
    // DirectSound, the primary format is what is asked of the output.
    WAVEFORMATEX GetPrimaryFormat() const { return *m_primaryFormat; }

    // Checks a primary format: PCM, 1-2 channels, 8 or 16 bits, matching
    // block alignment and bytes per second, a rate DirectSound accepts.
    static HRESULT CheckPrimaryFormat(const WAVEFORMATEX* format);

private:
    std::shared_ptr<SoundMixer> m_mixer;
    std::unique_ptr<SdlAudioOutput> m_output;
    std::shared_ptr<WAVEFORMATEX> m_primaryFormat;
};

} // namespace platform
