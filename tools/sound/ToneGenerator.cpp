/*
 * Renders lists of tones as PCM and tells which of several pitches is strongest in a stretch of
 * samples. Tone turns seconds into frames, MakeTone16 renders the segments, and MakeTonePcm
 * converts that result to bytes, so both sample widths come from the same 16-bit wave.
 */
#include "tools/sound/ToneGenerator.h"

#include <cmath>
#include <numbers>

namespace tools {

ToneSegment Tone(double frequency, double seconds, int rate)
{
    // Rounds to the nearest frame: 0.5 seconds at 44100 Hz gives 22050. The count is unsigned, so
    // seconds must not be negative.
    return ToneSegment{frequency, static_cast<std::uint32_t>(std::lround(seconds * rate))};
}

std::vector<std::int16_t> MakeTone16(int rate, int channels, const std::vector<ToneSegment>& segments,
                                     double amplitude)
{
    std::vector<std::int16_t> out;
    double phase = 0.0;
    for (const ToneSegment& s : segments) {
        const double step = 2.0 * std::numbers::pi * s.frequency / rate;
        for (std::uint32_t i = 0; i < s.frames; ++i) {
            const double v = s.frequency > 0 ? amplitude * std::sin(phase) : 0.0;
            // amplitude must stay within -1 to 1 for the result to fit 16 bits; the default 0.5
            // peaks near 16384.
            const auto sample = static_cast<std::int16_t>(std::lround(v * 32767.0));
            for (int c = 0; c < channels; ++c)
                out.push_back(sample);
            // Wrapping at a full turn keeps the phase small, so long sounds lose no precision.
            // Silence has a step of 0 and leaves the phase where the last tone stopped.
            phase = std::fmod(phase + step, 2.0 * std::numbers::pi);
        }
    }
    return out;
}

std::vector<std::uint8_t> ToBytes(const std::vector<std::int16_t>& samples)
{
    std::vector<std::uint8_t> out;
    out.reserve(samples.size() * 2);
    for (std::int16_t s : samples) {
        const auto u = static_cast<std::uint16_t>(s);
        out.push_back(static_cast<std::uint8_t>(u & 0xFF));
        out.push_back(static_cast<std::uint8_t>(u >> 8));
    }
    return out;
}

std::vector<std::uint8_t> MakeTonePcm(int rate, int channels, int bits, const std::vector<ToneSegment>& segments,
                                      double amplitude)
{
    const std::vector<std::int16_t> s = MakeTone16(rate, channels, segments, amplitude);
    if (bits == 16)
        return ToBytes(s);
    std::vector<std::uint8_t> out;
    out.reserve(s.size());
    // The high byte, -128 to 127, is moved up to 0 to 255 with silence at 128: sample 16384 gives
    // 64 + 128 = 192.
    for (std::int16_t v : s)
        out.push_back(static_cast<std::uint8_t>((v >> 8) + 128));
    return out;
}

double DominantFrequency(const std::int16_t* samples, std::size_t count, int channels, int rate,
                         std::size_t firstFrame, std::size_t frames, const std::vector<double>& candidates)
{
    double best = 0;
    // Starting below zero lets the first candidate win when there are no samples to measure. Ties
    // keep the earlier candidate, and an empty list gives 0.
    double bestPower = -1;
    for (double f : candidates) {
        const double coeff = 2.0 * std::cos(2.0 * std::numbers::pi * f / rate);
        double s1 = 0;
        double s2 = 0;
        for (std::size_t i = 0; i < frames; ++i) {
            const std::size_t at = (firstFrame + i) * static_cast<std::size_t>(channels);
            if (at >= count)
                break;
            const double s0 = samples[at] + coeff * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
        if (power > bestPower) {
            bestPower = power;
            best = f;
        }
    }
    return best;
}

} // namespace tools
