// The mixing core of the sound layer: every secondary buffer made on it is a
// voice, resampled to the mixer's rate, scaled by its volume and pan and
// summed into 16-bit stereo. Render produces any number of frames into
// memory, so everything above it can be tested without a sound device; the
// SDL output only calls Render from its audio callback.
//
// One mutex guards all voices. It is a leaf: held by Render and by each
// buffer call for their own work only, never while calling out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/sound/SoundBuffer.h"

namespace platform {

class MixerSoundBuffer;

class SoundMixer : public std::enable_shared_from_this<SoundMixer> {
public:
    static constexpr DWORD kDefaultRate = 44100;
    // How far ahead of the play cursor a playing buffer's write cursor lies.
    static constexpr DWORD kWriteLeadMs = 10;

    static std::shared_ptr<SoundMixer> Create(DWORD rate = kDefaultRate);

    // Interleaved left/right 16-bit frames at GetRate(); every playing voice
    // moves on by the same time.
    void Render(std::int16_t* out, std::size_t frames);

    // A secondary buffer mixed here. DSERR_INVALIDPARAM or DSERR_BADFORMAT for
    // a description DirectSound would refuse (sizes, non-PCM, more than two
    // channels, bits other than 8 and 16, rates outside 100..200,000 Hz).
    HRESULT CreateBuffer(const DSBUFFERDESC& desc, SoundBuffer** buffer);

    DWORD GetRate() const { return m_rate; }
    std::size_t GetVoiceCount();

    // Linear gain of a volume in hundredths of a decibel: 10^(v / 2000),
    // exactly 0 at DSBVOLUME_MIN.
    static float VolumeToGain(LONG volume);
    // DirectSound's pan rule: the near channel keeps its level, the far one is
    // cut by |pan|; negative pans to the left.
    static void PanToGains(LONG pan, float* left, float* right);

private:
    friend class MixerSoundBuffer;
    explicit SoundMixer(DWORD rate) : m_rate(rate) {}

    void Attach(MixerSoundBuffer* voice);
    void Detach(MixerSoundBuffer* voice);

    const DWORD m_rate;
    std::mutex m_mutex;
    std::vector<MixerSoundBuffer*> m_voices;
    std::vector<float> m_accum;
};

} // namespace platform
