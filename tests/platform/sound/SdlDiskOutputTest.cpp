// Plays through SDL's real audio path with its "disk" driver, which writes
// what the callback produced to a file.
#include "platform/sound/SoundDevice.h"

#include <gtest/gtest.h>


#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Copies the raw bytes into 16-bit samples in host byte order. Halving the byte count drops an odd
// last byte, and a file that can't be opened gives an empty vector.
std::vector<std::int16_t> ReadSamples(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

TEST(SdlDiskOutput, LoopingBufferReachesTheDriverSampleForSample)
{
    char dir[] = "/tmp/moriha2-diskaudio-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/out.raw";
    // SDL reads these when audio starts, so they must be set before DirectSoundCreate.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);

    platform::SoundDevice* device = nullptr;
    ASSERT_EQ(platform::DirectSoundCreate(nullptr, &device, nullptr), DS_OK);
    const WAVEFORMATEX f = MakePcm16Format(2, 44100);
    DSBUFFERDESC desc;
    desc.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS;
    // 147 stereo frames of 4 bytes: 588 bytes, looped 300 times in one second at 44,100 Hz.
    desc.dwBufferBytes = 147 * 4;
    desc.lpwfxFormat = &f;
    platform::SoundBuffer* b = nullptr;
    ASSERT_EQ(device->CreateSoundBuffer(&desc, &b, nullptr), DS_OK);
    std::vector<std::int16_t> pattern(147 * 2);
    // The leading 1 keeps every value in 1 to 20000, so a zero in the output can only be silence
    // from before Play.
    for (std::size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = static_cast<std::int16_t>(1 + (i * 331) % 20000);
    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD n1 = 0;
    DWORD n2 = 0;
    ASSERT_EQ(b->Lock(0, desc.dwBufferBytes, &p1, &n1, &p2, &n2, 0), DS_OK);
    std::memcpy(p1, pattern.data(), n1);
    ASSERT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);

    // Waits at most about 5 seconds for 352,800 bytes, two seconds of sound, so a full second is
    // left after the leading silence.
    for (int i = 0; i < 500; ++i) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        long size = 0;
        if (file) {
            std::fseek(file, 0, SEEK_END);
            size = std::ftell(file);
            std::fclose(file);
        }
        if (size > 44100 * 4 * 2)
            break;
        usleep(10000);
    }
    b->Stop();
    device->Release();
    b->Release();

    const std::vector<std::int16_t> out = ReadSamples(path);
    std::remove(path.c_str());
    rmdir(dir);
    std::size_t start = 0;
    while (start < out.size() && out[start] == 0)
        ++start;
    ASSERT_LT(start + 44100 * 2, out.size());
    // An even index is a left sample; an odd one would mean the two sides had been swapped.
    ASSERT_EQ(start % 2, 0u);
    for (std::size_t i = 0; i < 44100 * 2; ++i)
        ASSERT_EQ(out[start + i], pattern[i % pattern.size()]) << i;
}

} // namespace
