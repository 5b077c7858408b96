/*
 * Turns encoded or PCM bytes into sound buffers of the platform layer and keeps streams supplied
 * while they play. A static sound is recognised, decoded whole and copied once; a stream keeps its
 * decoder open behind a ring that is filled at creation. Play starts a one-shot timer for a
 * stream, and each callback refills the ring up to the play cursor and arms the next one, until
 * the source has run dry or the timer is killed. Methods call one another while holding m_lock, so
 * it has to be re-entrant. Creation has to succeed before Play, Pause or SetPan can do anything,
 * whereas volume, mute and loop point may be set earlier and are kept.
 */
#include "engine/sound/CSoundBuffer.h"

#include <cstring>
#include <memory>
#include <vector>

#include "engine/sound/CAcm.h"
#include "engine/sound/CRiffWave.h"
#include "engine/sound/CSoundManager.h"
#include "engine/util/CLogFile.h"
#include "engine/util/EngineClock.h"
#include "platform/file/File.h"

namespace {

// Tries of Restore on a lost buffer, 10 ms apart, before giving up.
constexpr int kRestoreTries = 100;

// Tries the full capabilities first, then the reduced set, so a device that refuses pan or
// frequency control still gives a sound with volume control. The caller owns the buffer returned.
HRESULT CreateWithFallback(platform::SoundDevice* device, DWORD caps, DWORD fallback, DWORD bytes,
                           const WAVEFORMATEX* format, platform::SoundBuffer** buffer)
{
    DSBUFFERDESC desc;
    desc.dwFlags = caps;
    desc.dwBufferBytes = bytes;
    desc.lpwfxFormat = format;
    *buffer = nullptr;
    if (!device)
        return DSERR_INVALIDPARAM;
    HRESULT hr = device->CreateSoundBuffer(&desc, buffer, nullptr);
    // Success with a null buffer counts as a refusal too and leads to the second attempt.
    if (SUCCEEDED(hr) && *buffer)
        return hr;
    desc.dwFlags = fallback;
    *buffer = nullptr;
    hr = device->CreateSoundBuffer(&desc, buffer, nullptr);
    // Callers test only the result and then use the pointer, so success without a buffer must
    // become a failure here.
    if (SUCCEEDED(hr) && !*buffer)
        hr = DSERR_GENERIC;
    return hr;
}

} // namespace

CSoundBuffer::CSoundBuffer() = default;

// EndRefills comes first and without m_lock, since it waits for a callback that may itself need
// that lock. CloseDecoders called from here is this class's own version: a derived class must end
// the refills and close its own decoder in its own destructor.
CSoundBuffer::~CSoundBuffer()
{
    EndRefills();
    CSoundManager::RemoveStream(this);
    CCriticalSectionLock lock(m_lock);
    ReleaseBuffer();
    CloseDecoders();
}

// m_closing is set under the lock, so a callback still waiting for it finds the flag and returns
// without arming again. Nothing clears the flag, so Play starts no timer afterwards.
void CSoundBuffer::EndRefills()
{
    {
        CCriticalSectionLock lock(m_lock);
        m_closing = true;
        Kill();
    }
    // Outside the lock: a callback that is running may be waiting for it.
    KillAndWait(reinterpret_cast<std::uintptr_t>(this));
}

void CSoundBuffer::ReleaseBuffer()
{
    if (m_lpDSB) {
        m_lpDSB->Release();
        m_lpDSB = nullptr;
    }
}

// Stop needs the sound buffer, so it runs before ReleaseBuffer. Kill is repeated because Stop
// returns early, with the timer untouched, when nothing plays or is paused. Volume, mute, loop
// point and file name survive; RestoreIfLost relies on the name doing so.
void CSoundBuffer::Reset()
{
    CSoundManager::RemoveStream(this);
    Stop();
    Kill();
    ReleaseBuffer();
    CloseDecoders();
    m_kind = kNone;
    m_writeOffset = 0;
    m_exhausted = 0;
    m_bPause = 0;
    m_ringSize = 0;
    m_primedToEnd = false;
}

HRESULT CSoundBuffer::LockRestoring(DWORD offset, DWORD bytes, void** p1, DWORD* n1, void** p2, DWORD* n2)
{
    HRESULT hr = m_lpDSB->Lock(offset, bytes, p1, n1, p2, n2, 0);
    if (hr == DSERR_BUFFERLOST) {
        // The result of Restore needs no test: if it failed, the second Lock fails as well and the
        // caller gets that error.
        m_lpDSB->Restore();
        hr = m_lpDSB->Lock(offset, bytes, p1, n1, p2, n2, 0);
    }
    return hr;
}

// Logs and hands the code back, so a caller can fail in one statement. releaseBuffer is true just
// for failures after the sound buffer was made.
int CSoundBuffer::StaticFailure(int code, const char* message, bool releaseBuffer)
{
    EngineLog().Printf("%s", message);
    if (releaseBuffer)
        ReleaseBuffer();
    return code;
}

// Answers 0, or a code for the step that failed: 2 no data, 4 to 6 an unusable WAVE, 7 creation, 8
// lock, 9 conversion, 10 unlock; bytes that no reader takes give the code of acm.Open. The PCM is
// copied into the sound buffer, so the caller may free data afterwards.
int CSoundBuffer::CreateStaticSoundBuffer(platform::SoundDevice* device, const BYTE* data, DWORD size)
{
    CCriticalSectionLock lock(m_lock);
    Reset();

    if (!data || size == 0)
        return StaticFailure(2, "CSoundBuffer::CreateStaticSoundBuffer : mmioOpenの失敗", false);

    CAcm acm;
    COggVorbis ogg;
    WAVEFORMATEX format;
    const BYTE* pcm = nullptr; // PCM that is copied as it lies
    DWORD pcmSize = 0;
    enum class Source { Copy, Convert, Ogg } source = Source::Copy;

    if (!CRiffWave::IsRiffWave(data, size)) {
        const int mp3 = acm.Open(data, size);
        if (mp3 == 0) {
            source = Source::Convert;
        } else if (ogg.Open(data, size) == 0 && ogg.GetTotalBytes() > 0) {
            source = Source::Ogg;
        } else {
            return StaticFailure(mp3, "CSoundBuffer::CreateStaticSoundBuffer : Waveファイルでない", false);
        }
    } else {
        CRiffWave wave;
        const int walked = wave.Parse(data, size);
        if (walked == CRiffWave::kNoFormat || walked == CRiffWave::kNotWave)
            return StaticFailure(4, "CSoundBuffer::CreateStaticSoundBuffer : fmtチャンクが指定できない", false);
        if (walked == CRiffWave::kNoData)
            return StaticFailure(5, "CSoundBuffer::CreateStaticSoundBuffer : データチャンクなさげ", false);
        if (wave.GetFormat().wFormatTag == WAVE_FORMAT_PCM) {
            format = wave.GetFormat();
            // The copied record does not carry the extra bytes that follow it in the file, so its
            // count must not claim any.
            format.cbSize = 0;
            pcm = wave.GetData();
            pcmSize = wave.GetDataSize();
        } else if (acm.OpenStream(wave) == 0) {
            source = Source::Convert;
        } else {
            return StaticFailure(6, "CSoundBuffer::非対応のWAVE FORMAT", false);
        }
    }
    if (source == Source::Convert) {
        format = *acm.GetDestFormat();
        // For a conversion this is only an estimate, used to size the block; the real size
        // replaces it after Convert.
        pcmSize = acm.GetDestSize();
    } else if (source == Source::Ogg) {
        format = *ogg.GetFormat();
        pcmSize = ogg.GetTotalBytes();
    }

    // The working block has room to spare after the PCM, as converters may
    // write a little past their estimate.
    std::vector<BYTE> block;
    if (source != Source::Copy) {
        try {
            // An estimate of 100000 bytes gives a block of 104096.
            block.resize(std::size_t(pcmSize) + 4096);
        } catch (const std::bad_alloc&) {
            return StaticFailure(9, "CSoundBuffer::Acmでの変換に失敗", false);
        }
        if (source == Source::Convert) {
            if (acm.Convert(block.data()) != 0)
                return StaticFailure(9, "CSoundBuffer::Acmでの変換に失敗", false);
            // The sound buffer is sized from this, so the spare bytes at the end of the block are
            // not played.
            pcmSize = acm.GetConvertedSize();
        } else {
            ogg.Read(block.data(), pcmSize, 0);
        }
        // From here pcm points into block, which therefore has to live until the copy below is
        // done.
        pcm = block.data();
    }

    const HRESULT created =
        CreateWithFallback(device, kStaticCaps, kStaticCapsFallback, pcmSize, &format, &m_lpDSB);
    if (FAILED(created)) {
        m_lpDSB = nullptr;
        return StaticFailure(7, "CSoundBuffer::CreateStatocSoundBufferのCreateSoundBuffer()で失敗", false);
    }
    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD n1 = 0;
    DWORD n2 = 0;
    if (FAILED(LockRestoring(0, pcmSize, &p1, &n1, &p2, &n2)))
        return StaticFailure(8, "CSoundBuffer::CreateStaticSoundBufferのLock()に失敗", true);
    std::memcpy(p1, pcm, n1);
    // The second part continues where the first ended: with n1 = 600 and n2 = 400 it takes bytes
    // 600 to 999 of the PCM.
    if (p2)
        std::memcpy(p2, pcm + n1, n2);
    if (FAILED(m_lpDSB->Unlock(p1, n1, p2, n2)))
        return StaticFailure(10, "CSoundBuffer::CreateStaticSoundBufferのUnlock()に失敗", true);
    // Set last, so a failed creation leaves the kind at kNone.
    m_kind = kStatic;
    return 0;
}

// Answers 0, 1 when no decoder takes the bytes, 7 when the sound buffer cannot be made, 8 for a
// failed lock and 10 for a failed unlock. Each failure closes the decoders and leaves the kind at
// kNone.
int CSoundBuffer::CreateStreamSoundBuffer(platform::SoundDevice* device, const BYTE* data, DWORD size)
{
    CCriticalSectionLock lock(m_lock);
    Reset();

    if (OpenStreamDecoder(data, size) != 0) {
        EngineLog().Write("CSoundBuffer::CreateStreamSoundBuffer m_Mp3.Open error\n");
        CloseDecoders();
        return 1;
    }
    const WAVEFORMATEX format = *GetStreamFormat();
    // One second of sound: 176400 bytes for 16-bit stereo at 44100 Hz. A refill every 500 ms then
    // replaces about 88200 bytes, which leaves half a ring in reserve for a late timer.
    m_ringSize = format.nAvgBytesPerSec;
    if (FAILED(CreateWithFallback(device, kStreamCaps, kStreamCapsFallback, m_ringSize, &format, &m_lpDSB))) {
        m_lpDSB = nullptr;
        EngineLog().Write("CSoundBuffer::CreateStreamSoundBufferのCreateSoundBuffer()で失敗");
        CloseDecoders();
        m_ringSize = 0;
        return 7;
    }
    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD n1 = 0;
    DWORD n2 = 0;
    int code = 0;
    if (FAILED(LockRestoring(0, m_ringSize, &p1, &n1, &p2, &n2))) {
        EngineLog().Write("CSoundBuffer::CreateStreamSoundBufferのLock()に失敗");
        code = 8;
    } else {
        // Priming never loops: the loop flag comes with Play.
        m_primedToEnd = Decode(static_cast<BYTE*>(p1), n1, 0) == kReadEnded;
        if (p2)
            m_primedToEnd = Decode(static_cast<BYTE*>(p2), n2, 0) == kReadEnded || m_primedToEnd;
        if (FAILED(m_lpDSB->Unlock(p1, n1, p2, n2))) {
            EngineLog().Write("CSoundBuffer::CreateSteramSoundBufferのUnlock()に失敗");
            code = 10;
        }
    }
    if (code != 0) {
        ReleaseBuffer();
        CloseDecoders();
        m_ringSize = 0;
        return code;
    }
    m_kind = kStream;
    // The ring is full, and the bytes at its start are played first, so the first refill begins
    // there.
    m_writeOffset = 0;
    return 0;
}

// Every failure answers 1, whatever code the creation gave. The file name is recorded only after
// success, and it is what lets RestoreIfLost load the sound again.
int CSoundBuffer::CreateStaticFromFile(platform::SoundDevice* device, const char* fileName)
{
    CCriticalSectionLock lock(m_lock);
    if (!fileName)
        return 1;
    platform::ReadOnlyFile file;
    // The upper limit makes the later cast of the size to DWORD lossless.
    if (!file.Open(fileName) || file.Size() == 0 || file.Size() > 0xFFFFFFFFu)
        return 1;
    std::vector<BYTE> bytes;
    try {
        bytes.resize(static_cast<std::size_t>(file.Size()));
    } catch (const std::bad_alloc&) {
        return 1;
    }
    const bool read = file.ReadAt(0, bytes.data(), bytes.size());
    file.Close();
    if (!read)
        return 1;
    if (CreateStaticSoundBuffer(device, bytes.data(), static_cast<DWORD>(bytes.size())) != 0)
        return 1;
    SetFileName(fileName);
    m_kind = kStatic;
    return 0;
}

// ---- decoders -------------------------------------------------------------

int CSoundBuffer::OpenStreamDecoder(const BYTE* data, DWORD size)
{
    // Ogg Vorbis is tried first; m_Mp3 sees the bytes only when that fails.
    if (m_Ogg.OpenCopy(data, size) == 0)
        return 0;
    return m_Mp3.OpenStreaming(data, size) == 0 ? 0 : 1;
}

const WAVEFORMATEX* CSoundBuffer::GetStreamFormat()
{
    if (m_Ogg.IsOpen())
        return m_Ogg.GetFormat();
    return m_Mp3.GetDestFormat();
}

int CSoundBuffer::Decode(BYTE* target, DWORD count, int loop)
{
    if (m_Mp3.IsOpen())
        return m_Mp3.CopyPcm(target, count, loop);
    if (m_Ogg.IsOpen())
        return m_Ogg.Read(target, count, loop);
    return 0;
}

// Stop calls this for both kinds; a static sound has no decoder open here, so nothing happens for
// it.
void CSoundBuffer::RewindDecoder()
{
    if (m_Mp3.IsOpen())
        m_Mp3.Rewind();
    if (m_Ogg.IsOpen()) {
        m_Ogg.ResetCarry();
        m_Ogg.SeekMs(0);
    }
}

void CSoundBuffer::CloseDecoders()
{
    if (m_Mp3.IsOpen())
        m_Mp3.Close();
    m_Ogg.Close();
}

// ---- the refill -------------------------------------------------------------

int CSoundBuffer::PrimeRing(int loop)
{
    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD n1 = 0;
    DWORD n2 = 0;
    // A ring size of 0 means there is no stream. On failure m_primedToEnd keeps its old value. The
    // write offset is left to the callers, who set it to 0.
    if (m_ringSize == 0 || FAILED(LockRestoring(0, m_ringSize, &p1, &n1, &p2, &n2)))
        return -1;
    int r = Decode(static_cast<BYTE*>(p1), n1, loop);
    if (p2 && Decode(static_cast<BYTE*>(p2), n2, loop) == kReadEnded)
        r = kReadEnded;
    m_lpDSB->Unlock(p1, n1, p2, n2);
    // A sound of 0.4 seconds ends inside the one-second ring and sets this; a looping Play then
    // fills the ring again with repeats.
    m_primedToEnd = r == kReadEnded;
    return r;
}

// Replaces what has been played since the last refill, the span from m_writeOffset to the play
// cursor. Only kReadEnded matters to the timer callback; after any other answer it simply tries
// again one period later.
int CSoundBuffer::ReadStream()
{
    CCriticalSectionLock lock(m_lock);
    if (!m_lpDSB) {
        EngineLog().Write("CSoundBuffer::ReadStream m_lpDSB がNULL");
        return kReadNoBuffer;
    }
    if (m_bPause)
        return kReadPaused;

    DWORD play = 0;
    DWORD write = 0;
    if (FAILED(m_lpDSB->GetCurrentPosition(&play, &write))) {
        EngineLog().Write("CSoundBuffer::ReadStream GetCurrentPositionが変");
        play = 0;
        write = 0;
    }
    // Both cursors at 0 are taken as playback that has not moved yet. Going on with a write offset
    // of 0 would give a count of the whole ring and overwrite the sound just primed.
    if (play == 0 && write == 0)
        return kReadNotRunning;

    // The wrap below subtracts only above the ring size, so an offset exactly at the end is folded
    // here.
    if (m_writeOffset == m_ringSize)
        m_writeOffset = 0;
    const DWORD from = m_writeOffset;
    // With a ring of 176400, offset 88200 and play 132300 give 44100 bytes. Offset 132300 and play
    // 44100 wrap: 176400 - 132300 + 44100 = 88200, and the offset becomes 220500 - 176400 = 44100,
    // the play cursor again. Equal positions count as a full lap.
    const DWORD count = play > from ? play - from : m_ringSize - from + play;
    m_writeOffset += count;
    if (m_writeOffset > m_ringSize)
        m_writeOffset -= m_ringSize;

    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD n1 = 0;
    DWORD n2 = 0;
    const HRESULT hr = LockRestoring(from, count, &p1, &n1, &p2, &n2);
    if (FAILED(hr)) {
        EngineLog().Printf("CSoundBuffer::ReadStreamのLock()に失敗 hr = %d offset %d size %d", static_cast<int>(hr),
                           static_cast<int>(from), static_cast<int>(count));
        return kReadLockFailed;
    }
    const int r = Decode(static_cast<BYTE*>(p1), n1, m_bLoop);
    // The span wrapped past the ring's end. Only the first part's answer is returned, so an end
    // met here is counted when a later refill reports it.
    if (p2)
        Decode(static_cast<BYTE*>(p2), n2, m_bLoop);
    if (FAILED(m_lpDSB->Unlock(p1, n1, p2, n2))) {
        EngineLog().Write("CSoundBuffer::ReadStreamのUnlock()に失敗");
        return kReadUnlockFailed;
    }
    return r;
}

// Runs on the timer thread with the buffer's address as user. The timer fires once, so the chain
// lives only as long as each call arms the next event.
void CSoundBuffer::OnStreamTimer(UINT id, std::uintptr_t user)
{
    auto* self = reinterpret_cast<CSoundBuffer*>(user);
    CCriticalSectionLock lock(self->m_lock);
    // An event that was killed, or replaced by a newer chain, ends here.
    if (self->m_closing || self->GetId() != id)
        return;
    // The first refill after the end still leaves sound in the ring, so stopping waits. The first
    // two ended refills raise m_exhausted to 1 and 2, and the third stops: about 1000 ms after the
    // first, one full ring.
    if (self->ReadStream() == kReadEnded) {
        if (self->m_exhausted >= 2) {
            DWORD play = 0;
            DWORD write = 0;
            if (self->m_lpDSB)
                self->m_lpDSB->GetCurrentPosition(&play, &write);
            EngineLog().Printf("CSoundBufferStream SILENCE!! but... a = %d b = %d", static_cast<int>(play),
                               static_cast<int>(write));
            // Stop also rewinds and primes the ring, so a later Play starts from the beginning.
            self->Stop();
            self->Kill();
            return;
        }
        ++self->m_exhausted;
    }
    // Reached for paused and failed refills too, which is why the chain outlasts a pause.
    self->Start(kRefillPeriodMs, &CSoundBuffer::OnStreamTimer, user);
}

// ---- playback ---------------------------------------------------------------

int CSoundBuffer::Play(int loop)
{
    // Answers 1 without a sound buffer and 2 when it is already playing. A paused sound goes on
    // from where it stopped; any other starts from the beginning.
    bool lost = false;
    {
        CCriticalSectionLock lock(m_lock);
        if (!m_lpDSB)
            return 1;
        // Stored before the test for a playing sound, so a Play that answers 2 still changes
        // whether later refills of a stream loop.
        m_bLoop = loop;
        if (m_bPause) {
            m_bPause = 0;
        } else {
            DWORD status = 0;
            if (SUCCEEDED(m_lpDSB->GetStatus(&status)) && (status & DSBSTATUS_PLAYING))
                return 2;
            m_lpDSB->SetCurrentPosition(0);
            // A sound shorter than the ring was primed as sound then
            // silence; when it is to repeat, prime it repeating.
            if (m_kind == kStream && m_primedToEnd && (m_bLoop || m_loopPoint != 0)) {
                // The decoder stands after the bytes it gave to the first priming, so it must go
                // back before the ring is filled again.
                RewindDecoder();
                PrimeRing(m_bLoop);
                m_writeOffset = 0;
            }
        }
        // Volume and mute can be set while no sound buffer exists, so they are applied at each
        // start.
        m_lpDSB->SetVolume(m_bMute ? DSBVOLUME_MIN : m_volume);
        // A stream always loops on the device, because the ring has to go round; whether the sound
        // itself repeats is decided by m_bLoop in Decode.
        const DWORD flags = (m_bLoop || m_kind == kStream) ? DSBPLAY_LOOPING : 0;
        const HRESULT hr = m_lpDSB->Play(0, 0, flags);
        if (hr == DSERR_BUFFERLOST) {
            // A timer id other than 0 means a chain is already running, as after a pause; a second
            // one would refill the ring twice.
            lost = true;
        } else if (m_kind == kStream && GetId() == 0 && !m_closing) {
            Start(kRefillPeriodMs, &CSoundBuffer::OnStreamTimer, reinterpret_cast<std::uintptr_t>(this));
        }
    }
    return lost ? RestoreIfLost() : 0;
}

// The timer keeps running: ReadStream answers kReadPaused and the callback arms again, so resuming
// needs no new chain. Answers 1 when nothing is playing.
int CSoundBuffer::Pause()
{
    CCriticalSectionLock lock(m_lock);
    if (!m_lpDSB)
        return 1;
    DWORD status = 0;
    if (FAILED(m_lpDSB->GetStatus(&status)) || !(status & DSBSTATUS_PLAYING))
        return 1;
    m_bPause = 1;
    m_lpDSB->Stop();
    return 0;
}

void CSoundBuffer::Stop()
{
    CCriticalSectionLock lock(m_lock);
    if (!m_lpDSB)
        return;
    DWORD status = 0;
    if (FAILED(m_lpDSB->GetStatus(&status)))
        status = 0;
    // A paused sound is not playing for the device, yet it still has to be rewound and its timer
    // killed.
    if (!(status & DSBSTATUS_PLAYING) && !m_bPause)
        return;
    // The rewind must come before PrimeRing at the end, which reads from the decoder's current
    // position.
    RewindDecoder();
    m_writeOffset = 0;
    m_exhausted = 0;
    // A callback already waiting for m_lock then finds an id that is no longer its own and leaves
    // the ring alone.
    Kill();
    m_lpDSB->Stop();
    m_lpDSB->SetCurrentPosition(0);
    m_bPause = 0;
    // A static buffer has no decoder and keeps its contents.
    if (m_kind == kStream)
        PrimeRing(0);
}

// The object can be used again: a later creation fills it, with volume, mute and loop point as
// they were.
void CSoundBuffer::Release()
{
    CCriticalSectionLock lock(m_lock);
    Reset();
}

// ---- levels -----------------------------------------------------------------

int CSoundBuffer::SetVolume(LONG volume)
{
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX)
        return 1;
    CCriticalSectionLock lock(m_lock);
    // Kept even when muted or without a sound buffer; SetMute(0) or the next Play applies it.
    m_volume = volume;
    if (m_bMute || !m_lpDSB)
        return 0;
    return m_lpDSB->SetVolume(volume);
}

// The pan is stored nowhere else, so it must be set again whenever a new sound buffer is made.
int CSoundBuffer::SetPan(LONG pan)
{
    CCriticalSectionLock lock(m_lock);
    if (!m_lpDSB)
        return 1;
    return m_lpDSB->SetPan(pan);
}

// m_volume is left alone, so ending the mute brings back the last volume set, even one set during
// the mute.
void CSoundBuffer::SetMute(int mute)
{
    CCriticalSectionLock lock(m_lock);
    m_bMute = mute;
    if (m_lpDSB)
        m_lpDSB->SetVolume(mute ? DSBVOLUME_MIN : m_volume);
}

// Only m_Ogg receives the point. A value other than 0 also makes Play prime a short stream again,
// even without the loop flag.
void CSoundBuffer::SetLoopPoint(DWORD ms)
{
    CCriticalSectionLock lock(m_lock);
    m_loopPoint = ms;
    m_Ogg.SetLoopPoint(ms);
}

// A paused sound answers 0. A stream whose source has ended answers 1 until the callback stops it.
int CSoundBuffer::IsPlaying()
{
    CCriticalSectionLock lock(m_lock);
    if (!m_lpDSB)
        return 0;
    DWORD status = 0;
    if (FAILED(m_lpDSB->GetStatus(&status)))
        return 0;
    return (status & DSBSTATUS_PLAYING) ? 1 : 0;
}

// Answers 0 when nothing was lost or the buffer was restored, 1 without a sound buffer, and 2 when
// the status or the restore fails.
int CSoundBuffer::RestoreIfLost()
{
    CCriticalSectionLock lock(m_lock);
    if (!m_lpDSB)
        return 1;
    DWORD status = 0;
    if (FAILED(m_lpDSB->GetStatus(&status)))
        return 2;
    if (!(status & DSBSTATUS_BUFFERLOST))
        return 0;
    int tries = 0;
    // The hundredth failure gives up, after 99 waits of 10 ms, about one second. m_lock is held
    // throughout, so a refill or any other locked call waits that long.
    while (FAILED(m_lpDSB->Restore())) {
        if (++tries >= kRestoreTries)
            return 2;
        Sleep(10);
    }
    // The restored buffer has lost its contents: give it up, and make it
    // again when it was loaded from a file.
    Release();
    if (!m_fileName.empty()) {
        // A separate copy, because the call below assigns m_fileName through SetFileName while it
        // still uses the characters passed in.
        const std::string name = m_fileName;
        CreateStaticFromFile(CSoundManager::GetDirectSound(), name.c_str());
    }
    return 0;
}
