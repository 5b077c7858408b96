/*
 * Turns a command line into a tone file. Parse fills one Settings, the output path's extension
 * picks the encoder, and the tones become segments and then samples at the final rate. The whole
 * file is built in memory and written last, so a bad argument or an encoder's refusal leaves an
 * existing output file alone.
 */
#include "tools/sound/SoundCommand.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <ostream>

#include "tools/sound/Mp3Writer.h"
#include "tools/sound/OggWriter.h"
#include "tools/sound/ToneGenerator.h"
#include "tools/sound/WaveWriter.h"

namespace tools {

namespace {

constexpr char kUsage[] =
    "usage: moriha2-sound OUT.{wav,ogg,mp3} [--rate N] [--channels N] [--bits N] [--kbps N] [--vbr Q]\n"
    "                     [--id3v2] [--id3v1] [--riff-mp3] [--quality Q] HZ:SECONDS...\n";

// The whole sound is made in memory: ten minutes is plenty for a tone.
constexpr double kMaxSeconds = 600.0;

// The size test comes first because s.size() - t.size() would wrap round for a string shorter than
// the tail. The comparison is case-sensitive, so ".WAV" does not match ".wav".
bool EndsWith(const std::string& s, const char* tail)
{
    const std::string t = tail;
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// The whole text as a number, or false.
bool ParseNumber(const std::string& text, double& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    // strtod reports an overflow through errno but does not reset it on success, so an old error
    // would otherwise reject a good number.
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    // end must have reached the end of the text, which refuses "44100x". strtod also reads "inf"
    // and "nan"; isfinite refuses those.
    return errno == 0 && end == text.c_str() + text.size() && std::isfinite(value);
}

// Reads through ParseNumber, so "4.41e4" is accepted as 44100 while "1.5" is refused. The range is
// tested before the cast, which therefore cannot overflow, and value keeps its old content on
// failure.
bool ParseInt(const std::string& text, int low, int high, int& value)
{
    double v = 0;
    if (!ParseNumber(text, v) || v != std::floor(v) || v < low || v > high)
        return false;
    value = static_cast<int>(v);
    return true;
}

struct Settings {
    int rate = 44100;
    int channels = 2;
    int bits = 16;
    bool riffMp3 = false;
    Mp3Options mp3;
    OggOptions ogg;
    // Each pair is hertz and seconds. Lengths stay in seconds until parsing is over, because a
    // --rate given after a tone still changes its frame count.
    std::vector<std::pair<double, double>> tones;
};

// Empty when the arguments after OUT are good; else what is wrong.
std::string Parse(const std::vector<std::string>& args, Settings& s)
{
    // args[0] is the output path, so the options and tones start at 1.
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool takesValue = a == "--rate" || a == "--channels" || a == "--bits" || a == "--kbps" ||
                                a == "--vbr" || a == "--quality";
        if (takesValue && i + 1 >= args.size())
            return a + " needs a value";
        // The ++i consumes the value, so the next pass starts at the argument after it. The value
        // is taken as it stands, which lets "--quality -0.1" through although it begins with a
        // dash.
        const std::string value = takesValue ? args[++i] : std::string();
        if (a == "--rate") {
            if (!ParseInt(value, 1000, 192000, s.rate))
                return "--rate must be a whole number from 1000 to 192000: " + value;
        } else if (a == "--channels") {
            if (!ParseInt(value, 1, 2, s.channels))
                return "--channels must be 1 or 2: " + value;
        } else if (a == "--bits") {
            // The range alone would let 9 to 15 through, hence the second test.
            if (!ParseInt(value, 8, 16, s.bits) || (s.bits != 8 && s.bits != 16))
                return "--bits must be 8 or 16: " + value;
        } else if (a == "--kbps") {
            if (!ParseInt(value, 8, 320, s.mp3.kbps))
                return "--kbps must be a whole number from 8 to 320: " + value;
        } else if (a == "--vbr") {
            s.mp3.vbr = true;
            if (!ParseInt(value, 0, 9, s.mp3.vbrQuality))
                return "--vbr must be a quality from 0 to 9: " + value;
        } else if (a == "--quality") {
            double q = 0;
            if (!ParseNumber(value, q) || q < -0.1 || q > 1.0)
                return "--quality must be a number from -0.1 to 1: " + value;
            s.ogg.quality = static_cast<float>(q);
        } else if (a == "--id3v2") {
            s.mp3.id3v2 = true;
        } else if (a == "--id3v1") {
            s.mp3.id3v1 = true;
        } else if (a == "--riff-mp3") {
            // A tone is recognised by its colon. Arguments that begin with "--" are kept out, so a
            // mistyped option with a colon in it is reported as unknown and not as a bad tone.
            s.riffMp3 = true;
        } else if (const auto colon = a.find(':'); colon != std::string::npos && a.rfind("--", 0) != 0) {
            double hz = 0;
            double seconds = 0;
            if (!ParseNumber(a.substr(0, colon), hz) || !ParseNumber(a.substr(colon + 1), seconds))
                return "a tone is HZ:SECONDS, two numbers: " + a;
            if (hz < 0 || seconds < 0)
                return "a tone's frequency and length cannot be negative: " + a;
            s.tones.emplace_back(hz, seconds);
        } else {
            return "unknown argument " + a;
        }
    }
    if (s.tones.empty())
        return "no tones given";
    double total = 0;
    // The pitch is checked only after the loop over the arguments, when the rate is final: --rate
    // 8000 allows tones up to 4000 Hz wherever it stands on the line.
    for (const auto& [hz, seconds] : s.tones) {
        // Above half the rate a tone only folds back as another pitch.
        if (hz > s.rate / 2.0)
            return "a tone above half the rate (" + std::to_string(s.rate / 2) + " Hz) cannot be made";
        total += seconds;
    }
    if (total > kMaxSeconds)
        return "the tones last more than " + std::to_string(static_cast<int>(kMaxSeconds)) + " seconds";
    // A tone can be longer than zero and still round to no frames: 0.00001 seconds at 44100 Hz is
    // 0.441 of a frame.
    if (std::lround(total * s.rate) == 0)
        return "the tones last no time at all";
    return {};
}

} // namespace

int RunSoundCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    if (args.size() < 2) {
        err << kUsage;
        return 2;
    }
    const std::string& path = args[0];
    Settings s;
    if (const std::string fault = Parse(args, s); !fault.empty()) {
        err << "moriha2-sound: " << fault << "\n" << kUsage;
        return 2;
    }
    const bool ogg = EndsWith(path, ".ogg");
    const bool mp3 = EndsWith(path, ".mp3") || (EndsWith(path, ".wav") && s.riffMp3);
    if (!ogg && !mp3 && !EndsWith(path, ".wav")) {
        err << "moriha2-sound: the output must end in .wav, .ogg or .mp3: " << path << "\n";
        return 2;
    }
    std::vector<ToneSegment> segments;
    for (const auto& [hz, seconds] : s.tones)
        segments.push_back(Tone(hz, seconds, s.rate));

    Bytes bytes;
    if (ogg) {
        bytes = EncodeOgg(MakeTone16(s.rate, s.channels, segments), s.channels, s.rate, s.ogg);
    } else if (mp3) {
        bytes = EncodeMp3(MakeTone16(s.rate, s.channels, segments), s.channels, s.rate, s.mp3);
        // An empty result means that the encoder refused. Wrapping it would add headers, make it
        // non-empty and hide the failure from the test below.
        if (s.riffMp3 && !bytes.empty())
            bytes = BuildMp3Wave(bytes, s.channels, s.rate, s.mp3.kbps);
    } else {
        // The sample width matters only in this branch; the Ogg and MP3 encoders are given 16-bit
        // samples.
        bytes = BuildPcmWave(s.channels, s.rate, s.bits, MakeTonePcm(s.rate, s.channels, s.bits, segments));
    }
    // A PCM file has at least its headers, so only the Ogg and MP3 branches can end here.
    if (bytes.empty()) {
        err << "moriha2-sound: the encoder refused " << s.channels << " channels at " << s.rate << " Hz\n";
        return 1;
    }
    if (!WriteFileBytes(path, bytes)) {
        err << "moriha2-sound: cannot write " << path << "\n";
        return 1;
    }
    out << path << ": " << bytes.size() << " bytes\n";
    return 0;
}

} // namespace tools
