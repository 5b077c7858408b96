// Converts MP3 or WAVE data piece by piece into a PCM ring of its own, so
// that a stream buffer takes exactly the PCM it needs at each refill, loops
// from the start and learns when the source has ended.
#pragma once

#include <memory>
#include <vector>

#include "engine/sound/CAcm.h"
#include "engine/util/CCriticalSection.h"

class CMp3 : public CAcm {
public:
    // The ring holds this many converted blocks.
    static constexpr DWORD kRingBlocks = 32;
    // PCM frames one block converts to at most: ten MPEG frames of 1152
    // samples. PCM sources take blocks of the same length, so a second of
    // sound is a handful of copies rather than thousands.
    static constexpr DWORD kFramesPerBlock = 11520;

    static constexpr int kCopyEnded = 99;

    CMp3() = default;
    ~CMp3() override;

    // Copies the bytes and opens them for streaming: 0, or 1 no decoder
    // takes them (2 the copy cannot be made).
    int OpenStreaming(const BYTE* data, DWORD size);
    // Opens bytes the caller keeps alive: RIFF WAVE (4 no format, 5 no
    // data, 1 not convertible) or raw MP3 (1 refused).
    int Open(const BYTE* data, DWORD size) override;

    // Fills the target: 99 when the source has ended (the rest is then
    // silence), otherwise the refill's answer (0, 2 or 3).
    int CopyPcm(BYTE* target, DWORD count, int loop);
    // Back to the first source byte, ring refilled.
    void Rewind();
    // 1 when nothing was open, else 0.
    int Close();

    DWORD GetBlockSize() const { return m_blockSize; }
    DWORD GetValidSize() const { return m_valid; }
    DWORD GetRingCapacity() const { return m_ringCapacity; }

private:
    int OpenRiff(const BYTE* data, DWORD size);
    int OpenRaw(const BYTE* data, DWORD size);
    int StartRing();
    int Refill(int loop);
    // Moves up to room bytes from the converter to the ring's tail.
    DWORD DrainToRing(DWORD room);
    void TakeFromRing(BYTE* target, DWORD count);

    DWORD m_blockSize = 0;
    DWORD m_valid = 0;
    std::unique_ptr<BYTE[]> m_ownedCopy;
    std::vector<BYTE> m_decoded; // PCM of a format decoded whole at open
    const BYTE* m_srcStart = nullptr;
    DWORD m_srcLength = 0;
    DWORD m_srcPosition = 0;
    std::unique_ptr<BYTE[]> m_ring;
    DWORD m_ringCapacity = 0;
    DWORD m_ringRead = 0;   // the first valid byte
    bool m_draining = false; // the last block fed is not fully drained
    DWORD m_lastTake = 0;
    WAVEFORMATEX m_riffFormat;
    CCriticalSection m_lock;
};
