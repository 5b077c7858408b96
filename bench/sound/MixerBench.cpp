// The software mixer rendering 16 playing voices for 60 s of sound, in the
// SDL callback's block size. "audio_s" is seconds of sound per second of
// work: the multiple of real time.
#include "platform/sound/SoundMixer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Measures mixer throughput with sixteen looping sine voices that differ in pitch and volume.
// MixSixteenVoices takes a list of formats and deals them out in turn, so a single entry gives
// uniform voices and four entries give four voices of each. Buffers are filled and started before
// timing; the timed loop only renders, and the voices play on from pass to pass.
struct Voice {
    WORD channels;
    DWORD rate;
    WORD bits;
};

void MixSixteenVoices(benchmark::State& state, const std::vector<Voice>& kinds)
{
    auto mixer = platform::SoundMixer::Create();
    std::vector<platform::SoundBuffer*> buffers;
    for (int i = 0; i < 16; ++i) {
        const Voice& v = kinds[i % kinds.size()];
        WAVEFORMATEX f;
        f.wFormatTag = WAVE_FORMAT_PCM;
        f.nChannels = v.channels;
        f.nSamplesPerSec = v.rate;
        f.wBitsPerSample = v.bits;
        f.nBlockAlign = static_cast<WORD>(v.channels * v.bits / 8);
        f.nAvgBytesPerSec = f.nBlockAlign * v.rate;
        DSBUFFERDESC desc;
        desc.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_GLOBALFOCUS;
        desc.dwBufferBytes = f.nAvgBytesPerSec; // one second, looping
        desc.lpwfxFormat = &f;
        platform::SoundBuffer* b = nullptr;
        mixer->CreateBuffer(desc, &b);
        void* p1 = nullptr;
        void* p2 = nullptr;
        DWORD n1 = 0;
        DWORD n2 = 0;
        b->Lock(0, desc.dwBufferBytes, &p1, &n1, &p2, &n2, 0);
        auto* bytes = static_cast<std::uint8_t*>(p1);
        // s counts samples, and s / channels gives the frame, so both stereo channels get the same
        // value: samples 6 and 7 are frame 3. The pitch is a whole number of hertz, so a
        // one-second buffer loops without a jump. 8-bit samples are unsigned around 128.
        for (DWORD s = 0; s < n1 / (v.bits / 8); ++s) {
            const double x = std::sin(2 * M_PI * (220 + 40 * i) * (s / v.channels) / v.rate) * 0.2;
            if (v.bits == 16) {
                const auto sample = static_cast<std::int16_t>(x * 32767);
                std::memcpy(bytes + 2 * s, &sample, 2);
            } else {
                bytes[s] = static_cast<std::uint8_t>(128 + x * 127);
            }
        }
        b->Unlock(p1, n1, p2, n2);
        b->SetVolume(-(i * 150));
        b->SetPan((i % 5 - 2) * 1500);
        b->Play(0, 0, DSBPLAY_LOOPING);
        buffers.push_back(b);
    }
    constexpr std::size_t kBlock = 1024;
    constexpr std::size_t kFrames = 44100 * 60;
    std::vector<std::int16_t> out(kBlock * 2);
    for (auto _ : state) {
        for (std::size_t done = 0; done < kFrames; done += kBlock) {
            // 2,646,000 frames do not divide by 1024, so the last block is cut to 1008.
            mixer->Render(out.data(), std::min(kBlock, kFrames - done));
            benchmark::DoNotOptimize(out.data());
        }
    }
    // The flag multiplies by the iterations and divides by the time: a pass of 0.1 s shows 600.
    state.counters["audio_s"] = benchmark::Counter(60.0, benchmark::Counter::kIsIterationInvariantRate);
    for (platform::SoundBuffer* b : buffers)
        b->Release();
}

void BM_Mixer16VoicesStereo44k(benchmark::State& state) { MixSixteenVoices(state, {{2, 44100, 16}}); }
void BM_Mixer16VoicesMixedFormats(benchmark::State& state)
{
    MixSixteenVoices(state, {{2, 44100, 16}, {1, 22050, 16}, {1, 11025, 8}, {2, 48000, 16}});
}

BENCHMARK(BM_Mixer16VoicesStereo44k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mixer16VoicesMixedFormats)->Unit(benchmark::kMillisecond);

} // namespace
