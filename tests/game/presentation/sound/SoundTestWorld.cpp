/*
 * Builds the archive's sounds from generated tones, serves them by name, and reads volume and pan
 * back from the platform buffer. The tones last seconds, so a sound does not run out while a test
 * renders a few steps.
 */
#include "SoundTestWorld.h"

#include "tools/sound/OggWriter.h"
#include "tools/sound/ToneGenerator.h"
#include "tools/sound/WaveWriter.h"

namespace soundtest {

namespace {

std::string AsString(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

} // namespace

SoundArchive::SoundArchive()
{
    const auto wave = [](double hz, double seconds) {
        return AsString(tools::BuildPcmWave(2, 44100, 16,
                                            tools::MakeTonePcm(44100, 2, 16, {tools::Tone(hz, seconds, 44100)})));
    };
    files["se.wav"] = wave(440, 2.0);
    files["se2.wav"] = wave(660, 2.0);
    files["v1.wav"] = wave(500, 2.0);
    files["v2.wav"] = wave(550, 2.0);
    files["v3.wav"] = wave(600, 2.0);
    files["bgm.ogg"] = AsString(
        tools::EncodeOgg(tools::MakeTone16(44100, 2, {tools::Tone(440, 3.0, 44100)}), 2, 44100));
}

FileBytesReader SoundArchive::Reader()
{
    // Captures this, so the archive must stay in place while a reader is in use. An unknown name
    // returns 0 with out emptied.
    return [this](const std::string& name, std::string& out) {
        out.clear();
        const auto it = files.find(name);
        if (it == files.end())
            return 0;
        out = it->second;
        return 1;
    };
}

LONG SoundWorld::BufferVolume(CSoundBuffer& b)
{
    // DirectSound volumes are never above 0, so 1 marks a missing buffer.
    LONG v = 1;
    if (b.GetBuffer())
        b.GetBuffer()->GetVolume(&v);
    return v;
}

LONG SoundWorld::BufferPan(CSoundBuffer& b)
{
    LONG v = 1;
    if (b.GetBuffer())
        b.GetBuffer()->GetPan(&v);
    return v;
}

} // namespace soundtest
