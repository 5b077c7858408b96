// The conversion stream under CAcm: compressed or PCM bytes in, 16-bit PCM
// of a fixed format out. MP3 goes through libmpg123 with its output format
// pinned before decoding; PCM passes unchanged. Output is handed out only
// up to the room the caller names: what does not fit waits in the
// converter for the next call, so a block that decodes to more than was
// expected can never overrun the caller's buffer.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/codec/Mpg123Stream.h"
#include "platform/win/WaveFormat.h"

class CPcmConverter {
public:
    // The PCM a source format converts to: the same format for PCM, 16-bit
    // PCM at the source's rate and channels for MP3 and for the WAVE
    // formats that DecodeOther takes. False when nothing converts it; a
    // format whose extra bytes do not all lie in the file converts only
    // when it is PCM or MP3.
    static bool SuggestFormat(const WAVEFORMATEX& source, bool formatComplete, WAVEFORMATEX* dest);

    // The formats other than PCM and MP3 that convert, decoded whole.
    static bool IsOtherConvertible(WORD formatTag);
    static bool DecodeOther(const WAVEFORMATEX& source, const BYTE* extra, DWORD extraSize, const BYTE* data,
                            DWORD size, std::vector<BYTE>& pcm, WAVEFORMATEX* dest);

    // 0 open; 1 the format is not PCM or MP3; 2 the decoder cannot be made.
    int Open(const WAVEFORMATEX& source);
    void Close();
    bool IsOpen() const { return m_kind != Kind::None; }
    // Forgets every byte fed so far: the next byte fed is a stream's first.
    void Reset();

    // The bytes must stay alive until Drain has taken them.
    void Feed(const BYTE* data, DWORD size);
    // Up to room bytes of PCM; fewer when the converter needs more input.
    DWORD Drain(BYTE* out, DWORD room);
    // The last Drain stopped because the input ran out, not the room.
    bool NeedsInput() const { return m_needsInput; }
    // The MPEG stream met a frame at another rate: it yields nothing more
    // until Reset.
    bool HasRateChanged() const { return m_kind == Kind::Mpeg && m_mpeg.HasRateChanged(); }

    // Decodes size bytes whole into pcm (appended).
    void ConvertAll(const BYTE* data, DWORD size, std::vector<BYTE>& pcm);

private:
    enum class Kind { None, Identity, Mpeg };

    Kind m_kind = Kind::None;
    const BYTE* m_pending = nullptr;
    DWORD m_pendingSize = 0;
    bool m_needsInput = true;
    platform::Mpg123Stream m_mpeg;
};
