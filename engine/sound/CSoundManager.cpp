/*
 * Owns the life of the sound device and the list of stream buffers, both kept in one locked
 * process-wide state. Init makes the device, sets its cooperative level and primary format, and
 * raises the initialized flag only when all three have worked. CreateBuffer and AddStream do
 * nothing until that flag is up, while RemoveStream works at any time. When the application
 * becomes active, OnMessage calls RestoreAll, which asks every listed buffer to recover.
 */
#include "engine/sound/CSoundManager.h"

#include <algorithm>
#include <list>

#include "engine/sound/CSoundBuffer.h"
#include "engine/util/CCriticalSection.h"
#include "platform/win/WinMessages.h"

namespace {

// The process-wide state, made at first use and kept to the end of the run.
struct SoundState {
    platform::SoundDevice* device = nullptr;
    bool initialized = false;
    std::list<CSoundBuffer*> streams;
    CCriticalSection lock;
};

SoundState& State()
{
    // Made with new and not deleted, so buffers destroyed late in the program's exit still find a
    // live list and lock.
    static SoundState* state = new SoundState;
    return *state;
}

} // namespace

CSoundManager::CSoundManager() { SetName("CSoundManager"); }

CSoundManager::~CSoundManager()
{
    SoundState& s = State();
    CCriticalSectionLock lock(s.lock);
    // Both managers of the program share the device: the first destructor
    // releases it, the second finds nothing left.
    if (s.device) {
        s.device->Release();
        s.device = nullptr;
    }
    // The stream list is left alone. From here AddStream ignores calls until another Init
    // succeeds, but RemoveStream still works.
    s.initialized = false;
}

HRESULT CSoundManager::Init(HWND window)
{
    SoundState& s = State();
    if (s.initialized)
        return 1;
    // A device left by an Init that failed at a later step is used again, so a retry does not make
    // a second one.
    if (!s.device) {
        const HRESULT hr = platform::DirectSoundCreate(nullptr, &s.device, nullptr);
        if (FAILED(hr)) {
            s.device = nullptr;
            return hr;
        }
    }
    HRESULT hr = s.device->SetCooperativeLevel(window, DSSCL_PRIORITY);
    if (FAILED(hr))
        return hr;
    hr = SetPrimaryFormat(2, 44100, 16);
    if (FAILED(hr))
        return hr;
    s.initialized = true;
    return 0;
}

HRESULT CSoundManager::SetPrimaryFormat(WORD channels, DWORD samplesPerSec, WORD bitsPerSample)
{
    platform::SoundDevice* device = State().device;
    if (!device)
        return CO_E_NOTINITIALIZED;
    DSBUFFERDESC desc;
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
    platform::SoundBuffer* primary = nullptr;
    HRESULT hr = device->CreateSoundBuffer(&desc, &primary, nullptr);
    if (FAILED(hr))
        return hr;
    WAVEFORMATEX format;
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = channels;
    format.nSamplesPerSec = samplesPerSec;
    format.wBitsPerSample = bitsPerSample;
    // For 16-bit stereo a frame is 16 / 8 * 2 = 4 bytes, and at 44,100 Hz the rate is 176,400
    // bytes per second.
    format.nBlockAlign = static_cast<WORD>(bitsPerSample / 8 * channels);
    format.nAvgBytesPerSec = format.nBlockAlign * samplesPerSec;
    hr = primary->SetFormat(&format);
    primary->Release();
    return FAILED(hr) ? hr : 0;
}

// kStatic is tested first, so flags of 3 make a static buffer, which is not listed. A stream
// failure of any kind becomes 1, while a static result passes through unchanged.
int CSoundManager::CreateBuffer(CSoundBuffer* buffer, const BYTE* data, DWORD size, DWORD flags)
{
    SoundState& s = State();
    if (!s.initialized || !buffer)
        return 1;
    if (flags & kStatic)
        return buffer->CreateStaticSoundBuffer(s.device, data, size);
    if (flags & kStream) {
        if (buffer->CreateStreamSoundBuffer(s.device, data, size) != 0)
            return 1;
        // Listed only after creation worked, so RestoreAll does not meet a stream that failed
        // here.
        AddStream(buffer);
        return 0;
    }
    return 0;
}

void CSoundManager::AddStream(CSoundBuffer* buffer)
{
    SoundState& s = State();
    if (!s.initialized)
        return;
    CCriticalSectionLock lock(s.lock);
    s.streams.push_back(buffer);
}

int CSoundManager::RemoveStream(CSoundBuffer* buffer)
{
    SoundState& s = State();
    // The list outlives every manager: a buffer made before the last
    // manager went must still leave it, or the exit would stop a buffer
    // that is gone.
    CCriticalSectionLock lock(s.lock);
    const auto it = std::find(s.streams.begin(), s.streams.end(), buffer);
    if (it == s.streams.end())
        return 0;
    s.streams.erase(it);
    return 1;
}

void CSoundManager::RestoreAll()
{
    SoundState& s = State();
    // Held for the whole walk. The lock is recursive, so a recovery on this thread can call
    // RemoveStream or AddStream without blocking itself.
    CCriticalSectionLock lock(s.lock);
    // A recovery that loads its file again makes a new buffer, which leaves
    // the list: walk a copy.
    const std::list<CSoundBuffer*> streams = s.streams;
    for (CSoundBuffer* buffer : streams)
        buffer->RestoreIfLost();
}

LRESULT CSoundManager::OnMessage(HWND, UINT msg, WPARAM wParam, LPARAM)
{
    // A nonzero wParam means the application is being activated; losing activation needs no work
    // here.
    if (msg == WM_ACTIVATEAPP && wParam != 0)
        RestoreAll();
    return 0;
}

platform::SoundDevice* CSoundManager::GetDirectSound() { return State().device; }

bool CSoundManager::IsInitialized() { return State().initialized; }

std::size_t CSoundManager::GetStreamCount()
{
    SoundState& s = State();
    CCriticalSectionLock lock(s.lock);
    return s.streams.size();
}

CSoundBuffer* CSoundManager::GetStream(std::size_t index)
{
    SoundState& s = State();
    CCriticalSectionLock lock(s.lock);
    if (index >= s.streams.size())
        return nullptr;
    return *std::next(s.streams.begin(), static_cast<std::ptrdiff_t>(index));
}
