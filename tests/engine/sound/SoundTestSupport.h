// Fixtures and references shared by the decoder tests: sounds made by our
// own writers at test time, straight decodes through the libraries for
// comparison, and a tone detector.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/sound/Mp3Writer.h"
#include "tools/sound/OggWriter.h"
#include "tools/sound/SndfileWaveWriter.h"
#include "tools/sound/ToneGenerator.h"
#include "tools/sound/WaveWriter.h"

namespace soundtest {

using tools::Bytes;

// Tone fixtures, made once per test program.
struct OggFixture {
    Bytes file;
    int channels;
    int rate;
    Bytes reference; // vorbisfile's straight decode
};
const OggFixture& ShortMonoOgg();   // 0.3 s 440 Hz mono 22,050 Hz
const OggFixture& StepStereoOgg();  // 1.3 s stereo 44.1 kHz, pitch steps every 0.25 s
const OggFixture& TwoToneOgg();     // 3 s stereo 44.1 kHz: 440 Hz to 2 s, then 880 Hz
const OggFixture& EmptyOgg();       // headers only, no samples

// vorbisfile straight through, 4096 bytes per call, as 16-bit LE.
Bytes DecodeOggDirect(const Bytes& file);
// The same from sample on, after an exact seek (0 included).
Bytes DecodeOggDirectFrom(const Bytes& file, std::int64_t sample);

// mpg123 straight through over the whole file (its own reader, gapless).
Bytes DecodeMp3Direct(const Bytes& file, long* rate = nullptr, int* channels = nullptr);

// Frequency with the most energy among candidates (Goertzel), over the
// 16-bit samples of channel 0 in [first, first + frames).
double DominantFrequency(const Bytes& pcm16, int channels, int rate, std::size_t firstFrame, std::size_t frames,
                         const std::vector<double>& candidates);
double Rms(const Bytes& pcm16, std::size_t firstSample, std::size_t samples);

} // namespace soundtest
