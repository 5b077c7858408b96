// One sound buffer of the sound layer, with the operations of a DirectSound
// buffer. Positions and sizes are bytes of the buffer's own format; the
// cursors are always whole frames.
#pragma once

#include "platform/sound/DirectSoundTypes.h"

namespace platform {

class SoundBuffer {
public:
    virtual ~SoundBuffer() = default;

    virtual HRESULT GetStatus(DWORD* status) = 0;
    // flags: DSBPLAY_LOOPING, or 0 to play once and stop at the end.
    virtual HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) = 0;
    // Stops where the buffer is; the position stays.
    virtual HRESULT Stop() = 0;
    virtual HRESULT SetCurrentPosition(DWORD position) = 0;
    // play: the next frame to be heard; write: where writing is safe again.
    virtual HRESULT GetCurrentPosition(DWORD* play, DWORD* write) = 0;
    // Hands out the range [offset, offset + bytes) as one region, or two when
    // it wraps past the end; the regions hold the current contents.
    virtual HRESULT Lock(DWORD offset, DWORD bytes, void** ptr1, DWORD* bytes1, void** ptr2, DWORD* bytes2,
                         DWORD flags) = 0;
    // Takes back what Lock handed out; written bytes reach the buffer here.
    virtual HRESULT Unlock(void* ptr1, DWORD bytes1, void* ptr2, DWORD bytes2) = 0;
    // Hundredths of a decibel, DSBVOLUME_MIN..DSBVOLUME_MAX.
    virtual HRESULT SetVolume(LONG volume) = 0;
    virtual HRESULT GetVolume(LONG* volume) = 0;
    // DSBPAN_LEFT..DSBPAN_RIGHT: the far channel is cut by |pan| hundredths of
    // a decibel.
    virtual HRESULT SetPan(LONG pan) = 0;
    virtual HRESULT GetPan(LONG* pan) = 0;
    // Primary buffers only: the format asked of the output.
    virtual HRESULT SetFormat(const WAVEFORMATEX* format) = 0;
    virtual HRESULT GetFormat(WAVEFORMATEX* format) = 0;
    virtual HRESULT Restore() = 0;
    // Ends the buffer: the object is gone afterwards.
    virtual DWORD Release() = 0;
};

} // namespace platform
