// The primary buffer of a device: only its format can be set; nothing plays
// from it. The format lives with the device, so it outlasts the buffer.
#pragma once

#include <atomic>
#include <memory>

#include "platform/sound/SoundBuffer.h"

namespace platform {

class PrimarySoundBuffer final : public SoundBuffer {
public:
    // refusal, when given, is an answer SetFormat gives instead of setting
    // the format while it holds a failure (the fake device's fault).
    explicit PrimarySoundBuffer(std::shared_ptr<WAVEFORMATEX> format,
                                std::shared_ptr<const std::atomic<HRESULT>> refusal = nullptr);

    HRESULT GetStatus(DWORD* status) override;
    HRESULT Play(DWORD, DWORD, DWORD) override { return DSERR_INVALIDCALL; }
    HRESULT Stop() override { return DSERR_INVALIDCALL; }
    HRESULT SetCurrentPosition(DWORD) override { return DSERR_INVALIDCALL; }
    HRESULT GetCurrentPosition(DWORD*, DWORD*) override { return DSERR_INVALIDCALL; }
    HRESULT Lock(DWORD, DWORD, void**, DWORD*, void**, DWORD*, DWORD) override { return DSERR_INVALIDCALL; }
    HRESULT Unlock(void*, DWORD, void*, DWORD) override { return DSERR_INVALIDCALL; }
    HRESULT SetVolume(LONG) override { return DSERR_CONTROLUNAVAIL; }
    HRESULT GetVolume(LONG*) override { return DSERR_CONTROLUNAVAIL; }
    HRESULT SetPan(LONG) override { return DSERR_CONTROLUNAVAIL; }
    HRESULT GetPan(LONG*) override { return DSERR_CONTROLUNAVAIL; }
    HRESULT SetFormat(const WAVEFORMATEX* format) override;
    HRESULT GetFormat(WAVEFORMATEX* format) override;
    HRESULT Restore() override { return DS_OK; }
    DWORD Release() override;

private:
    std::shared_ptr<WAVEFORMATEX> m_format;
    std::shared_ptr<const std::atomic<HRESULT>> m_refusal;
};

} // namespace platform
