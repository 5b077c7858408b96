// The WAVE walker and everything that reads through it: the static
// conversion and the streaming ring.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/sound/CAcm.h"
#include "engine/sound/CMp3.h"
#include "engine/sound/CRiffWave.h"

#include "SoundFuzzBases.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    soundfuzz::WriteSeeds(soundfuzz::WaveBases());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t inputSize)
{
    if (inputSize > (1u << 20))
        return 0;
    // An empty result is possible, for instance when the input cuts its base to length 0, so the
    // readers below must cope with n of 0.
    const soundfuzz::Bytes file = soundfuzz::MakeInput(input, inputSize, soundfuzz::WaveBases());
    const BYTE* data = file.data();
    const auto n = static_cast<DWORD>(file.size());
    CRiffWave wave;
    if (wave.Parse(data, n) == CRiffWave::kOk) {
        // Every pointer handed out must lie inside the input.
        volatile BYTE sink = 0;
        // Touching the first and last byte proves both ends of the range readable. A size of 0 is
        // skipped, since size - 1 would wrap round. The volatile sink keeps the compiler from
        // dropping the reads.
        if (wave.GetDataSize() != 0)
            sink = sink + wave.GetData()[0] + wave.GetData()[wave.GetDataSize() - 1];
        if (wave.GetFormatExtraSize() != 0)
            sink = sink + wave.GetFormatExtra()[wave.GetFormatExtraSize() - 1];
        CAcm acm;
        // PCM needs no conversion, so only the other formats reach the decoder.
        if (wave.GetFormat().wFormatTag != WAVE_FORMAT_PCM && acm.OpenStream(wave) == 0) {
            std::vector<BYTE> pcm(acm.GetDestSize() + 4096);
            acm.Convert(pcm.data());
        }
    }
    // This stands outside the Parse check, so the streaming reader also meets files the walker
    // refused.
    CMp3 mp3;
    if (mp3.OpenStreaming(data, n) == 0) {
        std::vector<BYTE> target(50000);
        for (int i = 0; i < 6; ++i)
            mp3.CopyPcm(target.data(), static_cast<DWORD>(target.size()), i & 1);
        // Rewinding after six fills tests a restart from whatever position and leftover state they
        // reached.
        mp3.Rewind();
        mp3.CopyPcm(target.data(), 1000, 0);
    }
    return 0;
}
