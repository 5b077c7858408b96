/*
 * Encodes 16-bit samples into an Ogg Vorbis stream in memory. The three header packets go out
 * first, then samples pass in chunks through analysis, bitrate management and the Ogg stream,
 * whose finished pages are appended to the output. A last pass without samples ends the stream.
 * The result is empty when there is no channel or the encoder refuses the settings.
 */
#include "tools/sound/OggWriter.h"

#include <vorbis/vorbisenc.h>

namespace tools {

namespace {

void AppendPage(std::vector<std::uint8_t>& out, const ogg_page& page)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

} // namespace

std::vector<std::uint8_t> EncodeOgg(const std::vector<std::int16_t>& interleaved, int channels, int rate,
                                    const OggOptions& options)
{
    std::vector<std::uint8_t> out;
    if (channels < 1)
        return out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, options.quality) != 0) {
        vorbis_info_clear(&vi);
        return out;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", "moriha2 tools");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, options.serial);

    ogg_packet header;
    ogg_packet comments;
    ogg_packet codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page page;
    // Flushed rather than paged out, because Vorbis requires the audio to begin on a fresh page
    // after the headers.
    while (ogg_stream_flush(&os, &page) != 0)
        AppendPage(out, page);

    const std::size_t frames = interleaved.size() / static_cast<std::size_t>(channels);
    constexpr std::size_t kChunk = 1024;
    std::size_t done = 0;
    bool ended = false;
    while (!ended) {
        // 2500 frames go in as 1024, 1024 and 452; the next pass finds 0.
        const std::size_t n = frames - done < kChunk ? frames - done : kChunk;
        if (n == 0) {
            // Writing 0 samples tells the encoder the input is over, so it releases its remaining
            // blocks and marks the last packet as the end of the stream. Empty input comes
            // straight here.
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            // Splits the interleaved samples into one float array per channel, scaled to -1.0 up
            // to just below 1.0: 16384 becomes 0.5.
            for (std::size_t i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = interleaved[(done + i) * static_cast<std::size_t>(channels) +
                                               static_cast<std::size_t>(c)] /
                                   32768.0f;
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            done += n;
        }
        // Drains every block that is ready before more samples go in; a chunk may yield none or
        // several.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet) == 1) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page) != 0) {
                    AppendPage(out, page);
                    if (ogg_page_eos(&page))
                        ended = true;
                }
            }
        }
        if (n == 0) {
            while (ogg_stream_flush(&os, &page) != 0)
                AppendPage(out, page);
            ended = true;
        }
    }

    // Released in reverse order of setup: the block and analysis state refer to vi, so vi is
    // cleared last.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

} // namespace tools
