// The Ogg Vorbis reader over damaged files: open in place and on a copy,
// reads of odd sizes with and without looping, a loop point, seeks and the
// position, as the stream buffers use them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/sound/COggVorbis.h"

#include "SoundFuzzBases.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    soundfuzz::WriteSeeds(soundfuzz::OggBases());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t inputSize)
{
    if (inputSize > (1u << 20))
        return 0;
    const soundfuzz::Bytes file = soundfuzz::MakeInput(input, inputSize, soundfuzz::OggBases());
    // An exact-size copy, so a read one byte past the end is caught.
    const std::vector<BYTE> bytes(file.begin(), file.end());
    const BYTE* data = bytes.empty() ? nullptr : bytes.data();
    const auto n = static_cast<DWORD>(bytes.size());
    const std::uint8_t knobs = inputSize > 1 ? input[inputSize - 1] : 0;

    COggVorbis ogg;
    if (ogg.Open(data, n) == 0) {
        std::vector<BYTE> target(COggVorbis::kCarrySize * 3 + 7);
        if (knobs & 1)
            ogg.SetLoopPoint(knobs * 3u);
        // Enough reads to run off the end of a short file and loop.
        for (int i = 0; i < 12; ++i) {
            const DWORD count = static_cast<DWORD>(1 + (i * 977 + knobs) % target.size());
            if (ogg.Read(target.data(), count, i & 1) == COggVorbis::kReadEnded && (i & 1) == 0)
                break;
        }
        ogg.SeekMs(knobs * 7u);
        ogg.Read(target.data(), 999, 1);
        (void)ogg.TellSeconds();
        ogg.ResetCarry();
        ogg.Read(target.data(), 4096, 0);
        ogg.Close();
    }
    COggVorbis copy;
    if (copy.OpenCopy(data, n) == 0) {
        std::vector<BYTE> target(5000);
        copy.Read(target.data(), static_cast<DWORD>(target.size()), 1);
    }
    return 0;
}
