/*
 * Draws a synthetic movie picture by picture and encodes it in memory as an MPEG-1 program stream.
 * MakeMpegMovie sets up the muxer and encoders, then alternates between pictures and tone by their
 * time stamps. DrawFrame takes its pixels from MoviePixel, so a caller of MoviePixel sees the
 * colours as they were before encoding. One Output object owns the FFmpeg objects, so an early
 * return frees them. The order of calls matters: open an encoder, make its stream, write the
 * header, send frames, drain, write the trailer, and take the buffer last.
 */
#include "tools/movie/MovieMaker.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
}

#include <cmath>
#include <cstring>
#include <vector>

namespace tools {

namespace {

constexpr int kStripRows = 16;
constexpr int kAudioRate = 44100;

// Clamps before the cast, since converting a double outside the target's range is undefined in
// C++. The fraction is dropped: 99.9 becomes 99.
std::uint8_t Clamp255(double v) { return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

// Moving waves: detail that changes every frame, as a real movie's does.
MovieColour TexturePixel(int frame, int x, int y)
{
    const double r = 128 + 100 * std::sin((x + frame * 4) / 23.0) * std::cos(y / 41.0);
    const double g = 128 + 100 * std::sin((y + frame * 3) / 17.0);
    const double b = 128 + 100 * std::sin((x + y - frame * 5) / 31.0);
    // A fixed grain over it.
    const int grain = static_cast<int>((static_cast<unsigned>(x * 7919 + y * 104729) >> 3) % 17) - 8;
    // The grain runs from -8 to 8 and depends on the position alone, so it stands still while the
    // waves move under it. With waves of 128 plus or minus 100, a channel stays within 20 to 236.
    return MovieColour{Clamp255(r + grain), Clamp255(g + grain), Clamp255(b + grain)};
}

// BT.601, studio range: what the decoder's conversion undoes.
std::uint8_t ToY(const MovieColour& c) { return static_cast<std::uint8_t>(16 + ((66 * c.r + 129 * c.g + 25 * c.b + 128) >> 8)); }
// The weights of ToU and ToV each add up to 0, so a grey of any level gives 128 in both planes.
// For the red block (200, 48, 48) the sum here is -5648, shifted down to -23, which gives 105; ToV
// gives 128 + 67 = 195.
std::uint8_t ToU(const MovieColour& c)
{
    return static_cast<std::uint8_t>(128 + ((-38 * c.r - 74 * c.g + 112 * c.b + 128) >> 8));
}
std::uint8_t ToV(const MovieColour& c)
{
    return static_cast<std::uint8_t>(128 + ((112 * c.r - 94 * c.g - 18 * c.b + 128) >> 8));
}

// Fills the three planes of a YUV 4:2:0 picture: luma for each pixel, chroma once per 2x2 block.
// The frame must be writable and its size even, which MakeMpegMovie sees to.
void DrawFrame(const MovieRecipe& recipe, int index, AVFrame* frame)
{
    for (int y = 0; y < recipe.height; ++y) {
        // Rows are linesize bytes apart, which can be more than the width because FFmpeg aligns
        // them.
        std::uint8_t* row = frame->data[0] + static_cast<std::ptrdiff_t>(y) * frame->linesize[0];
        for (int x = 0; x < recipe.width; ++x)
            row[x] = ToY(MoviePixel(recipe, index, x, y));
    }
    for (int y = 0; y < recipe.height / 2; ++y) {
        std::uint8_t* u = frame->data[1] + static_cast<std::ptrdiff_t>(y) * frame->linesize[1];
        std::uint8_t* v = frame->data[2] + static_cast<std::ptrdiff_t>(y) * frame->linesize[2];
        for (int x = 0; x < recipe.width / 2; ++x) {
            // The block's top left pixel stands for all four; nothing is averaged.
            const MovieColour c = MoviePixel(recipe, index, 2 * x, 2 * y);
            u[x] = ToU(c);
            v[x] = ToV(c);
        }
    }
}

// Owner of what MakeMpegMovie allocates. Members stay null until they are made, and the free calls
// accept null, so it can be destroyed at any stage of the setup. The two streams belong to format
// and are freed with it.
struct Output {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVFrame* picture = nullptr;
    AVFrame* sound = nullptr;
    AVPacket* packet = nullptr;

    ~Output()
    {
        av_packet_free(&packet);
        av_frame_free(&picture);
        av_frame_free(&sound);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        if (format) {
            // avformat_free_context does not close pb, so the memory buffer is closed here first.
            // pb is null once MakeMpegMovie has taken the bytes.
            if (format->pb) {
                std::uint8_t* bytes = nullptr;
                avio_close_dyn_buf(format->pb, &bytes);
                av_free(bytes);
            }
            avformat_free_context(format);
        }
    }

    // Everything the encoder has for this frame (or, with null, all it holds).
    bool Encode(AVCodecContext* encoder, AVStream* stream, const AVFrame* frame)
    {
        if (avcodec_send_frame(encoder, frame) < 0)
            return false;
        for (;;) {
            const int ret = avcodec_receive_packet(encoder, packet);
            // EAGAIN means the encoder wants another frame, EOF that it is drained after a null
            // frame; both end the loop normally.
            if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
                return true;
            if (ret < 0)
                return false;
            // Reads the stream's time base at each packet, because avformat_write_header may have
            // changed it. On a 90 kHz clock, picture 1 at 25 fps moves from time stamp 1 to 3600.
            av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // The muxer takes over the packet's data and leaves the packet blank, so it can be
            // reused without an unref.
            if (av_interleaved_write_frame(format, packet) < 0)
                return false;
        }
    }
};

}  // namespace

MovieColour MoviePixel(const MovieRecipe& recipe, int frame, int x, int y)
{
    if (recipe.pattern == MoviePattern::Texture)
        return TexturePixel(frame, x, y);
    if (y >= recipe.height - kStripRows) {
        const std::uint8_t grey = FrameGrey(frame);
        return MovieColour{grey, grey, grey};
    }
    // The strip is cut off before halving. At 160x120 it starts at row 104 and the blocks meet at
    // column 80 and row 52, so (100, 60) is right and bottom: index 2 + 1 = 3.
    const bool right = x >= recipe.width / 2;
    const bool bottom = y >= (recipe.height - kStripRows) / 2;
    return kBlockColours[(bottom ? 2 : 0) + (right ? 1 : 0)];
}

std::vector<std::uint8_t> MakeMpegMovie(const MovieRecipe& recipe, std::string* why)
{
    auto fail = [why](const char* text) {
        if (why)
            *why = text;
        return std::vector<std::uint8_t>{};
    };
    // Even sides are needed for the halved chroma planes, and a height of 32 still leaves 16 rows
    // of blocks above the strip. A side of 4095 is the largest that fits MPEG-1's 12-bit size
    // fields.
    const bool mpegRate = recipe.fps == 24 || recipe.fps == 25 || recipe.fps == 30 || recipe.fps == 50 || recipe.fps == 60;
    if (recipe.width < 32 || recipe.height < 32 || recipe.width % 2 || recipe.height % 2 || recipe.width > 4095 ||
        recipe.height > 4095 || !mpegRate || recipe.frames <= 0)
        return fail("bad movie size, rate or length");
    Output out;
    if (avformat_alloc_output_context2(&out.format, nullptr, "mpeg", nullptr) < 0 || !out.format)
        return fail("no MPEG-1 muxer");
    if (avio_open_dyn_buf(&out.format->pb) < 0)
        return fail("no memory output");

    const AVCodec* videoCodec = avcodec_find_encoder(AV_CODEC_ID_MPEG1VIDEO);
    if (!videoCodec || !(out.video = avcodec_alloc_context3(videoCodec)))
        return fail("no MPEG-1 video encoder");
    out.video->width = recipe.width;
    out.video->height = recipe.height;
    out.video->pix_fmt = AV_PIX_FMT_YUV420P;
    out.video->time_base = AVRational{1, recipe.fps};
    out.video->framerate = AVRational{recipe.fps, 1};
    out.video->gop_size = 12;
    // Without B pictures the packets leave the encoder in display order.
    out.video->max_b_frames = 0;
    out.video->bit_rate = static_cast<std::int64_t>(recipe.videoKbps) * 1000;
    // The decoder buffer the muxer announces: MPEG-1's largest.
    out.video->rc_buffer_size = 224 * 1024 * 8;
    out.video->rc_max_rate = out.video->bit_rate * 2;
    if (recipe.pattern == MoviePattern::Blocks) {
        // A fine fixed quantiser keeps the flat colours exact.
        out.video->flags |= AV_CODEC_FLAG_QSCALE;
        // Quantiser 2 in FFmpeg's lambda units. The drawing loop puts the same value on each
        // picture, so change both together.
        out.video->global_quality = FF_QP2LAMBDA * 2;
    }
    // Has to be set before avcodec_open2, which is when the encoder decides where its headers go.
    if (out.format->oformat->flags & AVFMT_GLOBALHEADER)
        out.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(out.video, videoCodec, nullptr) < 0)
        return fail("the video encoder would not open");
    out.videoStream = avformat_new_stream(out.format, nullptr);
    if (!out.videoStream || avcodec_parameters_from_context(out.videoStream->codecpar, out.video) < 0)
        return fail("no video stream");
    out.videoStream->time_base = out.video->time_base;
    // The decoder-buffer properties the muxer writes into its headers.
    for (int i = 0; i < out.video->nb_coded_side_data; ++i) {
        // avcodec_open2 fills this list, so the copy comes after it. The stream owns its copy; an
        // entry that cannot be allocated is skipped.
        const AVPacketSideData& side = out.video->coded_side_data[i];
        if (std::uint8_t* copy = av_stream_new_side_data(out.videoStream, side.type, side.size))
            std::memcpy(copy, side.data, side.size);
    }

    if (recipe.audio) {
        const AVCodec* audioCodec = avcodec_find_encoder(AV_CODEC_ID_MP2);
        if (!audioCodec || !(out.audio = avcodec_alloc_context3(audioCodec)))
            return fail("no MP2 encoder");
        out.audio->sample_fmt = AV_SAMPLE_FMT_S16;
        out.audio->sample_rate = kAudioRate;
        av_channel_layout_default(&out.audio->ch_layout, 2);
        out.audio->bit_rate = 192000;
        out.audio->time_base = AVRational{1, kAudioRate};
        if (avcodec_open2(out.audio, audioCodec, nullptr) < 0)
            return fail("the MP2 encoder would not open");
        out.audioStream = avformat_new_stream(out.format, nullptr);
        if (!out.audioStream || avcodec_parameters_from_context(out.audioStream->codecpar, out.audio) < 0)
            return fail("no audio stream");
        out.audioStream->time_base = out.audio->time_base;
    }
    if (avformat_write_header(out.format, nullptr) < 0)
        return fail("the header could not be written");

    out.packet = av_packet_alloc();
    out.picture = av_frame_alloc();
    if (!out.packet || !out.picture)
        return fail("out of memory");
    out.picture->format = AV_PIX_FMT_YUV420P;
    out.picture->width = recipe.width;
    out.picture->height = recipe.height;
    if (av_frame_get_buffer(out.picture, 0) < 0)
        return fail("out of memory");
    // The encoder sets frame_size when it opens; for MP2 it is 1152 samples per channel.
    const int samplesPerFrame = out.audio ? out.audio->frame_size : 0;
    if (out.audio) {
        out.sound = av_frame_alloc();
        if (!out.sound)
            return fail("out of memory");
        out.sound->format = AV_SAMPLE_FMT_S16;
        out.sound->sample_rate = kAudioRate;
        out.sound->nb_samples = samplesPerFrame;
        av_channel_layout_default(&out.sound->ch_layout, 2);
        if (av_frame_get_buffer(out.sound, 0) < 0)
            return fail("out of memory");
    }

    // As long as the pictures last; the sound in step with them.
    const std::int64_t totalSamples = static_cast<std::int64_t>(recipe.frames) * kAudioRate / recipe.fps;
    int frame = 0;
    std::int64_t sample = 0;
    // Sound goes out in whole encoder frames, so it may run past the pictures by less than one. 25
    // pictures at 25 fps ask for 44100 samples; 39 frames of 1152 give 44928.
    while (frame < recipe.frames || (out.audio && sample < totalSamples)) {
        // Compares sample / kAudioRate with frame / fps by cross-multiplying, which avoids
        // rounding. Equal times favour the picture, so picture 0 comes first; at 25 fps two sound
        // frames follow (0 and 28800 are below 44100, 57600 is not), then picture 1.
        const bool soundFirst = out.audio && sample < totalSamples &&
                                (frame >= recipe.frames ||
                                 sample * recipe.fps < static_cast<std::int64_t>(frame) * kAudioRate);
        if (soundFirst) {
            // The encoder may still hold a reference to the last buffer; this makes a copy when it
            // does, so that data already sent is not overwritten.
            if (av_frame_make_writable(out.sound) < 0)
                return fail("out of memory");
            auto* pcm = reinterpret_cast<std::int16_t*>(out.sound->data[0]);
            for (int i = 0; i < samplesPerFrame; ++i) {
                // Time counts from the start of the movie, not of the frame, so the wave runs on
                // without a jump between frames.
                const double t = static_cast<double>(sample + i) / kAudioRate;
                const auto v = static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * recipe.toneHz * t));
                // Samples are interleaved, left then right, and both channels carry the same tone.
                pcm[2 * i] = pcm[2 * i + 1] = v;
            }
            out.sound->pts = sample;
            sample += samplesPerFrame;
            if (!out.Encode(out.audio, out.audioStream, out.sound))
                return fail("the sound did not encode");
        } else {
            if (av_frame_make_writable(out.picture) < 0)
                return fail("out of memory");
            DrawFrame(recipe, frame, out.picture);
            out.picture->pts = frame;
            if (recipe.pattern == MoviePattern::Blocks)
                out.picture->quality = FF_QP2LAMBDA * 2;
            ++frame;
            if (!out.Encode(out.video, out.videoStream, out.picture))
                return fail("the picture did not encode");
        }
    }
    // A null frame makes an encoder give up what it still holds. This has to happen before the
    // trailer, and the encoder takes no more frames afterwards.
    if (!out.Encode(out.video, out.videoStream, nullptr) || (out.audio && !out.Encode(out.audio, out.audioStream, nullptr)))
        return fail("the encoders did not drain");
    if (av_write_trailer(out.format) < 0)
        return fail("the trailer could not be written");
    std::uint8_t* bytes = nullptr;
    const int size = avio_close_dyn_buf(out.format->pb, &bytes);
    // Closing the buffer destroyed the context, so pb is cleared to keep ~Output from closing it a
    // second time.
    out.format->pb = nullptr;
    std::vector<std::uint8_t> file;
    if (bytes && size > 0)
        file.assign(bytes, bytes + size);
    // The buffer now belongs to this function and is freed even when its size is 0.
    av_free(bytes);
    if (file.empty())
        return fail("nothing was written");
    return file;
}

}  // namespace tools
