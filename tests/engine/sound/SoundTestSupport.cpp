/*
 * Makes the decoder tests' fixtures and the reference output they are compared with. Each Ogg
 * fixture is synthesised, encoded and decoded again by vorbisfile on first use, then kept in a
 * function-local static, so the returned references stay valid for the rest of the run. The MP3
 * decode and the two measuring functions keep no state between calls.
 */
#include "SoundTestSupport.h"

#include <cmath>
#include <cstring>

#include <mpg123.h>
#include <vorbis/vorbisfile.h>

#include "tools/sound/OggMemoryFile.h"
#include "tools/sound/ToneGenerator.h"

namespace soundtest {

namespace {

// A negative from means no seek at all, while 0 does seek, to the first sample. A file that cannot
// be opened gives an empty result.
Bytes DecodeOgg(const Bytes& file, std::int64_t from)
{
    Bytes out;
    tools::OggMemoryFile memory(file);
    OggVorbis_File vf;
    if (!memory.Open(&vf))
        return out;
    if (from >= 0)
        ov_pcm_seek(&vf, from);
    char buf[4096];
    int bs = 0;
    for (;;) {
        // Little-endian, 2 bytes per sample, signed. Negative results, such as a hole in the data,
        // are skipped; only 0 ends the stream.
        const long n = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &bs);
        if (n == 0)
            break;
        if (n > 0)
            out.insert(out.end(), buf, buf + n);
    }
    ov_clear(&vf);
    return out;
}

OggFixture MakeOgg(int channels, int rate, const std::vector<tools::ToneSegment>& segments)
{
    OggFixture f;
    f.channels = channels;
    f.rate = rate;
    f.file = tools::EncodeOgg(tools::MakeTone16(rate, channels, segments), channels, rate);
    // Vorbis is lossy, so the reference comes from the encoded file; the synthesised input would
    // not match byte for byte.
    f.reference = DecodeOgg(f.file, -1);
    return f;
}

} // namespace

Bytes DecodeOggDirect(const Bytes& file)
{
    return DecodeOgg(file, -1);
}

Bytes DecodeOggDirectFrom(const Bytes& file, std::int64_t sample)
{
    return DecodeOgg(file, sample);
}

const OggFixture& ShortMonoOgg()
{
    static const OggFixture f = MakeOgg(1, 22050, {tools::Tone(440, 0.3, 22050)});
    return f;
}

const OggFixture& StepStereoOgg()
{
    // Five steps of 0.25 s and one of 0.05 s make 1.3 s. Neighbouring pitches differ, also from
    // the last back to the first.
    static const OggFixture f = [] {
        std::vector<tools::ToneSegment> s;
        const double pitches[] = {440, 660, 880, 550, 440, 880};
        for (int i = 0; i < 5; ++i)
            s.push_back(tools::Tone(pitches[i], 0.25, 44100));
        s.push_back(tools::Tone(pitches[5], 0.05, 44100));
        return MakeOgg(2, 44100, s);
    }();
    return f;
}

const OggFixture& TwoToneOgg()
{
    static const OggFixture f = MakeOgg(2, 44100, {tools::Tone(440, 2.0, 44100), tools::Tone(880, 1.0, 44100)});
    return f;
}

const OggFixture& EmptyOgg()
{
    static const OggFixture f = MakeOgg(2, 44100, {});
    return f;
}

Bytes DecodeMp3Direct(const Bytes& file, long* rate, int* channels)
{
    Bytes out;
    mpg123_init();
    int err = 0;
    mpg123_handle* mh = mpg123_new(nullptr, &err);
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
    mpg123_open_feed(mh);
    mpg123_feed(mh, file.data(), file.size());
    unsigned char buf[16384];
    for (;;) {
        size_t got = 0;
        const int r = mpg123_read(mh, buf, sizeof buf, &got);
        // Appended before the status is looked at, so bytes delivered along with a final status
        // are kept.
        out.insert(out.end(), buf, buf + got);
        // A new format is only an announcement and reading goes on. The whole file was fed at
        // once, so a call for more data means the end.
        if (r != MPG123_OK && r != MPG123_NEW_FORMAT)
            break;
    }
    long rt = 0;
    int ch = 0;
    int enc = 0;
    mpg123_getformat(mh, &rt, &ch, &enc);
    if (rate)
        *rate = rt;
    if (channels)
        *channels = ch;
    mpg123_delete(mh);
    return out;
}

double DominantFrequency(const Bytes& pcm16, int channels, int rate, std::size_t firstFrame, std::size_t frames,
                         const std::vector<double>& candidates)
{
    std::vector<std::int16_t> samples(pcm16.size() / 2);
    // Low byte first: 0x34, 0x12 gives 0x1234, and 0xFF, 0xFF gives -1.
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(pcm16[2 * i] | (pcm16[2 * i + 1] << 8));
    return tools::DominantFrequency(samples.data(), samples.size(), channels, rate, firstFrame, frames, candidates);
}

double Rms(const Bytes& pcm16, std::size_t firstSample, std::size_t samples)
{
    double sum = 0;
    std::size_t n = 0;
    // Counts single samples, not frames, and stops at the end of the data: with 5 bytes only
    // samples 0 and 1 are read. The mean is over the samples read, and 0 if there were none.
    for (std::size_t i = firstSample; i < firstSample + samples && 2 * i + 1 < pcm16.size(); ++i, ++n) {
        const auto v = static_cast<std::int16_t>(pcm16[2 * i] | (pcm16[2 * i + 1] << 8));
        sum += static_cast<double>(v) * v;
    }
    return n ? std::sqrt(sum / n) : 0.0;
}

} // namespace soundtest
