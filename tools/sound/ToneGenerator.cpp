#include "tools/sound/ToneGenerator.h"

#include <cmath>
#include <numbers>

namespace tools {

ToneSegment Tone(double frequency, double seconds, int rate)
{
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
            const auto sample = static_cast<std::int16_t>(std::lround(v * 32767.0));
            for (int c = 0; c < channels; ++c)
                out.push_back(sample);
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
    for (std::int16_t v : s)
        out.push_back(static_cast<std::uint8_t>((v >> 8) + 128));
    return out;
}

} // namespace tools
