// moriha2-sound: writes a tone file for the sample game and for trying
// sounds by hand.
//
//   moriha2-sound OUT [options] HZ:SECONDS [HZ:SECONDS ...]
//
// The kind follows OUT's extension: .wav (PCM, or MP3 inside RIFF with
// --riff-mp3), .ogg or .mp3. HZ 0 is silence. Options: --rate N (44100),
// --channels 1|2 (2), --bits 8|16 (16, WAVE only), --kbps N (128),
// --vbr Q (MP3 at VBR quality Q), --id3v2, --id3v1, --quality Q (Ogg, 0.3).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/sound/Mp3Writer.h"
#include "tools/sound/OggWriter.h"
#include "tools/sound/ToneGenerator.h"
#include "tools/sound/WaveWriter.h"

namespace {

bool EndsWith(const std::string& s, const char* tail)
{
    const std::string t = tail;
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

int Usage()
{
    std::fputs("usage: moriha2-sound OUT.{wav,ogg,mp3} [--rate N] [--channels N] [--bits N] [--kbps N] [--vbr Q]\n"
               "                     [--id3v2] [--id3v1] [--riff-mp3] [--quality Q] HZ:SECONDS...\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return Usage();
    const std::string out = argv[1];
    int rate = 44100;
    int channels = 2;
    int bits = 16;
    bool riffMp3 = false;
    tools::Mp3Options mp3;
    tools::OggOptions ogg;
    std::vector<std::pair<double, double>> tones;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--rate" && hasValue)
            rate = std::atoi(argv[++i]);
        else if (a == "--channels" && hasValue)
            channels = std::atoi(argv[++i]);
        else if (a == "--bits" && hasValue)
            bits = std::atoi(argv[++i]);
        else if (a == "--kbps" && hasValue)
            mp3.kbps = std::atoi(argv[++i]);
        else if (a == "--vbr" && hasValue) {
            mp3.vbr = true;
            mp3.vbrQuality = std::atoi(argv[++i]);
        } else if (a == "--quality" && hasValue)
            ogg.quality = static_cast<float>(std::atof(argv[++i]));
        else if (a == "--id3v2")
            mp3.id3v2 = true;
        else if (a == "--id3v1")
            mp3.id3v1 = true;
        else if (a == "--riff-mp3")
            riffMp3 = true;
        else if (const auto colon = a.find(':'); colon != std::string::npos)
            tones.emplace_back(std::atof(a.substr(0, colon).c_str()), std::atof(a.substr(colon + 1).c_str()));
        else
            return Usage();
    }
    if (tones.empty() || rate <= 0 || (channels != 1 && channels != 2) || (bits != 8 && bits != 16))
        return Usage();
    std::vector<tools::ToneSegment> segments;
    for (const auto& [hz, seconds] : tones)
        segments.push_back(tools::Tone(hz, seconds, rate));

    tools::Bytes bytes;
    if (EndsWith(out, ".ogg")) {
        bytes = tools::EncodeOgg(tools::MakeTone16(rate, channels, segments), channels, rate, ogg);
    } else if (EndsWith(out, ".mp3") || (EndsWith(out, ".wav") && riffMp3)) {
        bytes = tools::EncodeMp3(tools::MakeTone16(rate, channels, segments), channels, rate, mp3);
        if (riffMp3 && !bytes.empty())
            bytes = tools::BuildMp3Wave(bytes, channels, rate, mp3.kbps);
    } else if (EndsWith(out, ".wav")) {
        bytes = tools::BuildPcmWave(channels, rate, bits, tools::MakeTonePcm(rate, channels, bits, segments));
    } else {
        return Usage();
    }
    if (bytes.empty() || !tools::WriteFileBytes(out, bytes)) {
        std::fprintf(stderr, "moriha2-sound: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
