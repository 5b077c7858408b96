/*
 * Drives SoundMixer without an audio device: a test creates a mixer, makes and fills a buffer,
 * starts it, and pulls output by calling Render itself. Output is interleaved 16-bit stereo, and
 * playback moves only when Render is called, so cursor positions and samples can be checked
 * exactly. The remaining tests cover what Lock and Unlock accept, which formats and controls are
 * refused, and a buffer that outlives its device. Buffers are reference counted, and each test
 * releases the ones it made.
 */
#include "platform/sound/MixerSoundBuffer.h"
#include "platform/sound/MixerSoundDevice.h"
#include "platform/sound/SoundMixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using platform::SoundBuffer;
using platform::SoundMixer;

// Both controls are asked for because a buffer made without one refuses the matching setter. Tests
// of that refusal pass their own flags.
constexpr DWORD kCaps = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_GLOBALFOCUS;

// Fills in the two derived fields consistently: 2 channels of 16 bits at 44,100 Hz give a block of
// 4 bytes and 176,400 bytes a second. Tests that need a bad header start from this one and spoil a
// single field.
WAVEFORMATEX Pcm(WORD channels, DWORD rate, WORD bits)
{
    WAVEFORMATEX f;
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = channels;
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = bits;
    f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    f.nAvgBytesPerSec = f.nBlockAlign * rate;
    return f;
}

// The caller owns the returned reference and must release it. A failure is reported with EXPECT,
// as a fatal assertion can't be used in a function that returns a value, so the test carries on
// with whatever pointer it got.
SoundBuffer* Make(SoundMixer& mixer, const WAVEFORMATEX& f, DWORD bytes, DWORD caps = kCaps)
{
    DSBUFFERDESC desc;
    desc.dwFlags = caps;
    desc.dwBufferBytes = bytes;
    desc.lpwfxFormat = &f;
    SoundBuffer* b = nullptr;
    EXPECT_EQ(mixer.CreateBuffer(desc, &b), DS_OK);
    return b;
}

// Writes from offset 0 and insists that the first region covers everything, so the data must fit
// in the buffer. A fatal failure here leaves only this helper, not the test that called it.
void Fill(SoundBuffer* b, const void* data, DWORD bytes)
{
    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD n1 = 0;
    DWORD n2 = 0;
    ASSERT_EQ(b->Lock(0, bytes, &p1, &n1, &p2, &n2, 0), DS_OK);
    ASSERT_EQ(n1, bytes);
    std::memcpy(p1, data, bytes);
    ASSERT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
}

// Each frame takes two samples, so frame i is at out[2 * i] on the left and out[2 * i + 1] on the
// right. Each call carries on where the last one ended.
std::vector<std::int16_t> Render(SoundMixer& mixer, std::size_t frames)
{
    std::vector<std::int16_t> out(frames * 2);
    mixer.Render(out.data(), frames);
    return out;
}

// The buffer holds 1000 frames and 2500 are rendered, so the output crosses the loop point twice
// and ends in the middle of the third pass, at frame 500.
TEST(SoundMixer, SameRateStereoIsCopiedExactlyAndLoops)
{
    auto mixer = SoundMixer::Create();
    const WAVEFORMATEX f = Pcm(2, 44100, 16);
    std::vector<std::int16_t> pcm(2 * 1000);
    // Values run from -30000 to 29999, which fits 16 bits and uses both signs.
    for (std::size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<std::int16_t>((i * 7919) % 60000 - 30000);
    SoundBuffer* b = Make(*mixer, f, 4000);
    Fill(b, pcm.data(), 4000);
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    const auto out = Render(*mixer, 2500);
    for (std::size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], pcm[i % pcm.size()]) << i;
    DWORD play = 0;
    DWORD write = 0;
    ASSERT_EQ(b->GetCurrentPosition(&play, &write), DS_OK);
    EXPECT_EQ(play, 500u * 4);
    // While playing, the write cursor is 10 ms ahead of the play cursor: 441 frames at 44,100 Hz,
    // here byte 3764.
    EXPECT_EQ(write, (500u + 441) * 4);
    DWORD status = 0;
    b->GetStatus(&status);
    EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    b->Release();
}

// Stereo at the mixer's rate with a pan: every frame (odd counts and the
// ring's end included) keeps each side's own gain.
TEST(SoundMixer, StereoGainsStayOnTheirSides)
{
    // A pan of -2000 takes 20 dB off the right side and leaves the left at full gain; 2000 does
    // the reverse. The 101 frames rendered are two passes of the 37-frame ring and 27 frames more.
    for (const LONG pan : {-2000, 2000}) {
        auto mixer = SoundMixer::Create();
        const WAVEFORMATEX f = Pcm(2, 44100, 16);
        std::vector<std::int16_t> pcm(2 * 37);
        for (std::size_t i = 0; i < pcm.size(); ++i)
            pcm[i] = static_cast<std::int16_t>((i * 7919) % 60000 - 30000);
        SoundBuffer* b = Make(*mixer, f, 37 * 4);
        Fill(b, pcm.data(), 37 * 4);
        ASSERT_EQ(b->SetPan(pan), DS_OK);
        ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
        const double left = pan < 0 ? 1.0 : 0.1, right = pan < 0 ? 0.1 : 1.0;
        const auto out = Render(*mixer, 101);
        for (std::size_t i = 0; i < out.size(); i += 2) {
            // The exact product is rarely a whole number. Rounding to the nearest sample is off by
            // at most 0.5, and the rest allows for float error.
            ASSERT_NEAR(out[i], pcm[i % pcm.size()] * left, 0.51) << pan << " frame " << i / 2;
            ASSERT_NEAR(out[i + 1], pcm[(i + 1) % pcm.size()] * right, 0.51) << pan << " frame " << i / 2;
        }
        b->Release();
    }
}

// 600 bytes are 300 mono frames, so the last 100 of the 400 rendered must be silence. Reaching the
// end without looping also clears the playing status and puts both cursors back to 0.
TEST(SoundMixer, PlayOnceStopsAtTheEndAndRewinds)
{
    auto mixer = SoundMixer::Create();
    const WAVEFORMATEX f = Pcm(1, 44100, 16);
    std::vector<std::int16_t> pcm(300, 1234);
    SoundBuffer* b = Make(*mixer, f, 600);
    Fill(b, pcm.data(), 600);
    b->Play(0, 0, 0);
    const auto out = Render(*mixer, 400);
    for (std::size_t i = 0; i < 300; ++i)
        ASSERT_EQ(out[2 * i], 1234);
    for (std::size_t i = 300; i < 400; ++i)
        ASSERT_EQ(out[2 * i], 0);
    // Starting from 1 shows that the calls really wrote the zeros expected below.
    DWORD status = 1;
    DWORD play = 1;
    DWORD write = 1;
    b->GetStatus(&status);
    b->GetCurrentPosition(&play, &write);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(play, 0u);
    EXPECT_EQ(write, 0u);
    b->Release();
}

// The buffer is never filled, because only the cursors matter here. At 22,050 Hz each output frame
// moves the source by half a frame.
TEST(SoundMixer, StopKeepsThePositionAndCursorsAreWholeFrames)
{
    auto mixer = SoundMixer::Create();
    const WAVEFORMATEX f = Pcm(2, 22050, 16);
    SoundBuffer* b = Make(*mixer, f, 22050 * 4);
    b->Play(0, 0, DSBPLAY_LOOPING);
    Render(*mixer, 1001); // 500.5 source frames: the cursor shows the frame begun
    DWORD play = 0;
    DWORD write = 0;
    b->GetCurrentPosition(&play, &write);
    EXPECT_EQ(play, 500u * 4);
    // 10 ms at 22,050 Hz is 220.5 frames, cut to 220 whole ones.
    EXPECT_EQ(write, (500u + 220) * 4);
    b->Stop();
    Render(*mixer, 5000);
    b->GetCurrentPosition(&play, &write);
    EXPECT_EQ(play, 500u * 4);
    // A stopped buffer has no lead: the write cursor equals the play cursor, and rendering moves
    // neither.
    EXPECT_EQ(write, play);
    // Byte 403 lies inside frame 100, so the position is rounded down to byte 400. The buffer's
    // own size is already out of range and is refused.
    EXPECT_EQ(b->SetCurrentPosition(4 * 100 + 3), DS_OK);
    b->GetCurrentPosition(&play, &write);
    EXPECT_EQ(play, 400u);
    EXPECT_EQ(b->SetCurrentPosition(22050 * 4), DSERR_INVALIDPARAM);
    b->Release();
}

// Volume and pan are in hundredths of a decibel, so the gain is 10^(v / 2000): -2000 gives 0.1 and
// -600 about 0.5. A positive pan lowers only the left side and a negative one only the right. The
// two add up in decibels: volume -1000 with pan 1000 gives -2000 on the left (0.1) and -1000 on
// the right (about 0.316).
TEST(SoundMixer, VolumeAndPanFollowDirectSound)
{
    struct Case {
        LONG volume;
        LONG pan;
        double left;
        double right;
    };
    const Case cases[] = {
        {0, 0, 1.0, 1.0},
        {-600, 0, std::pow(10.0, -0.3), std::pow(10.0, -0.3)},
        {-2000, 0, 0.1, 0.1},
        {-10000, 0, 0.0, 0.0},
        {-9999, 0, std::pow(10.0, -9999.0 / 2000), std::pow(10.0, -9999.0 / 2000)},
        {0, 2000, 0.1, 1.0},
        {0, -2000, 1.0, 0.1},
        {0, 10000, 0.0, 1.0},
        {0, -10000, 1.0, 0.0},
        {-1000, 1000, std::pow(10.0, -1.0), std::pow(10.0, -0.5)},
    };
    for (const Case& c : cases) {
        auto mixer = SoundMixer::Create();
        const WAVEFORMATEX f = Pcm(1, 44100, 16);
        std::vector<std::int16_t> pcm(100, 20000);
        SoundBuffer* b = Make(*mixer, f, 200);
        Fill(b, pcm.data(), 200);
        ASSERT_EQ(b->SetVolume(c.volume), DS_OK);
        ASSERT_EQ(b->SetPan(c.pan), DS_OK);
        b->Play(0, 0, DSBPLAY_LOOPING);
        // The input is constant, so one frame is enough: samples 10 and 11 are the left and right
        // of frame 5.
        const auto out = Render(*mixer, 10);
        EXPECT_NEAR(out[10], 20000 * c.left, 0.51) << c.volume << " " << c.pan;
        EXPECT_NEAR(out[11], 20000 * c.right, 0.51) << c.volume << " " << c.pan;
        LONG v = 1;
        LONG p = 1;
        b->GetVolume(&v);
        b->GetPan(&p);
        EXPECT_EQ(v, c.volume);
        EXPECT_EQ(p, c.pan);
        b->Release();
    }
    // The lowest volume is exact silence, not the 0.00001 the formula would give.
    EXPECT_EQ(SoundMixer::VolumeToGain(-10000), 0.0f);
}

// A setter needs its flag from creation: the first buffer has no pan control, and the second has
// none at all, so even a volume of 0 is refused there. Volume runs from -10000 to 0, both ends
// included.
TEST(SoundMixer, ControlsAndRangesAreChecked)
{
    auto mixer = SoundMixer::Create();
    const WAVEFORMATEX f = Pcm(2, 44100, 16);
    SoundBuffer* b = Make(*mixer, f, 400, DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS);
    EXPECT_EQ(b->SetPan(100), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(b->SetVolume(1), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetVolume(-10001), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetVolume(-10000), DS_OK);
    SoundBuffer* c = Make(*mixer, f, 400, 0);
    EXPECT_EQ(c->SetVolume(0), DSERR_CONTROLUNAVAIL);
    b->Release();
    c->Release();
    // Releasing the last reference to a buffer takes its voice out of the mixer.
    EXPECT_EQ(mixer->GetVoiceCount(), 0u);
}

// 8-bit samples are unsigned with silence at 0x80, so a sample becomes (x - 128) * 256: 0xC0 gives
// 16384 and 0x00 gives -32768. Each mono sample goes to both sides.
TEST(SoundMixer, EightBitAndMonoAreWidened)
{
    auto mixer = SoundMixer::Create();
    const WAVEFORMATEX f = Pcm(1, 44100, 8);
    std::vector<std::uint8_t> pcm = {0xC0, 0x40, 0x80, 0x00};
    SoundBuffer* b = Make(*mixer, f, 4);
    Fill(b, pcm.data(), 4);
    b->Play(0, 0, DSBPLAY_LOOPING);
    const auto out = Render(*mixer, 4);
    const std::int16_t want[] = {16384, 16384, -16384, -16384, 0, 0, -32768, -32768};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(out[i], want[i]) << i;
    b->Release();
}

TEST(SoundMixer, ResamplesByLinearInterpolation)
{
    auto mixer = SoundMixer::Create();
    // 22,050 Hz: every second output frame lies halfway between two frames.
    const WAVEFORMATEX f = Pcm(1, 22050, 16);
    const std::int16_t pcm[] = {0, 1000, 3000, -1000};
    SoundBuffer* b = Make(*mixer, f, sizeof pcm);
    Fill(b, pcm, sizeof pcm);
    b->Play(0, 0, DSBPLAY_LOOPING);
    const auto out = Render(*mixer, 8);
    // Odd entries are midpoints: between 3000 and -1000 lies 1000. The last one lies between -1000
    // and the first frame, 0, because a looping buffer interpolates across its end.
    const std::int16_t want[] = {0, 500, 1000, 2000, 3000, 1000, -1000, -500};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(out[2 * i], want[i]) << i;
    b->Release();

    // A 1 kHz tone at 48 kHz keeps its pitch at 44.1 kHz.
    const WAVEFORMATEX g = Pcm(2, 48000, 16);
    // One second of tone at 48 kHz is 48,000 frames, which the 44,100 rendered frames use up, so
    // all 1000 cycles must come through.
    std::vector<std::int16_t> tone(48000 * 2);
    for (int i = 0; i < 48000; ++i)
        tone[2 * i] = tone[2 * i + 1] = static_cast<std::int16_t>(10000 * std::sin(2 * M_PI * 1000 * i / 48000.0));
    SoundBuffer* t = Make(*mixer, g, 48000 * 4);
    Fill(t, tone.data(), 48000 * 4);
    t->Play(0, 0, 0);
    const auto mixed = Render(*mixer, 44100);
    int rises = 0;
    // Counts upward zero crossings on the left side, one for each cycle. The tone starts at 0 with
    // nothing negative before it, so its first rise isn't counted; the tolerance of 1 covers that.
    for (int i = 1; i < 44100; ++i)
        rises += mixed[2 * (i - 1)] < 0 && mixed[2 * i] >= 0;
    EXPECT_NEAR(rises, 1000, 1);
    t->Release();
}

// Two voices of 20000 add up to 40000, which must be held at 32767; plain 16-bit arithmetic would
// wrap it to a negative sample. A volume set between two Render calls applies from the next one.
TEST(SoundMixer, VoicesAreSummedAndSaturated)
{
    auto mixer = SoundMixer::Create();
    const WAVEFORMATEX f = Pcm(1, 44100, 16);
    std::vector<std::int16_t> pcm(10, 20000);
    SoundBuffer* a = Make(*mixer, f, 20);
    SoundBuffer* b = Make(*mixer, f, 20);
    Fill(a, pcm.data(), 20);
    Fill(b, pcm.data(), 20);
    a->Play(0, 0, DSBPLAY_LOOPING);
    const auto one = Render(*mixer, 2);
    EXPECT_EQ(one[0], 20000);
    b->Play(0, 0, DSBPLAY_LOOPING);
    const auto two = Render(*mixer, 2);
    EXPECT_EQ(two[0], 32767);
    b->SetVolume(-10000);
    a->SetVolume(-10000);
    const auto none = Render(*mixer, 2);
    EXPECT_EQ(none[0], 0);
    a->Release();
    b->Release();
}

// 16-bit buffers move whole samples at a time: random locks at odd and
// even offsets, wrapping, partly written back, over a buffer with an odd
// last byte, keep exactly the bytes a plain byte array would; a small
// buffer for the edges and a larger one for runs of many samples (moved
// eight at a time) with their leftovers.
TEST(SoundMixer, SixteenBitLocksKeepEveryByte)
{
    // Both sizes are odd, so the last byte has no partner to make a 16-bit sample.
    for (const DWORD kBytes : {41u, 1001u}) {
        auto mixer = SoundMixer::Create();
        const WAVEFORMATEX f = Pcm(1, 44100, 16);
        SoundBuffer* b = Make(*mixer, f, kBytes);
        ASSERT_NE(b, nullptr);
        // The model starts at zero because a new buffer must read as zeros; the first rounds check
        // that before anything has been written there.
        std::vector<std::uint8_t> model(kBytes, 0);
        std::uint32_t seed = 12345;
        // A fixed seed gives the same sequence on every run, so a failing round can be repeated.
        // Unsigned overflow is well defined, and the shift drops the low bits, which are the least
        // random.
        auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
        for (int round = 0; round < 400; ++round) {
            // The offset is 0 to kBytes - 1 and the length 1 to kBytes, so many locks run past the
            // end. With 41 bytes, a lock of 20 at offset 30 gives 11 bytes there and 9 from the
            // start.
            const DWORD offset = next() % kBytes;
            const DWORD bytes = 1 + next() % kBytes;
            void* p1 = nullptr;
            void* p2 = nullptr;
            DWORD n1 = 0, n2 = 0;
            ASSERT_EQ(b->Lock(offset, bytes, &p1, &n1, &p2, &n2, 0), DS_OK);
            auto* q1 = static_cast<std::uint8_t*>(p1);
            auto* q2 = static_cast<std::uint8_t*>(p2);
            for (DWORD i = 0; i < n1; ++i)
                ASSERT_EQ(q1[i], model[offset + i]) << "round " << round;
            for (DWORD i = 0; i < n2; ++i)
                ASSERT_EQ(q2[i], model[i]) << "round " << round;
            // Some rounds write back less than they locked.
            const DWORD w1 = round % 3 == 0 ? n1 / 2 : n1;
            // Only the bytes reported to Unlock may change. The model is updated for just those,
            // so a write beyond them shows up in a later round that locks the same place.
            const DWORD w2 = round % 5 == 0 ? 0 : n2;
            for (DWORD i = 0; i < w1; ++i)
                model[offset + i] = q1[i] = static_cast<std::uint8_t>(next());
            for (DWORD i = 0; i < w2; ++i)
                model[i] = q2[i] = static_cast<std::uint8_t>(next());
            // With no second region, a null pointer is passed back with its zero length.
            ASSERT_EQ(b->Unlock(p1, w1, n2 ? p2 : nullptr, w2), DS_OK);
        }
        b->Release();
    }
}

TEST(SoundMixer, LockHandsOutOneOrTwoRegions)
{
    auto mixer = SoundMixer::Create();
    const WAVEFORMATEX f = Pcm(1, 44100, 8);
    SoundBuffer* b = Make(*mixer, f, 10);
    std::uint8_t bytes[10];
    for (int i = 0; i < 10; ++i)
        bytes[i] = static_cast<std::uint8_t>(i);
    Fill(b, bytes, 10);

    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD n1 = 0;
    DWORD n2 = 0;
    // A lock that ends inside the buffer is one region, and the second comes back as null with
    // length 0.
    ASSERT_EQ(b->Lock(2, 5, &p1, &n1, &p2, &n2, 0), DS_OK);
    EXPECT_EQ(n1, 5u);
    EXPECT_EQ(p2, nullptr);
    EXPECT_EQ(n2, 0u);
    EXPECT_EQ(static_cast<std::uint8_t*>(p1)[0], 2);
    // Only one lock may be held at a time.
    EXPECT_EQ(b->Lock(0, 1, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDCALL);
    ASSERT_EQ(b->Unlock(p1, n1, nullptr, 0), DS_OK);

    // 7 + 6 passes the end of the 10 bytes, so the lock splits into bytes 7 to 9 and bytes 0 to 2.
    ASSERT_EQ(b->Lock(7, 6, &p1, &n1, &p2, &n2, 0), DS_OK);
    EXPECT_EQ(n1, 3u);
    EXPECT_EQ(n2, 3u);
    EXPECT_EQ(static_cast<std::uint8_t*>(p1)[0], 7);
    EXPECT_EQ(static_cast<std::uint8_t*>(p2)[0], 0);
    std::memset(p1, 0xAA, n1);
    std::memset(p2, 0xBB, n2);
    // The first pointer isn't the one Lock gave, so the call is refused. The lock stays held, and
    // the correct Unlock after it still works.
    EXPECT_EQ(b->Unlock(p2, n1, p2, n2), DSERR_INVALIDPARAM);
    ASSERT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);

    ASSERT_EQ(b->Lock(0, 10, &p1, &n1, &p2, &n2, 0), DS_OK);
    const std::uint8_t want[10] = {0xBB, 0xBB, 0xBB, 3, 4, 5, 6, 0xAA, 0xAA, 0xAA};
    EXPECT_EQ(std::memcmp(p1, want, 10), 0);
    ASSERT_EQ(b->Unlock(p1, 0, nullptr, 0), DS_OK); // nothing written back

    // Refused in turn: an offset equal to the size, a length above the size, a length of 0, and an
    // Unlock with no lock held.
    EXPECT_EQ(b->Lock(10, 1, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->Lock(0, 11, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->Lock(0, 0, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->Unlock(p1, 1, nullptr, 0), DSERR_INVALIDPARAM);
    // The flag overrides the length of 0, so all 10 bytes are handed out.
    ASSERT_EQ(b->Lock(3, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER), DS_OK);
    EXPECT_EQ(n1 + n2, 10u);
    b->Unlock(p1, 0, p2, 0);
    b->Release();
}

TEST(SoundMixer, RefusesWhatDirectSoundRefuses)
{
    auto mixer = SoundMixer::Create();
    struct Case {
        WAVEFORMATEX format;
        DWORD bytes;
        HRESULT want;
    };
    WAVEFORMATEX adpcm = Pcm(2, 44100, 16);
    adpcm.wFormatTag = WAVE_FORMAT_ADPCM;
    WAVEFORMATEX misaligned = Pcm(2, 44100, 16);
    // Two 16-bit channels need a block of 4 bytes.
    misaligned.nBlockAlign = 2;
    WAVEFORMATEX wrongRate = Pcm(2, 44100, 16);
    wrongRate.nAvgBytesPerSec = 0x0FFFFFFF;
    // The size must hold at least one frame, so 3 bytes fail where a frame takes 4, and may not
    // exceed DSBSIZE_MAX. Rates of 100 and 200000 are accepted, while 50 and 200001 are not. A
    // wrong byte rate answers DSERR_INVALIDPARAM, but a wrong block size answers DSERR_BADFORMAT.
    const Case cases[] = {
        {Pcm(2, 44100, 16), 0, DSERR_INVALIDPARAM},
        {Pcm(2, 44100, 16), 3, DSERR_INVALIDPARAM},
        {Pcm(2, 44100, 16), DSBSIZE_MAX + 1, DSERR_INVALIDPARAM},
        {Pcm(3, 44100, 16), 600, DSERR_BADFORMAT},
        {Pcm(2, 44100, 24), 600, DSERR_BADFORMAT},
        {Pcm(2, 50, 16), 600, DSERR_BADFORMAT},
        {Pcm(2, 200001, 16), 600, DSERR_BADFORMAT},
        {adpcm, 600, DSERR_BADFORMAT},
        {misaligned, 600, DSERR_BADFORMAT},
        {wrongRate, 600, DSERR_INVALIDPARAM},
        {Pcm(1, 100, 8), 4, DS_OK},
        {Pcm(2, 200000, 16), 4, DS_OK},
    };
    for (const Case& c : cases) {
        DSBUFFERDESC desc;
        desc.dwFlags = kCaps;
        desc.dwBufferBytes = c.bytes;
        desc.lpwfxFormat = &c.format;
        // A non-null start value shows that a refused call sets the pointer to null. If it were
        // left alone, the Release below would be called on address 1.
        SoundBuffer* b = reinterpret_cast<SoundBuffer*>(1);
        EXPECT_EQ(mixer->CreateBuffer(desc, &b), c.want) << c.format.nChannels << " " << c.bytes;
        if (b)
            b->Release();
        else
            EXPECT_EQ(c.want != DS_OK, true);
    }
    // Only the size is set; a description that gives no format is refused.
    DSBUFFERDESC none;
    none.dwBufferBytes = 100;
    SoundBuffer* b = nullptr;
    EXPECT_EQ(mixer->CreateBuffer(none, &b), DSERR_INVALIDPARAM);
}

TEST(MixerSoundDevice, PrimaryFormatAndBuffersOutlivingTheDevice)
{
    auto mixer = SoundMixer::Create();
    auto* device = new platform::MixerSoundDevice(mixer);
    EXPECT_EQ(device->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
    DSBUFFERDESC primary;
    primary.dwFlags = DSBCAPS_PRIMARYBUFFER;
    SoundBuffer* p = nullptr;
    ASSERT_EQ(device->CreateSoundBuffer(&primary, &p, nullptr), DS_OK);
    // The header check applies to the primary buffer too: a byte rate that doesn't match the other
    // fields is refused.
    WAVEFORMATEX bad = Pcm(2, 44100, 16);
    bad.nAvgBytesPerSec = 1;
    EXPECT_EQ(p->SetFormat(&bad), DSERR_INVALIDPARAM);
    const WAVEFORMATEX mono = Pcm(1, 22050, 16);
    EXPECT_EQ(p->SetFormat(&mono), DS_OK);
    EXPECT_EQ(device->GetPrimaryFormat(), mono);
    p->Release();

    const WAVEFORMATEX f = Pcm(1, 44100, 16);
    DSBUFFERDESC desc;
    desc.dwFlags = kCaps;
    desc.dwBufferBytes = 20;
    desc.lpwfxFormat = &f;
    SoundBuffer* b = nullptr;
    ASSERT_EQ(device->CreateSoundBuffer(&desc, &b, nullptr), DS_OK);
    // The buffer must still lock, play and mix after its device has gone. The test keeps its own
    // hold on the mixer, which goes on rendering.
    device->Release();
    std::vector<std::int16_t> pcm(10, 555);
    Fill(b, pcm.data(), 20);
    b->Play(0, 0, DSBPLAY_LOOPING);
    EXPECT_EQ(Render(*mixer, 3)[0], 555);
    b->Release();
}

} // namespace
