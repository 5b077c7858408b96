/*
 * Connects a SoundMixer to SDL's default playback device. Open starts the audio subsystem, opens
 * the device and unpauses it; from then on SDL calls Callback, which pulls frames from the mixer.
 * A failure at either step is printed to stderr and yields null.
 */
#include "platform/sound/SdlAudioOutput.h"

#include <cstdio>

#include <SDL.h>

#include "platform/sound/AlsaMessages.h"

namespace platform {

std::unique_ptr<SdlAudioOutput> SdlAudioOutput::Open(std::shared_ptr<SoundMixer> mixer)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "platform: no sound (%s); running silent\n", SDL_GetError());
        return nullptr;
    }
    RouteAlsaMessagesToDebugOutput();
    // Made before the device because its address is the callback's userdata. While m_device is 0
    // the destructor does nothing, so the failure path below must quit the subsystem itself.
    std::unique_ptr<SdlAudioOutput> output(new SdlAudioOutput(std::move(mixer), 0));
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(output->m_mixer->GetRate());
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlAudioOutput::Callback;
    want.userdata = output.get();
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        std::fprintf(stderr, "platform: no sound device (%s); running silent\n", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    output->m_device = device;
    SDL_PauseAudioDevice(device, 0);
    return output;
}

SdlAudioOutput::~SdlAudioOutput()
{
    if (m_device) {
        // Waits for a running callback: the mixer is not touched afterwards.
        SDL_CloseAudioDevice(m_device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void SdlAudioOutput::Callback(void* user, std::uint8_t* stream, int length)
{
    auto* self = static_cast<SdlAudioOutput*>(user);
    // A frame is two 16-bit samples, 4 bytes: a 4096-byte request renders 1024 frames.
    self->m_mixer->Render(reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(length) / 4);
}

} // namespace platform
