// A start on a machine without a sound card: one line says so, and the
// library under SDL's ALSA driver adds nothing of its own.
#include "platform/sound/SoundDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

namespace {

// What the call wrote to standard error.
template <typename F>
std::string CaptureStandardError(F call)
{
    char path[] = "/tmp/moriha2-stderr-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return "(no capture)";
    std::fflush(stderr);
    const int saved = dup(2);
    dup2(fd, 2);
    call();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    close(fd);
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    unlink(path);
    return text;
}

TEST(NoSoundCard, OneLineAndASilentGame)
{
    // The stock ALSA configuration opens the card ALSA_CARD names as its
    // default device; one that does not exist fails as a missing card does.
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    setenv("ALSA_CARD", "NoSuchCard", 1);
    unsetenv("MORIHA2_DEBUG");
    platform::SoundDevice* device = nullptr;
    HRESULT hr = DS_OK;
    const std::string said = CaptureStandardError([&] { hr = platform::DirectSoundCreate(nullptr, &device, nullptr); });
    if (hr == DS_OK) {
        device->Release();
        GTEST_SKIP() << "this machine's ALSA plays even so";
    }
    EXPECT_EQ(hr, DSERR_NODRIVER);
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(said.rfind("platform: no sound", 0), 0u) << said;
    EXPECT_NE(said.find("running silent"), std::string::npos) << said;
}

} // namespace
