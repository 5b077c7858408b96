// The sound device of the sound layer, with the operations of a DirectSound
// device, and the way the engine obtains one.
#pragma once

#include <functional>

#include "platform/sound/SoundBuffer.h"

namespace platform {

class SoundDevice {
public:
    virtual ~SoundDevice() = default;

    virtual HRESULT SetCooperativeLevel(HWND window, DWORD level) = 0;
    // A description with DSBCAPS_PRIMARYBUFFER gives the primary buffer
    // (no format, no size); any other makes a secondary buffer.
    virtual HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, SoundBuffer** buffer, void* outer) = 0;
    // Ends the device: the object is gone afterwards. Buffers made on it may
    // outlive it; they stay usable but are no longer heard.
    virtual DWORD Release() = 0;
};

// Opens the default sound output (SDL's audio device at 44,100 Hz, 16-bit,
// stereo, fed by our mixer). DSERR_NODRIVER when no output can be opened.
HRESULT DirectSoundCreate(const void* guid, SoundDevice** device, void* outer);

// Replaces what DirectSoundCreate makes (tests install a fake device); an
// empty function restores the default. Answers the old one.
using SoundDeviceFactory = std::function<HRESULT(SoundDevice** device)>;
SoundDeviceFactory SetSoundDeviceFactory(SoundDeviceFactory factory);

// Installs a device factory for one scope.
class ScopedSoundDeviceFactory {
public:
    explicit ScopedSoundDeviceFactory(SoundDeviceFactory factory)
        : m_old(SetSoundDeviceFactory(std::move(factory)))
    {
    }
    ~ScopedSoundDeviceFactory() { SetSoundDeviceFactory(std::move(m_old)); }
    ScopedSoundDeviceFactory(const ScopedSoundDeviceFactory&) = delete;
    ScopedSoundDeviceFactory& operator=(const ScopedSoundDeviceFactory&) = delete;

private:
    SoundDeviceFactory m_old;
};

} // namespace platform
