// The raw MP3 header reader and the decoders behind it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/sound/CAcm.h"
#include "engine/sound/CMp3.h"
#include "engine/sound/CMp3Header.h"

#include "SoundFuzzBases.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The seeds come from the same list that MakeInput chooses from below, so both must be given
    // Mp3Bases.
    soundfuzz::WriteSeeds(soundfuzz::Mp3Bases());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t inputSize)
{
    if (inputSize > (1u << 20))
        return 0;
    // The decoders below get pointers into this buffer, so it is declared before them and outlives
    // them.
    const soundfuzz::Bytes file = soundfuzz::MakeInput(input, inputSize, soundfuzz::Mp3Bases());
    const BYTE* data = file.data();
    const auto n = static_cast<DWORD>(file.size());
    CMp3Header header;
    if (header.Parse(data, n) == CMp3Header::kOk) {
        volatile DWORD sink = header.GetFrameOffset() + header.GetAudioLength();
        (void)sink;
        // An accepted header must describe audio that ends within the file; offset plus length may
        // equal n but not pass it.
        if (header.GetFrameOffset() + header.GetAudioLength() > n)
            __builtin_trap();
    }
    // This runs even when Parse refused the file, and its result is dropped: only its reads
    // matter.
    CMp3Header::FrameLengthAt(data, n);
    CAcm acm;
    if (acm.Open(data, n) == 0) {
        std::vector<BYTE> pcm(acm.GetDestSize() + 4096);
        acm.Convert(pcm.data());
    }
    CMp3 mp3;
    if (mp3.OpenStreaming(data, n) == 0) {
        std::vector<BYTE> target(40000);
        // Four fills of 40000 bytes alternate the last argument between 0 and 1, so both paths
        // continue from each other's state.
        for (int i = 0; i < 4; ++i)
            mp3.CopyPcm(target.data(), static_cast<DWORD>(target.size()), i & 1);
    }
    return 0;
}
