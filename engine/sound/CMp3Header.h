// The first frame header of a raw MP3 file, read by the rules of MPEG-1
// Audio, after an ID3v2 tag and before an ID3v1 trailer.
#pragma once

#include "platform/win/WaveFormat.h"

class CMp3Header {
public:
    static constexpr DWORD kMinSize = 128;

    // Answers of Parse, as CAcm::Open passes them on.
    static constexpr int kOk = 0;
    static constexpr int kBadLayer = 1;
    static constexpr int kTooSmall = 5;
    static constexpr int kTagTooLarge = 6;
    static constexpr int kNoSync = 7;
    static constexpr int kNotMpeg1 = 8;

    int Parse(const BYTE* data, DWORD size);

    int GetLayer() const { return m_layer; }
    DWORD GetBitRate() const { return m_kbps; }
    DWORD GetSampleRate() const { return m_rate; }
    WORD GetChannels() const { return m_channels; }
    // Bytes of one frame: 144000 × kbit/s / rate.
    DWORD GetFrameLength() const { return m_frameLength; }
    // Where the first frame starts, and the bytes from there to the end of
    // the audio (an ID3v1 trailer left out).
    DWORD GetFrameOffset() const { return m_frameOffset; }
    DWORD GetAudioLength() const { return m_audioLength; }
    bool HasId3v1() const { return m_id3v1; }

    MPEGLAYER3WAVEFORMAT BuildFormat() const;

    // Any MPEG audio frame header (versions 1, 2 and 2.5) at p: the frame
    // length in bytes, or 0 when p holds no valid header.
    static DWORD FrameLengthAt(const BYTE* p, DWORD size);

private:
    int m_layer = 0;
    DWORD m_kbps = 0;
    DWORD m_rate = 0;
    WORD m_channels = 0;
    DWORD m_frameLength = 0;
    DWORD m_frameOffset = 0;
    DWORD m_audioLength = 0;
    bool m_id3v1 = false;
};
