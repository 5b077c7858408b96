/*
 * Wraps real mixer buffers in a layer that answers with scripted failures, so code that uses the
 * sound interface can be driven through its error paths. The device and its buffers share one
 * Faults block: a test sets counters there, buffer calls take from them before or after forwarding
 * to the inner buffer, and tallies come back through the same block. Secondary buffers sit in the
 * live set from construction to destruction, which is how LoseBuffers reaches them. A lost buffer
 * stays lost until a Restore succeeds.
 */
#include "platform/sound/FakeSoundDevice.h"

#include "platform/sound/MixerSoundDevice.h"
#include "platform/sound/PrimarySoundBuffer.h"

namespace platform {

// A counter of 2 gives true, true, then false, and rests at 0. A negative counter is never
// decremented, so it gives true until someone resets it.
bool FakeSoundDevice::Faults::Take(std::atomic<int>& counter)
{
    int n = counter.load();
    while (n != 0) {
        if (n < 0)
            return true;
        // A failed exchange reloads n, so the loop tests it again for zero and negative; two
        // threads can't both take the last failure.
        if (counter.compare_exchange_weak(n, n - 1))
            return true;
    }
    return false;
}

// A mixer buffer behind the fault layer.
class FakeSoundBuffer final : public SoundBuffer {
public:
    FakeSoundBuffer(SoundBuffer* inner, std::shared_ptr<FakeSoundDevice::Faults> faults)
        : m_inner(inner), m_faults(std::move(faults))
    {
        std::lock_guard<std::mutex> lock(m_faults->mutex);
        m_faults->live.insert(this);
    }
    ~FakeSoundBuffer() override
    {
        {
            // Leaving the set under the lock keeps LoseBuffers from reaching a buffer that is
            // being destroyed. The scope ends before the inner Release, so the lock isn't held
            // during that teardown.
            std::lock_guard<std::mutex> lock(m_faults->mutex);
            m_faults->live.erase(this);
        }
        m_inner->Release();
    }

    void Lose() { m_lost.store(true); }

    HRESULT GetStatus(DWORD* status) override
    {
        if (FakeSoundDevice::Faults::Take(m_faults->failStatus))
            return DSERR_GENERIC;
        const HRESULT hr = m_inner->GetStatus(status);
        // The inner buffer knows nothing of the loss and may still be playing, so its answer is
        // rewritten here.
        if (SUCCEEDED(hr) && m_lost.load())
            *status = (*status & ~DSBSTATUS_PLAYING) | DSBSTATUS_BUFFERLOST;
        return hr;
    }
    HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override
    {
        if (m_lost.load())
            return DSERR_BUFFERLOST;
        return m_inner->Play(reserved, priority, flags);
    }
    HRESULT Stop() override { return m_inner->Stop(); }
    HRESULT SetCurrentPosition(DWORD position) override { return m_inner->SetCurrentPosition(position); }
    HRESULT GetCurrentPosition(DWORD* play, DWORD* write) override
    {
        if (FakeSoundDevice::Faults::Take(m_faults->failPositions))
            return DSERR_GENERIC;
        return m_inner->GetCurrentPosition(play, write);
    }
    HRESULT Lock(DWORD offset, DWORD bytes, void** ptr1, DWORD* bytes1, void** ptr2, DWORD* bytes2,
                 DWORD flags) override
    {
        // A loss taken here sticks, so later Locks fail too. It is tested before failLocks, so a
        // lost buffer uses up no failLocks count.
        if (FakeSoundDevice::Faults::Take(m_faults->loseOnLock))
            m_lost.store(true);
        if (m_lost.load())
            return DSERR_BUFFERLOST;
        if (FakeSoundDevice::Faults::Take(m_faults->failLocks))
            return DSERR_INVALIDCALL;
        const HRESULT hr = m_inner->Lock(offset, bytes, ptr1, bytes1, ptr2, bytes2, flags);
        if (SUCCEEDED(hr))
            m_faults->locks.fetch_add(1);
        return hr;
    }
    HRESULT Unlock(void* ptr1, DWORD bytes1, void* ptr2, DWORD bytes2) override
    {
        // The inner Unlock runs first, so the data is stored and the inner lock closed even when a
        // failure is reported; otherwise the next Lock would be refused as still open.
        const HRESULT hr = m_inner->Unlock(ptr1, bytes1, ptr2, bytes2);
        if (FakeSoundDevice::Faults::Take(m_faults->failUnlocks))
            return DSERR_INVALIDPARAM;
        return hr;
    }
    HRESULT SetVolume(LONG volume) override { return m_inner->SetVolume(volume); }
    HRESULT GetVolume(LONG* volume) override { return m_inner->GetVolume(volume); }
    HRESULT SetPan(LONG pan) override { return m_inner->SetPan(pan); }
    HRESULT GetPan(LONG* pan) override { return m_inner->GetPan(pan); }
    HRESULT SetFormat(const WAVEFORMATEX* format) override { return m_inner->SetFormat(format); }
    HRESULT GetFormat(WAVEFORMATEX* format) override { return m_inner->GetFormat(format); }
    HRESULT Restore() override
    {
        // Counts refused attempts too.
        m_faults->restores.fetch_add(1);
        if (FakeSoundDevice::Faults::Take(m_faults->failRestores))
            return DSERR_BUFFERLOST;
        m_lost.store(false);
        return DS_OK;
    }
    DWORD Release() override
    {
        delete this;
        return 0;
    }

private:
    // Owned: released once, in the destructor.
    SoundBuffer* m_inner;
    std::shared_ptr<FakeSoundDevice::Faults> m_faults;
    std::atomic<bool> m_lost{false};
};

FakeSoundDevice::FakeSoundDevice(std::shared_ptr<SoundMixer> mixer)
    : m_mixer(std::move(mixer)),
      m_faults(std::make_shared<Faults>()),
      m_primaryFormat(std::make_shared<WAVEFORMATEX>())
{
}

HRESULT FakeSoundDevice::SetCooperativeLevel(HWND, DWORD level)
{
    const HRESULT refused = m_faults->cooperativeResult.load();
    if (FAILED(refused))
        return refused;
    return level >= DSSCL_NORMAL && level <= 3 ? DS_OK : DSERR_INVALIDPARAM;
}

HRESULT FakeSoundDevice::CreateSoundBuffer(const DSBUFFERDESC* desc, SoundBuffer** buffer, void*)
{
    if (!desc || !buffer)
        return DSERR_INVALIDPARAM;
    *buffer = nullptr;
    // Primary requests return before the record and refuseCreates, so neither applies to them. The
    // pointer passed on aims at primaryFormatResult but shares ownership of the whole Faults
    // block, so it stays valid if the buffer outlives the device.
    if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
        if (desc->dwBufferBytes != 0 || desc->lpwfxFormat)
            return DSERR_INVALIDPARAM;
        *buffer = new PrimarySoundBuffer(
            m_primaryFormat, std::shared_ptr<const std::atomic<HRESULT>>(m_faults, &m_faults->primaryFormatResult));
        return DS_OK;
    }
    {
        // Recorded before any refusal, so refused creations are listed as well.
        std::lock_guard<std::mutex> lock(m_faults->mutex);
        m_faults->createdFlags.push_back(desc->dwFlags);
    }
    if (Faults::Take(m_faults->refuseCreates))
        return DSERR_INVALIDPARAM;
    SoundBuffer* inner = nullptr;
    const HRESULT hr = m_mixer->CreateBuffer(*desc, &inner);
    if (FAILED(hr))
        return hr;
    *buffer = new FakeSoundBuffer(inner, m_faults);
    return DS_OK;
}

DWORD FakeSoundDevice::Release()
{
    m_releases.fetch_add(1);
    return 0;
}

WAVEFORMATEX FakeSoundDevice::GetPrimaryFormat() const { return *m_primaryFormat; }

std::vector<DWORD> FakeSoundDevice::GetCreatedFlags()
{
    std::lock_guard<std::mutex> lock(m_faults->mutex);
    return m_faults->createdFlags;
}

void FakeSoundDevice::LoseBuffers()
{
    std::lock_guard<std::mutex> lock(m_faults->mutex);
    for (FakeSoundBuffer* buffer : m_faults->live)
        buffer->Lose();
}

} // namespace platform
