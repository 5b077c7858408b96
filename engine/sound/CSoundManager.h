// The program's one sound device: made at priority level with a 44,100 Hz
// 16-bit stereo primary format, it makes every sound buffer, keeps the list
// of stream buffers and asks each to recover when the application becomes
// active again. Its state is process-wide: every CSoundManager object works
// on the same device, flag and list.
#pragma once

#include <cstddef>

#include "engine/core/CMessageReceiver.h"
#include "platform/sound/SoundDevice.h"

class CSoundBuffer;

class CSoundManager : public CMessageReceiver {
public:
    // Bits of CreateBuffer's flags.
    static constexpr DWORD kStatic = 1;
    static constexpr DWORD kStream = 2;

    CSoundManager();
    // Releases the device (once, whichever manager goes first) and leaves
    // the state uninitialised.
    ~CSoundManager() override;

    // 0 ready; 1 already initialised; otherwise the failing device result.
    HRESULT Init(HWND window);
    HRESULT SetPrimaryFormat(WORD channels, DWORD samplesPerSec, WORD bitsPerSample);
    int CreateBuffer(CSoundBuffer* buffer, const BYTE* data, DWORD size, DWORD flags);
    // Appends; nothing before initialisation.
    static void AddStream(CSoundBuffer* buffer);
    // 1 when the buffer was listed. It leaves the list even after every
    // manager is gone, since buffers may outlive them.
    static int RemoveStream(CSoundBuffer* buffer);
    static void RestoreAll();
    LRESULT OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
    static platform::SoundDevice* GetDirectSound();

    static bool IsInitialized();
    static std::size_t GetStreamCount();
    // The listed stream buffer at index, in list order, or null.
    static CSoundBuffer* GetStream(std::size_t index);
};
