/*
 * Puts forwarding objects in front of a real mixer device and its buffers, and notes in one shared
 * log what passes through them. The factory builds the mixer, the SDL output and the device, then
 * wraps the device; the wrapped device wraps each secondary buffer it creates. Recorder, factory,
 * device and buffers all hold the log by shared pointer, so records outlast the objects they
 * describe. One mutex guards the records, so they can be read while another thread plays sounds.
 */
#include "tests/support/RecordingSoundDevice.h"

#include "platform/sound/MixerSoundDevice.h"
#include "platform/sound/SdlAudioOutput.h"

namespace framerunner {

// Records are appended and never erased, so an id is also the index of its record: the third
// buffer made gets id 2 and stays at buffers[2], even after its release.
struct RecordingSoundDevice::Log {
    mutable std::mutex mutex;
    std::vector<Buffer> buffers;

    // Runs change with the mutex held. The mutex is not recursive, so change must not call back
    // into the log, and id must be one CreateSoundBuffer gave out, since it indexes the vector
    // directly.
    template <class F>
    void Change(int id, F change)
    {
        std::lock_guard<std::mutex> lock(mutex);
        change(buffers[static_cast<std::size_t>(id)]);
    }
};

namespace {

class RecordingBuffer final : public platform::SoundBuffer {
public:
    RecordingBuffer(platform::SoundBuffer* inner, std::shared_ptr<RecordingSoundDevice::Log> log, int id)
        : m_inner(inner), m_log(std::move(log)), m_id(id)
    {
    }

    HRESULT GetStatus(DWORD* status) override { return m_inner->GetStatus(status); }
    // Only a Play that succeeded is counted. Playing a buffer again while it sounds adds to plays
    // and leaves playing true; a sound that runs out by itself keeps playing true until Stop or
    // Release.
    HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override
    {
        const HRESULT hr = m_inner->Play(reserved, priority, flags);
        if (SUCCEEDED(hr))
            m_log->Change(m_id, [](RecordingSoundDevice::Buffer& b) {
                ++b.plays;
                b.playing = true;
            });
        return hr;
    }
    // The record is cleared first and whatever the inner Stop answers.
    HRESULT Stop() override
    {
        m_log->Change(m_id, [](RecordingSoundDevice::Buffer& b) { b.playing = false; });
        return m_inner->Stop();
    }
    HRESULT SetCurrentPosition(DWORD position) override { return m_inner->SetCurrentPosition(position); }
    HRESULT GetCurrentPosition(DWORD* play, DWORD* write) override { return m_inner->GetCurrentPosition(play, write); }
    HRESULT Lock(DWORD offset, DWORD bytes, void** ptr1, DWORD* bytes1, void** ptr2, DWORD* bytes2,
                 DWORD flags) override
    {
        return m_inner->Lock(offset, bytes, ptr1, bytes1, ptr2, bytes2, flags);
    }
    HRESULT Unlock(void* ptr1, DWORD bytes1, void* ptr2, DWORD bytes2) override
    {
        return m_inner->Unlock(ptr1, bytes1, ptr2, bytes2);
    }
    // A refused level leaves the last accepted one in the record.
    HRESULT SetVolume(LONG volume) override
    {
        const HRESULT hr = m_inner->SetVolume(volume);
        if (SUCCEEDED(hr))
            m_log->Change(m_id, [volume](RecordingSoundDevice::Buffer& b) { b.volume = volume; });
        return hr;
    }
    HRESULT GetVolume(LONG* volume) override { return m_inner->GetVolume(volume); }
    HRESULT SetPan(LONG pan) override { return m_inner->SetPan(pan); }
    HRESULT GetPan(LONG* pan) override { return m_inner->GetPan(pan); }
    HRESULT SetFormat(const WAVEFORMATEX* format) override { return m_inner->SetFormat(format); }
    HRESULT GetFormat(WAVEFORMATEX* format) override { return m_inner->GetFormat(format); }
    HRESULT Restore() override { return m_inner->Restore(); }
    // There is no reference count: the first Release marks the record, releases the inner buffer
    // and deletes the wrapper, so the caller's pointer is dead afterwards.
    DWORD Release() override
    {
        m_log->Change(m_id, [](RecordingSoundDevice::Buffer& b) {
            b.playing = false;
            b.released = true;
        });
        m_inner->Release();
        delete this;
        return 0;
    }

private:
    platform::SoundBuffer* m_inner;
    std::shared_ptr<RecordingSoundDevice::Log> m_log;
    int m_id;
};

class RecordingDevice final : public platform::SoundDevice {
public:
    RecordingDevice(platform::SoundDevice* inner, std::shared_ptr<RecordingSoundDevice::Log> log)
        : m_inner(inner), m_log(std::move(log))
    {
    }

    HRESULT SetCooperativeLevel(HWND window, DWORD level) override { return m_inner->SetCooperativeLevel(window, level); }
    // The inner device writes its own buffer into *buffer, which is then replaced by the wrapper
    // so that later calls pass through the log. A failed call, a primary buffer or a description
    // without a format is handed back as it came and gets no record.
    HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, platform::SoundBuffer** buffer, void* outer) override
    {
        const HRESULT hr = m_inner->CreateSoundBuffer(desc, buffer, outer);
        // The primary buffer is the output's: only the game's own sounds count.
        if (FAILED(hr) || !buffer || !*buffer || !desc || (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) || !desc->lpwfxFormat)
            return hr;
        RecordingSoundDevice::Buffer record;
        record.rate = desc->lpwfxFormat->nSamplesPerSec;
        record.channels = desc->lpwfxFormat->nChannels;
        record.bits = desc->lpwfxFormat->wBitsPerSample;
        record.bytes = desc->dwBufferBytes;
        int id = 0;
        {
            // Taking the id and appending the record under one lock keeps two threads from getting
            // the same id.
            std::lock_guard<std::mutex> lock(m_log->mutex);
            id = static_cast<int>(m_log->buffers.size());
            record.id = id;
            m_log->buffers.push_back(record);
        }
        *buffer = new RecordingBuffer(*buffer, m_log, id);
        return hr;
    }
    // The log is left alone here: buffers not released themselves still count in Live().
    DWORD Release() override
    {
        m_inner->Release();
        delete this;
        return 0;
    }

private:
    platform::SoundDevice* m_inner;
    std::shared_ptr<RecordingSoundDevice::Log> m_log;
};

} // namespace

RecordingSoundDevice::RecordingSoundDevice() : m_log(std::make_shared<Log>()) {}

RecordingSoundDevice::~RecordingSoundDevice() = default;

platform::SoundDeviceFactory RecordingSoundDevice::Factory()
{
    // The lambda holds the log and not this, so the factory still works once the recorder is gone.
    std::shared_ptr<Log> log = m_log;
    return [log](platform::SoundDevice** device) -> HRESULT {
        // The output and the device share this one mixer. When no output opens, the mixer is
        // dropped and *device stays untouched.
        std::shared_ptr<platform::SoundMixer> mixer = platform::SoundMixer::Create();
        std::unique_ptr<platform::SdlAudioOutput> output = platform::SdlAudioOutput::Open(mixer);
        if (!output)
            return DSERR_NODRIVER;
        *device = new RecordingDevice(new platform::MixerSoundDevice(std::move(mixer), std::move(output)), log);
        return DS_OK;
    };
}

std::vector<RecordingSoundDevice::Buffer> RecordingSoundDevice::Buffers() const
{
    std::lock_guard<std::mutex> lock(m_log->mutex);
    return m_log->buffers;
}

// Each match adds 1: with two stereo buffers and one mono buffer playing at 44100, Playing(44100,
// 2) is 2. The sample width is not compared.
int RecordingSoundDevice::Playing(DWORD rate, WORD channels) const
{
    std::lock_guard<std::mutex> lock(m_log->mutex);
    int n = 0;
    for (const Buffer& b : m_log->buffers)
        n += b.playing && b.rate == rate && b.channels == channels;
    return n;
}

// Stopped and never played buffers count too, until they are released.
int RecordingSoundDevice::Live() const
{
    std::lock_guard<std::mutex> lock(m_log->mutex);
    int n = 0;
    for (const Buffer& b : m_log->buffers)
        n += !b.released;
    return n;
}

} // namespace framerunner
