// The engine's one playable sound: a sound buffer of the platform layer and
// what fills it. A static buffer holds the whole sound as PCM, filled once
// at creation; a stream buffer is a ring of one second of PCM that a 500 ms
// one-shot timer refills from its own decoder (Ogg Vorbis, or MP3 and WAVE
// through m_Mp3) on the timer thread.
//
// Locks: the buffer's lock, then a decoder's lock or the sound manager's
// list lock, then the mixer's. The refill callback takes the buffer's lock
// first and does nothing unless the buffer's timer id is its own event's,
// so a chain killed by Stop or Release never refills or arms again.
#pragma once

#include <cstdint>
#include <string>

#include "engine/sound/CMMTimer.h"
#include "engine/sound/CMp3.h"
#include "engine/sound/COggVorbis.h"
#include "engine/util/CCriticalSection.h"
#include "platform/sound/SoundDevice.h"

class CSoundBuffer : public CMMTimer {
public:
    // Kinds.
    static constexpr int kNone = 0;
    static constexpr int kStatic = 1;
    static constexpr int kStream = 2;

    static constexpr UINT kRefillPeriodMs = 500;
    // Answers of ReadStream.
    static constexpr int kReadLockFailed = 8;
    static constexpr int kReadUnlockFailed = 10;
    static constexpr int kReadPaused = 13;
    static constexpr int kReadNoBuffer = 15;
    static constexpr int kReadNotRunning = 16;
    static constexpr int kReadEnded = 99;

    // Buffer capabilities, first choice and fallback.
    static constexpr DWORD kStaticCaps = DSBCAPS_GLOBALFOCUS | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN |
                                         DSBCAPS_CTRLFREQUENCY;
    static constexpr DWORD kStaticCapsFallback = DSBCAPS_GLOBALFOCUS | DSBCAPS_CTRLVOLUME;
    static constexpr DWORD kStreamCaps = DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_GLOBALFOCUS |
                                         DSBCAPS_CTRLPOSITIONNOTIFY | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN |
                                         DSBCAPS_CTRLFREQUENCY;
    static constexpr DWORD kStreamCapsFallback = DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_GLOBALFOCUS |
                                                 DSBCAPS_CTRLPOSITIONNOTIFY | DSBCAPS_CTRLVOLUME;

    CSoundBuffer();
    // Ends the refill chain and waits for a running refill before anything
    // is torn down.
    ~CSoundBuffer() override;

    int CreateStaticSoundBuffer(platform::SoundDevice* device, const BYTE* data, DWORD size);
    int CreateStreamSoundBuffer(platform::SoundDevice* device, const BYTE* data, DWORD size);
    int CreateStaticFromFile(platform::SoundDevice* device, const char* fileName);

    int Play(int loop);
    int Pause();
    void Stop();
    void Release();

    int SetVolume(LONG volume);
    int SetPan(LONG pan);
    void SetMute(int mute);
    void SetLoopPoint(DWORD ms);

    int IsPlaying();
    int IsPaused() const { return m_bPause; }
    int IsLoop() const { return m_bLoop; }
    int IsMute() const { return m_bMute; }
    LONG GetVolume() const { return m_volume; }
    DWORD GetLoopPoint() const { return m_loopPoint; }
    int GetKind() const { return m_kind; }
    platform::SoundBuffer* GetBuffer() const { return m_lpDSB; }
    const std::string& GetFileName() const { return m_fileName; }
    void SetFileName(const std::string& name) { m_fileName = name; }
    DWORD GetRingSize() const { return m_ringSize; }
    DWORD GetWriteOffset() const { return m_writeOffset; }
    int GetExhaustedCount() const { return m_exhausted; }

    int RestoreIfLost();
    // One refill of the ring up to the play cursor (on the timer thread).
    int ReadStream();

    COggVorbis& GetOgg() { return m_Ogg; }
    CMp3& GetMp3() { return m_Mp3; }

protected:
    // Ends the refill chain for good and waits for a refill that is running;
    // called before anything of the buffer is torn down (also by derived
    // destructors, before their own parts go). Never under the lock.
    void EndRefills();

    // The decoder behind a stream buffer; tests put their own in its place.
    // 0 when a decoder takes the bytes; its PCM format then comes from
    // GetStreamFormat.
    virtual int OpenStreamDecoder(const BYTE* data, DWORD size);
    virtual const WAVEFORMATEX* GetStreamFormat();
    // Fills exactly count bytes; 99 when the source has ended (the rest is
    // then silence). Without an open decoder nothing is written: 0.
    virtual int Decode(BYTE* target, DWORD count, int loop);
    // Back to the start of the source.
    virtual void RewindDecoder();
    virtual void CloseDecoders();

private:
    static void OnStreamTimer(UINT id, std::uintptr_t user);

    // Empties the buffer (stream list, playback, sound buffer, decoders).
    void Reset();
    // Lock of the sound buffer, restoring a lost buffer once.
    HRESULT LockRestoring(DWORD offset, DWORD bytes, void** p1, DWORD* n1, void** p2, DWORD* n2);
    // Fills the whole ring from the decoder's current position; the answer
    // of the decode, or -1 when the ring could not be locked.
    int PrimeRing(int loop);
    void ReleaseBuffer();
    int StaticFailure(int code, const char* message, bool releaseBuffer);

    DWORD m_writeOffset = 0;
    int m_bPause = 0;
    DWORD m_ringSize = 0;
    CCriticalSection m_lock;
    platform::SoundBuffer* m_lpDSB = nullptr;
    int m_bMute = 0;
    LONG m_volume = 0;
    int m_exhausted = 0;
    int m_kind = kNone;
    CMp3 m_Mp3;
    COggVorbis m_Ogg;
    std::string m_fileName;
    int m_bLoop = 0;
    DWORD m_loopPoint = 0;

    // The last priming of the ring reached the end of the source: a Play
    // that loops primes again with looping, so a sound shorter than the
    // ring repeats without a gap.
    bool m_primedToEnd = false;
    // Set by the destructor: no callback may start work any more.
    bool m_closing = false;
};
