// A sound device for tests: real mixer buffers (render them offline through
// GetMixer()) behind a layer that refuses creations, fails Lock, Unlock,
// cursor and status reads, and loses buffers when told to. Release only
// counts: the test owns the object and can look at it afterwards.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "platform/sound/SoundDevice.h"
#include "platform/sound/SoundMixer.h"

namespace platform {

class FakeSoundBuffer;

class FakeSoundDevice final : public SoundDevice {
public:
    // Faults shared by the device and every buffer made on it. Counters
    // count down: n > 0 fails the next n calls; -1 fails every call.
    struct Faults {
        std::atomic<HRESULT> cooperativeResult{DS_OK};
        std::atomic<HRESULT> primaryFormatResult{DS_OK};
        std::atomic<int> refuseCreates{0};
        std::atomic<int> failLocks{0};
        std::atomic<int> loseOnLock{0};  // Lock finds the buffer lost
        std::atomic<int> failUnlocks{0};
        std::atomic<int> failPositions{0};
        std::atomic<int> failStatus{0};
        std::atomic<int> failRestores{0};
        std::atomic<int> locks{0};       // Lock calls that succeeded
        std::atomic<int> restores{0};    // Restore calls

        // Records and the live buffers, under their own lock.
        std::mutex mutex;
        std::vector<DWORD> createdFlags; // flags of every creation asked for
        std::set<FakeSoundBuffer*> live;

        // Takes one failure from a counter.
        static bool Take(std::atomic<int>& counter);
    };

    explicit FakeSoundDevice(std::shared_ptr<SoundMixer> mixer = SoundMixer::Create());
    ~FakeSoundDevice() override = default;

    HRESULT SetCooperativeLevel(HWND window, DWORD level) override;
    HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, SoundBuffer** buffer, void* outer) override;
    DWORD Release() override;

    SoundMixer& GetMixer() { return *m_mixer; }
    Faults& GetFaults() { return *m_faults; }
    int GetReleaseCount() const { return m_releases.load(); }
    WAVEFORMATEX GetPrimaryFormat() const;
    std::vector<DWORD> GetCreatedFlags();
    // Every buffer made here and not yet released reports itself lost.
    void LoseBuffers();

private:
    std::shared_ptr<SoundMixer> m_mixer;
    std::shared_ptr<Faults> m_faults;
    std::shared_ptr<WAVEFORMATEX> m_primaryFormat;
    std::atomic<int> m_releases{0};
};

} // namespace platform
