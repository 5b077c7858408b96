// A secondary buffer of the software mixer: its PCM, a play position in
// fixed point (32.32 frames) stepped at its rate against the mixer's,
// looping or once, volume and pan.
//
// The samples are kept as floats at 16-bit scale (exact for 8-bit and 16-bit
// PCM), so the mixing loops only scale and add. Lock hands out the bytes of
// the buffer's own format in a staging copy and Unlock converts what was
// written back, under the mixer's lock: a refill never races the audio
// thread that reads the same samples.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/sound/SoundMixer.h"

namespace platform {

class MixerSoundBuffer final : public SoundBuffer {
public:
    MixerSoundBuffer(std::shared_ptr<SoundMixer> mixer, const DSBUFFERDESC& desc);
    ~MixerSoundBuffer() override;

    HRESULT GetStatus(DWORD* status) override;
    HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override;
    HRESULT Stop() override;
    HRESULT SetCurrentPosition(DWORD position) override;
    HRESULT GetCurrentPosition(DWORD* play, DWORD* write) override;
    HRESULT Lock(DWORD offset, DWORD bytes, void** ptr1, DWORD* bytes1, void** ptr2, DWORD* bytes2,
                 DWORD flags) override;
    HRESULT Unlock(void* ptr1, DWORD bytes1, void* ptr2, DWORD bytes2) override;
    HRESULT SetVolume(LONG volume) override;
    HRESULT GetVolume(LONG* volume) override;
    HRESULT SetPan(LONG pan) override;
    HRESULT GetPan(LONG* pan) override;
    HRESULT SetFormat(const WAVEFORMATEX* format) override;
    HRESULT GetFormat(WAVEFORMATEX* format) override;
    HRESULT Restore() override;
    DWORD Release() override;

    DWORD GetCaps() const { return m_caps; }
    DWORD GetSize() const { return m_size; }

private:
    friend class SoundMixer;

    // Called by the mixer under its lock: adds this voice's next frames
    // into accum (interleaved stereo floats at the mixer's rate).
    void MixInto(float* accum, std::size_t frames);
    template <int Channels>
    void MixFrames(float* accum, std::size_t frames);
    // The buffer seen as bytes of its own format.
    std::uint8_t ReadByte(DWORD offset) const;
    void WriteByte(DWORD offset, std::uint8_t value);
    // count bytes from offset, whole 16-bit samples at a time where they can.
    void ReadBytes(DWORD offset, std::uint8_t* out, DWORD count) const;
    void WriteBytes(DWORD offset, const std::uint8_t* in, DWORD count);
    void Advance(std::size_t frames);
    void UpdateGains();
    DWORD PlayFrame() const { return static_cast<DWORD>(m_pos >> 32); }

    std::shared_ptr<SoundMixer> m_mixer;
    const DWORD m_caps;
    const WAVEFORMATEX m_format;
    const DWORD m_size;
    const DWORD m_frames;
    const DWORD m_lead;     // write-cursor lead, frames
    const std::uint64_t m_step; // source frames per mixer frame, 32.32
    const DWORD m_sampleBytes;
    std::vector<float> m_samples;
    std::uint8_t m_tail = 0; // the odd last byte of a 16-bit buffer

    // Guarded by the mixer's lock.
    std::uint64_t m_pos = 0;
    bool m_playing = false;
    bool m_looping = false;
    LONG m_volume = 0;
    LONG m_pan = 0;
    float m_gainLeft = 1.0f;
    float m_gainRight = 1.0f;

    // The one open Lock (only the calling thread touches it).
    std::vector<std::uint8_t> m_staging;
    bool m_locked = false;
    DWORD m_lockOffset = 0;
    DWORD m_lockBytes1 = 0;
    DWORD m_lockBytes2 = 0;
};

} // namespace platform
