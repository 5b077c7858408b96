/*
 * Encodes 16-bit samples into a complete MP3 in memory with LAME. Settings and tag texts go in
 * before lame_init_params, the samples follow in chunks, and the flush must come before the info
 * frame is fetched, as that frame describes the finished stream. Tags are kept apart from the
 * audio until the end, so the info frame is at the very front of frames when it is overwritten.
 * The result is empty for a channel count other than 1 or 2, or when LAME refuses the setup.
 */
#include "tools/sound/Mp3Writer.h"

#include <algorithm>

#include <lame/lame.h>

namespace tools {

std::vector<std::uint8_t> EncodeMp3(const std::vector<std::int16_t>& interleaved, int channels, int rate,
                                    const Mp3Options& options)
{
    std::vector<std::uint8_t> out;
    if (channels != 1 && channels != 2)
        return out;
    lame_global_flags* gf = lame_init();
    if (gf == nullptr)
        return out;
    lame_set_num_channels(gf, channels);
    lame_set_in_samplerate(gf, rate);
    // The same rate in and out, so LAME neither resamples nor picks a lower rate by itself.
    lame_set_out_samplerate(gf, rate);
    lame_set_mode(gf, channels == 1 ? MONO : JOINT_STEREO);
    if (options.vbr) {
        lame_set_VBR(gf, vbr_default);
        lame_set_VBR_quality(gf, static_cast<float>(options.vbrQuality));
    } else {
        lame_set_VBR(gf, vbr_off);
        lame_set_brate(gf, options.kbps);
    }
    lame_set_bWriteVbrTag(gf, 1);
    lame_set_quality(gf, 5);
    // Keeps LAME from putting tags into the encoded stream; they are fetched separately below.
    lame_set_write_id3tag_automatic(gf, 0);
    const bool tagged = options.id3v2 || options.id3v1;
    if (tagged) {
        id3tag_init(gf);
        if (options.id3v2 && !options.id3v1)
            id3tag_v2_only(gf);
        else if (options.id3v1 && !options.id3v2)
            id3tag_v1_only(gf);
        else
            id3tag_add_v2(gf);
        if (options.id3v2Padding > 0)
            id3tag_set_pad(gf, static_cast<size_t>(options.id3v2Padding));
        id3tag_set_title(gf, options.title.c_str());
        id3tag_set_artist(gf, "moriha2");
    }
    if (lame_init_params(gf) < 0) {
        lame_close(gf);
        return out;
    }

    std::vector<std::uint8_t> id3v2;
    if (options.id3v2) {
        std::vector<unsigned char> tag(1 << 16);
        const size_t n = lame_get_id3v2_tag(gf, tag.data(), tag.size());
        // LAME returns the size the tag needs, so a larger number than the buffer holds means it
        // did not fit, and the tag is left out.
        if (n <= tag.size())
            id3v2.assign(tag.begin(), tag.begin() + static_cast<long>(n));
    }

    std::vector<std::uint8_t> frames;
    // Counts whole frames: five stereo samples make two frames and the fifth is dropped.
    const int frameCount = static_cast<int>(interleaved.size() / static_cast<std::size_t>(channels));
    constexpr int kChunk = 4096;
    // LAME's worst case for one call, 1.25 * samples + 7200 bytes: 12320 for a chunk of 4096.
    std::vector<unsigned char> buffer(static_cast<std::size_t>(kChunk * 5 / 4 + 7200));
    std::vector<short> mono(kChunk);
    for (int done = 0; done < frameCount; done += kChunk) {
        const int n = std::min(kChunk, frameCount - done);
        int got;
        if (channels == 2) {
            got = lame_encode_buffer_interleaved(gf, const_cast<short*>(interleaved.data() + 2 * done), n,
                                                 buffer.data(), static_cast<int>(buffer.size()));
        } else {
            std::copy(interleaved.begin() + done, interleaved.begin() + done + n, mono.begin());
            got = lame_encode_buffer(gf, mono.data(), nullptr, n, buffer.data(), static_cast<int>(buffer.size()));
        }
        if (got > 0)
            frames.insert(frames.end(), buffer.begin(), buffer.begin() + got);
    }
    const int flushed = lame_encode_flush(gf, buffer.data(), static_cast<int>(buffer.size()));
    if (flushed > 0)
        frames.insert(frames.end(), buffer.begin(), buffer.begin() + flushed);

    // The info frame written first is a placeholder until the end is known.
    std::vector<unsigned char> info(8192);
    const size_t infoSize = lame_get_lametag_frame(gf, info.data(), info.size());
    // Replaces the placeholder in place, so the frames behind it do not move.
    if (infoSize > 0 && infoSize <= info.size() && infoSize <= frames.size())
        std::copy(info.begin(), info.begin() + static_cast<long>(infoSize), frames.begin());

    std::vector<std::uint8_t> id3v1;
    if (options.id3v1) {
        std::vector<unsigned char> tag(128);
        const size_t n = lame_get_id3v1_tag(gf, tag.data(), tag.size());
        if (n == 128)
            id3v1.assign(tag.begin(), tag.end());
    }
    lame_close(gf);

    // An ID3v2 tag belongs before the audio, and an ID3v1 tag is looked for in the last 128 bytes
    // of a file.
    out.insert(out.end(), id3v2.begin(), id3v2.end());
    out.insert(out.end(), frames.begin(), frames.end());
    out.insert(out.end(), id3v1.begin(), id3v1.end());
    return out;
}

} // namespace tools
