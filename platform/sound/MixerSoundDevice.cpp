/*
 * Hands out voices of one mixer as secondary buffers, and primary buffers that carry only a
 * format. Secondary requests go straight to the mixer. The primary buffers share the device's
 * single format record, so a format set through one is seen by the others and by GetPrimaryFormat.
 */
#include "platform/sound/MixerSoundDevice.h"

#include "platform/sound/PrimarySoundBuffer.h"

namespace platform {

MixerSoundDevice::MixerSoundDevice(std::shared_ptr<SoundMixer> mixer, std::unique_ptr<SdlAudioOutput> output)
    : m_mixer(std::move(mixer)),
      m_output(std::move(output)),
      m_primaryFormat(std::make_shared<WAVEFORMATEX>(MakePcm16Format(2, SoundMixer::kDefaultRate)))
{
}

MixerSoundDevice::~MixerSoundDevice() = default;

DWORD MixerSoundDevice::Release()
{
    delete this;
    return 0;
}

HRESULT MixerSoundDevice::SetCooperativeLevel(HWND, DWORD level)
{
    return level >= DSSCL_NORMAL && level <= 3 ? DS_OK : DSERR_INVALIDPARAM;
}

HRESULT MixerSoundDevice::CheckPrimaryFormat(const WAVEFORMATEX* f)
{
    if (!f)
        return DSERR_INVALIDPARAM;
    if (f->wFormatTag != WAVE_FORMAT_PCM || f->nChannels < 1 || f->nChannels > 2 ||
        (f->wBitsPerSample != 8 && f->wBitsPerSample != 16))
        return DSERR_BADFORMAT;
    // The derived fields must agree with the rest: 16-bit stereo at 44,100 Hz needs a block
    // alignment of 4 and 176,400 bytes per second.
    if (f->nBlockAlign != f->nChannels * f->wBitsPerSample / 8 ||
        f->nAvgBytesPerSec != f->nBlockAlign * f->nSamplesPerSec)
        return DSERR_INVALIDPARAM;
    if (f->nSamplesPerSec < DSBFREQUENCY_MIN || f->nSamplesPerSec > DSBFREQUENCY_MAX)
        return DSERR_BADFORMAT;
    return DS_OK;
}

HRESULT MixerSoundDevice::CreateSoundBuffer(const DSBUFFERDESC* desc, SoundBuffer** buffer, void*)
{
    if (!desc || !buffer)
        return DSERR_INVALIDPARAM;
    *buffer = nullptr;
    // A primary request must carry neither size nor format; the format is set afterwards through
    // SetFormat.
    if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
        if (desc->dwBufferBytes != 0 || desc->lpwfxFormat)
            return DSERR_INVALIDPARAM;
        *buffer = new PrimarySoundBuffer(m_primaryFormat);
        return DS_OK;
    }
    return m_mixer->CreateBuffer(*desc, buffer);
}

} // namespace platform
