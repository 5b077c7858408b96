// One conversion of compressed sound (MP3, or a WAVE format other than
// PCM) to 16-bit PCM. Open reads the first frame header of a raw MP3 file
// to build its source format; OpenStream converts from any format that
// converts; Convert hands the whole source out as PCM at once, as a static
// sound buffer needs it.
#pragma once

#include <vector>

#include "engine/sound/CPcmConverter.h"
#include "platform/win/WaveFormat.h"

class CRiffWave;

class CAcm {
public:
    CAcm();
    virtual ~CAcm();
    CAcm(const CAcm&) = delete;
    CAcm& operator=(const CAcm&) = delete;

    // Raw MP3: 0; 5 at most 128 bytes; 6 an ID3v2 tag leaves at most 128
    // bytes; 7 no 0xFF first; 8 not MPEG-1 (or a reserved rate or bit-rate
    // index); 1 layer bits 00; else the answer of OpenStream.
    virtual int Open(const BYTE* data, DWORD size);
    // Closes an open stream, then: 0; 1 no PCM format for the source;
    // 2 the stream cannot be opened; 3 the size cannot be computed; 4 the
    // size is 0. The extra bytes are the format record's cbSize bytes.
    virtual int OpenStream(const WAVEFORMATEX* source, const BYTE* extra, DWORD extraSize, const BYTE* data,
                           DWORD size);
    int OpenStream(const WAVEFORMATEX* source, const BYTE* data, DWORD size)
    {
        return OpenStream(source, nullptr, 0, data, size);
    }
    // The format and samples of a walked WAVE file.
    int OpenStream(const CRiffWave& wave);
    // Writes the whole source as PCM (GetDestSize bytes) to target:
    // 0; 1 not open; 3 the conversion fails.
    virtual int Convert(BYTE* target);

    DWORD GetConvertedSize() const { return m_convertedSize; }
    const WAVEFORMATEX* GetDestFormat() const { return m_open ? &m_destFormat : nullptr; }
    DWORD GetDestSize() const { return m_open ? m_destSize : 0; }
    bool IsOpen() const { return m_open; }
    const MPEGLAYER3WAVEFORMAT& GetMp3Format() const { return m_mp3Format; }
    void Close();

protected:
    // Reads the raw MP3 header into m_mp3Format; the frame data starts at
    // offset and runs for length bytes.
    int ReadMp3Header(const BYTE* data, DWORD size, DWORD* offset, DWORD* length, DWORD* frameLength);

    const WAVEFORMATEX* m_pSrcFormat = nullptr;
    const BYTE* m_pSrcData = nullptr;
    DWORD m_srcSize = 0;
    WAVEFORMATEX m_destFormat;
    CPcmConverter m_converter;
    DWORD m_destSize = 0;
    MPEGLAYER3WAVEFORMAT m_mp3Format;
    bool m_open = false;

private:
    WAVEFORMATEX m_srcFormat;
    std::vector<BYTE> m_pcm;
    DWORD m_convertedSize = 0;
};
