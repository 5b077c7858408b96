/*
 * Makes sound devices, either through an installed factory or, by default, by opening an SDL
 * output on a new mixer and handing both to a MixerSoundDevice. The factory is shared state
 * guarded by a mutex.
 */
#include "platform/sound/SoundDevice.h"

#include <mutex>

#include "platform/sound/MixerSoundDevice.h"

namespace platform {

namespace {

std::mutex g_factoryMutex;
SoundDeviceFactory g_factory;

HRESULT CreateDefaultDevice(SoundDevice** device)
{
    std::shared_ptr<SoundMixer> mixer = SoundMixer::Create();
    std::unique_ptr<SdlAudioOutput> output = SdlAudioOutput::Open(mixer);
    if (!output)
        return DSERR_NODRIVER;
    *device = new MixerSoundDevice(std::move(mixer), std::move(output));
    return DS_OK;
}

} // namespace

HRESULT DirectSoundCreate(const void*, SoundDevice** device, void*)
{
    if (!device)
        return DSERR_INVALIDPARAM;
    *device = nullptr;
    // The factory is copied under the lock and called after it is released, so a factory that
    // itself calls SetSoundDeviceFactory does not deadlock.
    SoundDeviceFactory factory;
    {
        std::lock_guard<std::mutex> lock(g_factoryMutex);
        factory = g_factory;
    }
    return factory ? factory(device) : CreateDefaultDevice(device);
}

SoundDeviceFactory SetSoundDeviceFactory(SoundDeviceFactory factory)
{
    std::lock_guard<std::mutex> lock(g_factoryMutex);
    SoundDeviceFactory old = std::move(g_factory);
    g_factory = std::move(factory);
    return old;
}

} // namespace platform
