// Movie playback against FFmpeg alone, in the same run: ten seconds of an
// 800 x 600 MPEG-1 movie (30 frames a second, moving detail, MP2 sound).
//
//   BM_FfmpegDecodeAlone: demux and decode every picture and sound frame,
//     nothing else (the anchor).
//   BM_MoviePlayback/<format>: what the movie task does for those ten
//     seconds at 60 game frames a second: the player paced by its sound
//     (the mixer rendered in step, the engine clock stepped 1/60 s), each
//     new picture converted into the 800 x 600 back surface in the display
//     format and marked dirty for the presentation.
//
//   BM_ConvertPicture/<format> and BM_SwscaleConvertPicture/<format>: one
//     decoded picture into the back surface by our converter and by
//     libswscale alone (its unscaled converter), the conversion's own cost.
//
// One iteration is the whole movie; its CPU time over the movie's 10 s is
// the share of one core ("core_share"), and its ratio to the anchor is the
// overhead of pacing, conversion and presentation. BM_PlaybackOverDecode
// runs the two in turn and reports that ratio directly ("ratio").
#include "game/presentation/movie/CDxShowStream.h"

#include "engine/graphics/CDirectDrawSurface.h"
#include "platform/movie/AvioSource.h"
#include "platform/sound/FakeSoundDevice.h"
#include "platform/time/Clock.h"
#include "tools/movie/MovieMaker.h"

#include "platform/movie/FrameConverter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr int kFps = 30;
constexpr int kSeconds = 10;
constexpr int kGameFps = 60;

const std::vector<std::uint8_t>& Movie()
{
    static const std::vector<std::uint8_t> bytes = [] {
        tools::MovieRecipe recipe;
        recipe.width = 800;
        recipe.height = 600;
        recipe.fps = kFps;
        recipe.frames = kFps * kSeconds;
        recipe.pattern = tools::MoviePattern::Texture;
        recipe.videoKbps = 4000;
        std::string why;
        auto movie = tools::MakeMpegMovie(recipe, &why);
        if (movie.empty())
            std::fprintf(stderr, "movie bench: %s\n", why.c_str());
        return movie;
    }();
    return bytes;
}

// Decodes the whole movie; the pictures decoded, or -1.
int DecodeAlone(const std::vector<std::uint8_t>& movie)
{
    int pictures = 0;
    {
        platform::AvioSource io(std::make_unique<platform::MemoryByteSource>(movie.data(), movie.size()));
        AVFormatContext* format = avformat_alloc_context();
        format->pb = io.GetContext();
        format->flags |= AVFMT_FLAG_CUSTOM_IO;
        if (avformat_open_input(&format, nullptr, av_find_input_format("mpeg"), nullptr) < 0 ||
            avformat_find_stream_info(format, nullptr) < 0)
            return -1;
        std::vector<AVCodecContext*> decoders(format->nb_streams, nullptr);
        for (unsigned i = 0; i < format->nb_streams; ++i) {
            const AVCodec* codec = avcodec_find_decoder(format->streams[i]->codecpar->codec_id);
            decoders[i] = avcodec_alloc_context3(codec);
            avcodec_parameters_to_context(decoders[i], format->streams[i]->codecpar);
            avcodec_open2(decoders[i], codec, nullptr);
        }
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        pictures = 0;
        auto drain = [&](AVCodecContext* d) {
            while (avcodec_receive_frame(d, frame) == 0)
                if (d->codec_type == AVMEDIA_TYPE_VIDEO)
                    ++pictures;
        };
        while (av_read_frame(format, packet) >= 0) {
            AVCodecContext* d = decoders[static_cast<std::size_t>(packet->stream_index)];
            if (avcodec_send_packet(d, packet) >= 0)
                drain(d);
            av_packet_unref(packet);
        }
        for (AVCodecContext* d : decoders) {
            avcodec_send_packet(d, nullptr);
            drain(d);
            avcodec_free_context(&d);
        }
        av_frame_free(&frame);
        av_packet_free(&packet);
        avformat_close_input(&format);
    }
    return pictures;
}

// The movie's first decoded picture, or null.
AVFrame* FirstPicture(const std::vector<std::uint8_t>& movie)
{
    platform::AvioSource io(std::make_unique<platform::MemoryByteSource>(movie.data(), movie.size()));
    AVFormatContext* format = avformat_alloc_context();
    format->pb = io.GetContext();
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    AVFrame* picture = nullptr;
    if (avformat_open_input(&format, nullptr, av_find_input_format("mpeg"), nullptr) < 0)
        return nullptr;
    if (avformat_find_stream_info(format, nullptr) < 0) {
        avformat_close_input(&format);
        return nullptr;
    }
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index >= 0) {
        const AVCodec* codec = avcodec_find_decoder(format->streams[index]->codecpar->codec_id);
        AVCodecContext* decoder = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(decoder, format->streams[index]->codecpar);
        avcodec_open2(decoder, codec, nullptr);
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        while (!picture && av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == index && avcodec_send_packet(decoder, packet) >= 0 &&
                avcodec_receive_frame(decoder, frame) == 0)
                std::swap(picture, frame);
            av_packet_unref(packet);
        }
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&decoder);
    }
    avformat_close_input(&format);
    return picture;
}

// The movie's first picture and the 800 x 600 back surface, in one
// format, that the conversion benchmarks convert it into.
struct PictureAndBack {
    AVFrame* picture = FirstPicture(Movie());
    CDirectDrawSurface back;
    platform::PixelView view;
    bool ready = false;

    explicit PictureAndBack(int format)
    {
        back.Create(800, 600, CDirectDrawSurface::kCapsSystemMemory, format);
        ready = picture && back.GetDC(&view) == 0;
    }
    PictureAndBack(const PictureAndBack&) = delete;
    PictureAndBack& operator=(const PictureAndBack&) = delete;
    ~PictureAndBack()
    {
        if (ready)
            back.ReleaseDC(view);
        av_frame_free(&picture);
    }
};

void BM_ConvertPicture(benchmark::State& state)
{
    PictureAndBack target(static_cast<int>(state.range(0)));
    if (!target.ready) {
        state.SkipWithError("no picture");
        return;
    }
    platform::FrameConverter converter;
    for (auto _ : state)
        benchmark::DoNotOptimize(converter.Convert(*target.picture, target.view));
}

void BM_SwscaleConvertPicture(benchmark::State& state)
{
    const int format = static_cast<int>(state.range(0));
    PictureAndBack target(format);
    if (!target.ready) {
        state.SkipWithError("no picture");
        return;
    }
    const AVFrame* picture = target.picture;
    SwsContext* sws = sws_getContext(800, 600, static_cast<AVPixelFormat>(picture->format), 800, 600,
                                     static_cast<AVPixelFormat>(platform::FrameConverter::ScaleFormat(format)),
                                     SWS_POINT, nullptr, nullptr, nullptr);
    std::uint8_t* dst[4] = {target.view.bits, nullptr, nullptr, nullptr};
    int dstStride[4] = {target.view.pitch, 0, 0, 0};
    for (auto _ : state)
        benchmark::DoNotOptimize(sws_scale(sws, picture->data, picture->linesize, 0, 600, dst, dstStride));
    sws_freeContext(sws);
}

struct Played {
    int shown = -1;
    int dropped = 0;
};

// Plays the whole movie as the movie task does, into back.
Played Playback(const std::vector<std::uint8_t>& movie, int format, CDirectDrawSurface& back)
{
    Played played;
    {
        platform::ManualClock wall;
        platform::ScopedClock scoped(wall);
        platform::FakeSoundDevice device;
        CDxShowStream stream;
        if (!stream.Open(std::make_unique<platform::MemoryByteSource>(movie.data(), movie.size()), nullptr, format,
                         &device))
            return played;
        stream.Play();
        std::vector<std::int16_t> mix(2 * 44100 / kGameFps);
        for (int f = 0; f < kSeconds * kGameFps + kGameFps; ++f) {
            // The movie task's frame: each new picture straight into the
            // back surface, marked for the presentation, which clears it.
            bool rendered = false;
            if (!stream.Update(&back, 800, 600, &rendered))
                break;
            if (rendered)
                back.AddDirtyRect(0, 0, 800, 600);
            back.ClearDirtyRect();
            device.GetMixer().Render(mix.data(), mix.size() / 2);
            wall.Advance(1000 / kGameFps);
        }
        played.shown = stream.GetPlayer().GetShownFrames();
        played.dropped = stream.GetPlayer().GetDroppedFrames();
    }
    return played;
}

double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_FfmpegDecodeAlone(benchmark::State& state)
{
    const auto& movie = Movie();
    int pictures = 0;
    for (auto _ : state)
        pictures = DecodeAlone(movie);
    if (pictures < 0)
        state.SkipWithError("the movie does not open");
    state.counters["pictures"] = pictures;
}

void BM_MoviePlayback(benchmark::State& state)
{
    const int format = static_cast<int>(state.range(0));
    const auto& movie = Movie();
    CDirectDrawSurface back;
    back.Create(800, 600, CDirectDrawSurface::kCapsSystemMemory, format);
    Played played;
    const double start = ThreadCpuSeconds();
    for (auto _ : state)
        played = Playback(movie, format, back);
    if (played.shown < 0)
        state.SkipWithError("the movie does not open");
    // CPU time over the movie time played: the share of one core.
    state.counters["core_share"] = (ThreadCpuSeconds() - start) / (static_cast<double>(state.iterations()) * kSeconds);
    state.counters["shown"] = played.shown;
    state.counters["dropped"] = played.dropped;
}

// The two in turn, each iteration, so that both see the same load on a
// shared machine: "ratio" is playback CPU time over decoding CPU time.
void BM_PlaybackOverDecode(benchmark::State& state)
{
    const int format = static_cast<int>(state.range(0));
    const auto& movie = Movie();
    CDirectDrawSurface back;
    back.Create(800, 600, CDirectDrawSurface::kCapsSystemMemory, format);
    double decode = 0;
    double play = 0;
    for (auto _ : state) {
        const double t0 = ThreadCpuSeconds();
        benchmark::DoNotOptimize(DecodeAlone(movie));
        const double t1 = ThreadCpuSeconds();
        benchmark::DoNotOptimize(Playback(movie, format, back).shown);
        const double t2 = ThreadCpuSeconds();
        decode += t1 - t0;
        play += t2 - t1;
    }
    state.counters["ratio"] = decode > 0 ? play / decode : 0;
    state.counters["core_share"] = play / (static_cast<double>(state.iterations()) * kSeconds);
}


}  // namespace

BENCHMARK(BM_ConvertPicture)->Arg(8888)->Arg(888)->Arg(565)->Arg(555)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SwscaleConvertPicture)->Arg(8888)->Arg(888)->Arg(565)->Arg(555)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FfmpegDecodeAlone)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(5);
BENCHMARK(BM_MoviePlayback)
    ->Arg(8888)
    ->Arg(888)
    ->Arg(565)
    ->Arg(555)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(5);
BENCHMARK(BM_PlaybackOverDecode)
    ->Arg(8888)
    ->Arg(888)
    ->Arg(565)
    ->Arg(555)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(6);
