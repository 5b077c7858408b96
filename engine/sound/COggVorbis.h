// Decodes an Ogg Vorbis file held in memory into 16-bit little-endian PCM,
// through vorbisfile over memory callbacks. Reads hand out exactly the bytes
// asked for (a carry buffer keeps what one vorbisfile call decoded beyond
// that), loop to the start or to a loop point, and give silence after the
// end.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include <vorbis/vorbisfile.h>

#include "engine/util/CCriticalSection.h"
#include "platform/win/WaveFormat.h"

class COggVorbis {
public:
    static constexpr DWORD kCarrySize = 4096;
    static constexpr WORD kFormatExtraSize = 18;

    // Answers of Read.
    static constexpr int kReadFromCarry = 0;
    static constexpr int kReadDecoded = 1;
    static constexpr int kReadEnded = 99;

    COggVorbis();
    virtual ~COggVorbis();
    COggVorbis(const COggVorbis&) = delete;
    COggVorbis& operator=(const COggVorbis&) = delete;

    // In place: the caller keeps the bytes alive while the stream is open.
    // 0; 1 no data; 2 not "OggS"; 3 not a stream we can decode.
    int Open(const BYTE* data, DWORD size);
    // On a private copy: 0; 1 no data or not decodable; 2 not "OggS".
    int OpenCopy(const BYTE* data, DWORD size);

    // Fills exactly count bytes: 0 served from the carry alone, 1 decoded
    // (also after looping), 99 the stream ended and the rest is silence.
    int Read(BYTE* target, DWORD count, int loop);

    void SeekMs(DWORD ms);
    void ResetCarry();
    void SetLoopPoint(DWORD ms) { m_loopPoint.store(ms); }
    DWORD GetLoopPoint() const { return m_loopPoint.load(); }
    // The decoding position in seconds; 0 when closed.
    double TellSeconds();

    bool IsOpen() const { return m_open != 0; }
    const WAVEFORMATEX* GetFormat() const { return m_open ? &m_format : nullptr; }
    DWORD GetTotalBytes() const { return m_open ? m_totalBytes : 0; }
    DWORD GetCarryCount() const { return m_carryCount; }

    void Close();

    // The memory file vorbisfile reads through; datasource is the decoder.
    static std::size_t fread_memory(void* target, std::size_t size, std::size_t count, void* datasource);
    static int fseek_memory(void* datasource, ogg_int64_t offset, int origin);
    static int fclose_memory(void* datasource);
    static long ftell_memory(void* datasource);

    // For tests of the callbacks: a memory file with no decoder behind it.
    void AttachMemoryForTest(const BYTE* data, DWORD size)
    {
        m_pData = data;
        m_dataSize = size;
        m_position = 0;
    }

private:
    int OpenData(const BYTE* data, DWORD size, bool copy);
    void FillSilence(BYTE* target, DWORD count) const;

    DWORD m_totalBytes = 0;
    int m_open = 0;
    DWORD m_dataSize = 0;
    DWORD m_position = 0;
    const BYTE* m_pData = nullptr;
    WAVEFORMATEX m_format;
    std::unique_ptr<BYTE[]> m_ownedData;
    OggVorbis_File m_vf;
    BYTE m_carry[kCarrySize];
    DWORD m_carryCount = 0;
    CCriticalSection m_lock;
    std::atomic<DWORD> m_loopPoint{0};
};
