/*
 * Reads and sets a format record shared with the device, and reports a status of 0, since nothing
 * plays here.
 */
#include "platform/sound/PrimarySoundBuffer.h"

#include "platform/sound/MixerSoundDevice.h"

namespace platform {

PrimarySoundBuffer::PrimarySoundBuffer(std::shared_ptr<WAVEFORMATEX> format,
                                       std::shared_ptr<const std::atomic<HRESULT>> refusal)
    : m_format(std::move(format)), m_refusal(std::move(refusal))
{
}

HRESULT PrimarySoundBuffer::GetStatus(DWORD* status)
{
    if (!status)
        return DSERR_INVALIDPARAM;
    *status = 0;
    return DS_OK;
}

HRESULT PrimarySoundBuffer::SetFormat(const WAVEFORMATEX* format)
{
    // Read again on each call, so a refusal can be switched on or off after creation. It comes
    // before the format check, even for a null format.
    if (m_refusal) {
        const HRESULT refused = m_refusal->load();
        if (FAILED(refused))
            return refused;
    }
    const HRESULT hr = MixerSoundDevice::CheckPrimaryFormat(format);
    // A rejected format leaves the previous one in place.
    if (SUCCEEDED(hr))
        *m_format = *format;
    return hr;
}

HRESULT PrimarySoundBuffer::GetFormat(WAVEFORMATEX* format)
{
    if (!format)
        return DSERR_INVALIDPARAM;
    *format = *m_format;
    return DS_OK;
}

DWORD PrimarySoundBuffer::Release()
{
    delete this;
    return 0;
}

} // namespace platform
