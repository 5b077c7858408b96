// Sine tones as PCM, for sound fixtures: a list of segments, each a
// frequency (0 = silence) held for a number of frames, with the phase
// carried across segments so that a change of pitch does not click.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tools {

struct ToneSegment {
    double frequency = 440.0;
    std::uint32_t frames = 0;
};

// Interleaved 16-bit samples, every channel the same.
std::vector<std::int16_t> MakeTone16(int rate, int channels, const std::vector<ToneSegment>& segments,
                                     double amplitude = 0.5);
// The same as little-endian bytes: 16-bit signed or 8-bit unsigned.
std::vector<std::uint8_t> MakeTonePcm(int rate, int channels, int bits, const std::vector<ToneSegment>& segments,
                                      double amplitude = 0.5);
std::vector<std::uint8_t> ToBytes(const std::vector<std::int16_t>& samples);

// A segment of seconds × rate frames.
ToneSegment Tone(double frequency, double seconds, int rate);

// The candidate frequency with the most energy (Goertzel) in channel 0 of
// interleaved samples, frames [firstFrame, firstFrame + frames) as far as
// they exist; for telling which tone of a fixture is sounding.
double DominantFrequency(const std::int16_t* samples, std::size_t count, int channels, int rate,
                         std::size_t firstFrame, std::size_t frames, const std::vector<double>& candidates);

} // namespace tools
