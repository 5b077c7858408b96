// Walks a RIFF WAVE file held in memory: the "fmt " chunk inside the RIFF
// chunk and the "data" chunk after it. Every size is clamped to the bytes
// present, so a truncated or lying file yields what it really holds.
#pragma once

#include "platform/win/WaveFormat.h"

class CRiffWave {
public:
    static constexpr int kOk = 0;
    static constexpr int kNotWave = 1;  // no RIFF chunk of form "WAVE"
    static constexpr int kNoFormat = 4; // no usable "fmt " chunk
    static constexpr int kNoData = 5;   // no "data" chunk after it

    static constexpr DWORD kMinFormatSize = 16;

    // 0, or one of the codes above.
    int Parse(const BYTE* data, DWORD size);

    // True when the bytes begin a RIFF WAVE file (the test that decides
    // between the WAVE walk and the other readers).
    static bool IsRiffWave(const BYTE* data, DWORD size);

    const WAVEFORMATEX& GetFormat() const { return m_format; }
    // The format's extra bytes that the chunk really holds: at most cbSize.
    const BYTE* GetFormatExtra() const { return m_extra; }
    DWORD GetFormatExtraSize() const { return m_extraSize; }
    // The format record is whole: its extra bytes all lie inside the chunk.
    bool IsFormatComplete() const { return m_extraSize == m_format.cbSize; }
    const BYTE* GetData() const { return m_data; }
    DWORD GetDataSize() const { return m_dataSize; }

private:
    WAVEFORMATEX m_format;
    const BYTE* m_extra = nullptr;
    DWORD m_extraSize = 0;
    const BYTE* m_data = nullptr;
    DWORD m_dataSize = 0;
};
