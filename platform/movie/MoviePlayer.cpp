/*
 * Turns a byte source into timed pictures and sound with FFmpeg. Open builds the demuxer, the
 * decoders and the voice; after that Advance, once a game frame, tops up the voice, reads the
 * clock, decodes until the next picture lies in the future, and tops up the voice again. One
 * demuxer serves both streams, so a read made for one decoder may queue packets for the other.
 * ResetPlayback clears what belongs to a single run through the stream, and both Open and a seek
 * to the start go through it. A failure is remembered and stops further advancing.
 */
#include "platform/movie/MoviePlayer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace platform {

namespace {

constexpr AVRational kMovieTimeBase{1, static_cast<int>(kMovieTimeUnitsPerSecond)};
// Larger pictures are no movie of ours; refusing them bounds the memory a
// damaged header can ask for.
constexpr int kMaxSide = 4096;
// Timestamps beyond this are damage, not time (and would overflow).
constexpr std::int64_t kMaxTimestamp = std::int64_t(1) << 52;
// Sound frames that may not decode in a row before the sound is given up.
constexpr int kMaxAudioErrors = 32;
// Silence written ahead of sound that starts late, at most.
constexpr std::uint64_t kMaxLeadingSilence = 60ull * MovieAudioVoice::kRate;

bool IsMpegVideo(AVCodecID id) { return id == AV_CODEC_ID_MPEG1VIDEO || id == AV_CODEC_ID_MPEG2VIDEO; }
bool IsMpegAudio(AVCodecID id) { return id == AV_CODEC_ID_MP1 || id == AV_CODEC_ID_MP2 || id == AV_CODEC_ID_MP3; }

// Takes the deques as well as the spare vector. The loop frees through a copy of each pointer, so
// the container holds dangling ones until it is cleared.
template <typename Packets>
void FreePackets(Packets& packets)
{
    for (AVPacket* p : packets)
        av_packet_free(&p);
    packets.clear();
}

// FFmpeg reports every damaged byte on standard error; the engine log says
// what matters. MORIHA2_DEBUG brings FFmpeg's own messages back.
void QuietLibraries() { av_log_set_level(std::getenv("MORIHA2_DEBUG") ? AV_LOG_WARNING : AV_LOG_QUIET); }

}  // namespace

MoviePlayer::MoviePlayer() = default;

MoviePlayer::~MoviePlayer() { Close(); }

// Also cleans up after an Open that stopped halfway: the FFmpeg free calls accept null and set
// their pointers to null. The external clock and the volume are kept for the next movie.
void MoviePlayer::Close()
{
    m_voice.Release();
    FreePackets(m_videoPackets);
    FreePackets(m_audioPackets);
    FreePackets(m_sparePackets);
    av_packet_free(&m_packet);
    av_frame_free(&m_current);
    av_frame_free(&m_next);
    av_frame_free(&m_audioFrame);
    swr_free(&m_resampler);
    avcodec_free_context(&m_video);
    avcodec_free_context(&m_audio);
    // The demuxer reads through the context that m_io owns, so it has to go before m_io does.
    avformat_close_input(&m_format);
    m_io.reset();
    m_videoIndex = m_audioIndex = -1;
    m_device = nullptr;
    m_width = m_height = 0;
    m_duration = kUnknownDuration;
    m_frameDuration = 0;
    m_started = false;
    m_error.clear();
    ResetPlayback();
}

// Leaves the queues, the decoders, m_started and m_error to the caller. The times go to -1,
// meaning no picture yet, which makes Advance show the first one whatever the clock says.
void MoviePlayer::ResetPlayback()
{
    m_demuxEnded = m_videoFlushed = m_videoEnded = false;
    m_audioFlushed = m_audioEnded = false;
    m_failed = m_seekedToEnd = false;
    m_hasNext = false;
    m_nextTime = 0;
    m_lastVideoTime = -1;
    m_shownTime = m_currentTime = -1;
    m_dropped = m_shown = 0;
    m_pcm.clear();
    m_pcmUsed = 0;
    m_audioAligned = false;
    m_silenceDue = 0;
    m_audioEndFrames = 0;
    m_audioErrors = 0;
}

// On success the caller owns the context; on failure *context is left as it was. The reason is
// optional, because sound that will not open is no error for the movie.
bool MoviePlayer::OpenDecoder(int index, AVCodecContext** context, std::string* why)
{
    const AVCodecParameters* par = m_format->streams[index]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    AVCodecContext* ctx = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!ctx || avcodec_parameters_to_context(ctx, par) < 0 || avcodec_open2(ctx, codec, nullptr) < 0) {
        avcodec_free_context(&ctx);
        if (why)
            *why = codec ? "the decoder would not open" : "no decoder";
        return false;
    }
    *context = ctx;
    return true;
}

bool MoviePlayer::Open(std::unique_ptr<ByteSource> source, SoundDevice* device, std::string* why)
{
    QuietLibraries();
    Close();
    // An early exit gives its reason and then closes, so a failed Open leaves a closed player
    // behind.
    auto fail = [&](const char* text) {
        if (why)
            *why = text;
        Close();
        return false;
    };
    m_io = std::make_unique<AvioSource>(std::move(source));
    if (!m_io->GetContext())
        return fail("no I/O context");
    m_format = avformat_alloc_context();
    if (!m_format)
        return fail("no format context");
    m_format->pb = m_io->GetContext();
    // Tells libavformat that pb is not its own to close; m_io frees it.
    m_format->flags |= AVFMT_FLAG_CUSTOM_IO;
    // Program streams only: the bytes never get to choose another demuxer.
    const AVInputFormat* mpeg = av_find_input_format("mpeg");
    if (!mpeg)
        return fail("no MPEG demuxer");
    if (avformat_open_input(&m_format, nullptr, mpeg, nullptr) < 0) {
        m_format = nullptr;  // freed by avformat_open_input
        return fail("not an MPEG program stream");
    }
    // Reads ahead to fill in the codec parameters, such as the picture size checked below.
    if (avformat_find_stream_info(m_format, nullptr) < 0)
        return fail("no stream information");
    // The first MPEG video and the first MPEG sound stream are taken. The others are discarded in
    // the demuxer, so their packets do not come up in ReadPacket.
    for (unsigned i = 0; i < m_format->nb_streams; ++i) {
        AVStream* st = m_format->streams[i];
        const AVCodecParameters* par = st->codecpar;
        if (m_videoIndex < 0 && par->codec_type == AVMEDIA_TYPE_VIDEO && IsMpegVideo(par->codec_id))
            m_videoIndex = static_cast<int>(i);
        else if (m_audioIndex < 0 && par->codec_type == AVMEDIA_TYPE_AUDIO && IsMpegAudio(par->codec_id))
            m_audioIndex = static_cast<int>(i);
        else
            st->discard = AVDISCARD_ALL;
    }
    if (m_videoIndex < 0)
        return fail("no MPEG video stream");
    const AVCodecParameters* vpar = m_format->streams[m_videoIndex]->codecpar;
    if (vpar->width <= 0 || vpar->height <= 0 || vpar->width > kMaxSide || vpar->height > kMaxSide)
        return fail("bad picture size");
    m_width = vpar->width;
    m_height = vpar->height;
    // OpenDecoder has already written the reason, so this exit closes directly instead of going
    // through fail.
    if (!OpenDecoder(m_videoIndex, &m_video, why)) {
        Close();
        return false;
    }
    if (m_audioIndex >= 0) {
        const bool decoder = OpenDecoder(m_audioIndex, &m_audio, nullptr);
        // Sound that cannot be heard is not decoded: the wall clock paces.
        m_device = device;
        // A null device fails in Create and comes this way too. The sound is undone completely:
        // with the index back at -1 no packet is queued for it, and GetTime falls through to the
        // wall clock.
        if (!decoder || FAILED(m_voice.Create(device))) {
            avcodec_free_context(&m_audio);
            m_voice.Release();
            m_format->streams[m_audioIndex]->discard = AVDISCARD_ALL;
            m_audioIndex = -1;
        }
    }
    // From microseconds to 100 ns units: 90,000,000 becomes 900,000,000 for 90 seconds. Otherwise
    // the unknown duration set by Close stays.
    if (m_format->duration != AV_NOPTS_VALUE && m_format->duration > 0 &&
        m_format->duration < kMaxTimestamp)
        m_duration = av_rescale_q(m_format->duration, AV_TIME_BASE_Q, kMovieTimeBase);
    const AVStream* vst = m_format->streams[m_videoIndex];
    AVRational rate = vst->avg_frame_rate.num > 0 && vst->avg_frame_rate.den > 0 ? vst->avg_frame_rate
                                                                                  : vst->r_frame_rate;
    // A rate outside 1 to 200 pictures a second is not believed, and 30 is taken instead.
    if (rate.num <= 0 || rate.den <= 0 || av_q2d(rate) < 1.0 || av_q2d(rate) > 200.0)
        rate = AVRational{30, 1};
    // The length of one picture: 25 a second give 400,000 units. It stands in where timestamps are
    // missing or do not rise, and marks the end of the newest picture.
    m_frameDuration = av_rescale_q(1, av_inv_q(rate), kMovieTimeBase);
    m_packet = av_packet_alloc();
    m_current = av_frame_alloc();
    m_next = av_frame_alloc();
    m_audioFrame = av_frame_alloc();
    if (!m_packet || !m_current || !m_next || !m_audioFrame)
        return fail("out of memory");
    ResetPlayback();
    return true;
}

std::int64_t MoviePlayer::ToTime(std::int64_t pts, int streamIndex) const
{
    if (pts == AV_NOPTS_VALUE || pts > kMaxTimestamp || pts < -kMaxTimestamp)
        return AV_NOPTS_VALUE;
    const AVRational tb = m_format->streams[streamIndex]->time_base;
    if (tb.num <= 0 || tb.den <= 0)
        return AV_NOPTS_VALUE;
    std::int64_t start = 0;
    if (m_format->start_time != AV_NOPTS_VALUE && m_format->start_time < kMaxTimestamp &&
        m_format->start_time > -kMaxTimestamp)
        start = av_rescale_q(m_format->start_time, AV_TIME_BASE_Q, tb);
    // A time base finer than a microsecond makes the rescaled start larger, so the bound is
    // checked again before the subtraction.
    if (start > kMaxTimestamp || start < -kMaxTimestamp)
        start = 0;
    return av_rescale_q(pts - start, tb, kMovieTimeBase);
}

// An external clock goes before the voice, and the voice before the wall clock. Time stands at 0
// until Start.
std::int64_t MoviePlayer::GetTime()
{
    if (!m_started)
        return 0;
    if (m_externalClock)
        return m_externalClock->Now();
    if (m_voice.IsCreated())
        return m_voice.Now();
    return m_wall.Now();
}

// An unknown duration is the largest value and so wins the maximum. The clock raises the figure
// only while pictures may still come; if it went on doing so, the duration would stay ahead of the
// clock for ever and a caller comparing the two would see no end.
std::int64_t MoviePlayer::GetDuration()
{
    std::int64_t reached = 0;
    if (m_lastVideoTime >= 0)
        reached = m_lastVideoTime + m_frameDuration;
    // Behind after a stall, with every decoded picture used up: more follow.
    if (m_started && !m_videoEnded && !m_failed && !m_seekedToEnd)
        reached = std::max(reached, GetTime() + m_frameDuration);
    // The count includes silence written before the sound, so it converts straight into a position
    // on the movie's time line.
    const std::int64_t sound =
        av_rescale(static_cast<std::int64_t>(m_audioEndFrames), kMovieTimeUnitsPerSecond, MovieAudioVoice::kRate);
    return std::max({m_duration, reached, sound});
}

void MoviePlayer::SetVolume(LONG volume)
{
    // Remembered as well as passed on, since the voice may not exist yet and a restart makes a new
    // one.
    m_volume = std::clamp<LONG>(volume, DSBVOLUME_MIN, DSBVOLUME_MAX);
    m_voice.SetVolume(m_volume);
}

void MoviePlayer::Start()
{
    if (!IsOpen())
        return;
    m_started = true;
    m_wall.Restart();
    if (m_voice.IsCreated()) {
        // The first half second is in the ring before anything is heard.
        FeedAudio();
        // The buffer may be newer than the last SetVolume, so the volume is set again before it is
        // heard.
        m_voice.SetVolume(m_volume);
        m_voice.Play();
    }
}

void MoviePlayer::Seek(std::int64_t time)
{
    if (!IsOpen())
        return;
    // A program stream has no index to seek into its middle by; the only
    // positions asked for are its start and its end.
    if (time > 0) {
        m_seekedToEnd = true;
        m_voice.Stop();
        return;
    }
    if (!m_started && m_lastVideoTime < 0 && !m_demuxEnded)
        return;
    // Back to the first byte: decoders and queues start over.
    if (av_seek_frame(m_format, -1, 0, AVSEEK_FLAG_BYTE) < 0) {
        Fail("seek to the start failed");
        return;
    }
    // Packets still queued belong to the old position and would be decoded ahead of the first
    // ones.
    FreePackets(m_videoPackets);
    FreePackets(m_audioPackets);
    // A decoder that was sent the null packet at the end takes no more input until it is flushed;
    // flushing also drops its reference pictures.
    avcodec_flush_buffers(m_video);
    if (m_audio)
        avcodec_flush_buffers(m_audio);
    // Initialised again to lose the samples it still holds from the old position.
    if (m_resampler)
        swr_init(m_resampler);
    const bool started = m_started;
    ResetPlayback();
    // A fresh, silent ring for the sound from its start.
    if (m_voice.IsCreated() && FAILED(m_voice.Create(m_device))) {
        Fail("the sound voice could not be made again");
        return;
    }
    // A movie that was playing starts again at once; one that was not waits for Start or the next
    // Advance.
    m_started = false;
    if (started)
        Start();
}

// Leaves the stream open and m_current in place, so the last picture can still be converted.
// Advance answers kFailed from now on, until the playback state is reset.
void MoviePlayer::Fail(const std::string& why)
{
    m_failed = true;
    m_error = why;
    m_voice.Stop();
}

// Null when no spare is left and the allocation fails; ReadPacket checks for it.
AVPacket* MoviePlayer::TakePacket()
{
    if (m_sparePackets.empty())
        return av_packet_alloc();
    AVPacket* p = m_sparePackets.back();
    m_sparePackets.pop_back();
    return p;
}

// The caller gives the packet up here. It is emptied before it is stored because
// av_packet_move_ref overwrites its target without releasing what that held.
void MoviePlayer::GivePacket(AVPacket* packet)
{
    av_packet_unref(packet);
    if (m_sparePackets.size() < kMaxSparePackets)
        m_sparePackets.push_back(packet);
    else
        av_packet_free(&packet);
}

// True means that the demuxer moved on, not that a packet was queued, so callers loop until their
// own queue has one.
bool MoviePlayer::ReadPacket()
{
    if (m_demuxEnded)
        return false;
    const int ret = av_read_frame(m_format, m_packet);
    if (ret < 0) {
        // A read error ends the stream where it stands, like its end.
        m_demuxEnded = true;
        return false;
    }
    std::deque<AVPacket*>* queue = nullptr;
    if (m_packet->stream_index == m_videoIndex)
        queue = &m_videoPackets;
    else if (m_packet->stream_index == m_audioIndex)
        queue = &m_audioPackets;
    if (!queue) {
        av_packet_unref(m_packet);
        return true;
    }
    AVPacket* held = TakePacket();
    // Running out of memory costs this packet, not the movie.
    if (!held) {
        av_packet_unref(m_packet);
        return true;
    }
    // Hands the data over without a copy and leaves m_packet blank for the next read.
    av_packet_move_ref(held, m_packet);
    // A stream that nobody is reading keeps only its newest packets.
    if (queue->size() >= kMaxQueuedPackets) {
        GivePacket(queue->front());
        queue->pop_front();
    }
    queue->push_back(held);
    return true;
}

// Asks the decoder for a picture first and feeds it only when it wants more, since one packet need
// not yield one picture. It writes into m_next, so it may be called only when no picture is
// waiting there.
int MoviePlayer::DecodeVideo()
{
    for (;;) {
        int ret = avcodec_receive_frame(m_video, m_next);
        if (ret == 0) {
            std::int64_t t = ToTime(m_next->best_effort_timestamp, m_videoIndex);
            // Picture times have to rise strictly. After 800,000, a timestamp of 600,000 is
            // replaced by 1,200,000 at 400,000 units a picture; a first picture without a usable
            // time gets 0.
            if (t == AV_NOPTS_VALUE || t <= m_lastVideoTime)
                t = m_lastVideoTime < 0 ? 0 : m_lastVideoTime + m_frameDuration;
            m_nextTime = t;
            m_lastVideoTime = t;
            m_hasNext = true;
            return 1;
        }
        if (ret == AVERROR_EOF) {
            m_videoEnded = true;
            return 0;
        }
        if (ret != AVERROR(EAGAIN))
            return -1;
        if (m_videoFlushed) {
            m_videoEnded = true;
            return 0;
        }
        // Sound packets met on the way go into their own queue.
        while (m_videoPackets.empty() && ReadPacket()) {
        }
        // Still empty means that the demuxer is at its end. The null packet makes the decoder give
        // out the pictures it was holding back.
        if (m_videoPackets.empty()) {
            avcodec_send_packet(m_video, nullptr);
            m_videoFlushed = true;
            continue;
        }
        AVPacket* p = m_videoPackets.front();
        m_videoPackets.pop_front();
        ret = avcodec_send_packet(m_video, p);
        // The caller keeps ownership of a sent packet, so it can be reused whatever the decoder
        // answered.
        GivePacket(p);
        if (ret < 0 && ret != AVERROR(EAGAIN))
            return -1;
    }
}

// Overwrites m_pcm, so call it only when the converted sound is used up. False means either that
// the sound is over or that none can be reached yet; m_audioEnded tells the two apart.
bool MoviePlayer::DecodeAudio()
{
    while (!m_audioEnded) {
        int ret = avcodec_receive_frame(m_audio, m_audioFrame);
        if (ret == AVERROR(EAGAIN)) {
            if (m_audioFlushed) {
                m_audioEnded = true;
                break;
            }
            // Stops when the video queue is full. Reading on in search of sound would make
            // ReadPacket throw away the oldest pictures still to be decoded.
            while (m_audioPackets.empty() && m_videoPackets.size() < kMaxQueuedPackets && ReadPacket()) {
            }
            if (m_audioPackets.empty()) {
                if (!m_demuxEnded)
                    return false;  // no sound within reach for now
                avcodec_send_packet(m_audio, nullptr);
                m_audioFlushed = true;
                continue;
            }
            AVPacket* p = m_audioPackets.front();
            m_audioPackets.pop_front();
            ret = avcodec_send_packet(m_audio, p);
            GivePacket(p);
            // Send and receive errors share one counter, which a decoded frame sets back to 0; the
            // 33rd in a row ends the sound while the pictures go on.
            if (ret < 0 && ret != AVERROR(EAGAIN) && ++m_audioErrors > kMaxAudioErrors)
                m_audioEnded = true;
            continue;
        }
        if (ret < 0) {
            if (ret != AVERROR_EOF && ++m_audioErrors <= kMaxAudioErrors)
                continue;
            m_audioEnded = true;
            break;
        }
        m_audioErrors = 0;
        const AVFrame* f = m_audioFrame;
        const int channels = f->ch_layout.nb_channels;
        if (f->nb_samples <= 0 || f->sample_rate <= 0 || channels <= 0)
            continue;
        // Set up from the first decoded frame, whose rate, format and channels are then the only
        // ones accepted. A frame that names no channel layout gets the default one for its channel
        // count.
        if (!m_resampler) {
            AVChannelLayout in{};
            if (f->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
                av_channel_layout_default(&in, channels);
            else if (av_channel_layout_copy(&in, &f->ch_layout) < 0)
                continue;
            AVChannelLayout out{};
            av_channel_layout_default(&out, static_cast<int>(MovieAudioVoice::kChannels));
            const int set = swr_alloc_set_opts2(&m_resampler, &out, AV_SAMPLE_FMT_S16,
                                                static_cast<int>(MovieAudioVoice::kRate), &in,
                                                static_cast<AVSampleFormat>(f->format), f->sample_rate, 0, nullptr);
            av_channel_layout_uninit(&in);
            av_channel_layout_uninit(&out);
            if (set < 0 || swr_init(m_resampler) < 0) {
                swr_free(&m_resampler);
                m_audioEnded = true;
                break;
            }
            m_resampleRate = f->sample_rate;
            m_resampleFormat = f->format;
            m_resampleChannels = channels;
        }
        if (f->sample_rate != m_resampleRate || f->format != m_resampleFormat || channels != m_resampleChannels)
            continue;
        // An upper bound that includes samples the resampler still holds. The buffer is sized for
        // it and then cut to what was really converted.
        const int room = swr_get_out_samples(m_resampler, f->nb_samples);
        if (room <= 0)
            continue;
        m_pcm.resize(static_cast<std::size_t>(room) * MovieAudioVoice::kChannels);
        std::uint8_t* out[1] = {reinterpret_cast<std::uint8_t*>(m_pcm.data())};
        const int got = swr_convert(m_resampler, out, room, const_cast<const std::uint8_t**>(f->extended_data),
                                    f->nb_samples);
        if (got <= 0)
            continue;
        m_pcm.resize(static_cast<std::size_t>(got) * MovieAudioVoice::kChannels);
        m_pcmUsed = 0;
        if (!m_audioAligned) {
            // The sound's first frame sits where its timestamp says on the
            // movie's time line: late sound is preceded by silence, early
            // sound loses its head.
            m_audioAligned = true;
            const std::int64_t t = ToTime(f->best_effort_timestamp, m_audioIndex);
            if (t != AV_NOPTS_VALUE) {
                // At 0.25 seconds this is 11,025 frames of silence. At -0.01 seconds it is -441,
                // so 441 frames of this chunk are passed over, and at most the whole chunk.
                const std::int64_t frames = av_rescale(t, MovieAudioVoice::kRate, kMovieTimeUnitsPerSecond);
                if (frames > 0)
                    m_silenceDue = std::min<std::uint64_t>(static_cast<std::uint64_t>(frames), kMaxLeadingSilence);
                else
                    m_pcmUsed = static_cast<std::size_t>(std::min<std::int64_t>(-frames, got));
            }
        }
        return true;
    }
    return false;
}

// Spends the wanted frames on due silence first, then on converted sound, and decodes more only
// when both are used up. The amount is asked for once, so the loop does not chase a device that
// keeps playing.
void MoviePlayer::FeedAudio()
{
    if (!m_voice.IsCreated())
        return;
    std::size_t want = m_voice.FramesWanted();
    while (want > 0) {
        // DecodeAudio sets the silence together with the sound that follows it, so the silence has
        // to go out first.
        if (m_silenceDue > 0) {
            const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(want, m_silenceDue));
            m_voice.WriteSilence(n);
            m_silenceDue -= n;
            want -= n;
            continue;
        }
        // m_pcm counts samples and m_pcmUsed frames: 2,304 samples with 152 frames used leave
        // 1,000.
        const std::size_t have = m_pcm.size() / MovieAudioVoice::kChannels - m_pcmUsed;
        if (have > 0) {
            const std::size_t n = std::min(want, have);
            m_voice.Write(m_pcm.data() + m_pcmUsed * MovieAudioVoice::kChannels, n);
            m_pcmUsed += n;
            want -= n;
            // Moved only by real sound, so the silence used as filler below does not put off the
            // movie's end.
            m_audioEndFrames = m_voice.GetWrittenFrames();
            continue;
        }
        if (!DecodeAudio()) {
            // Nothing to say for now: silence, so that the ring never
            // repeats what it held a second ago.
            m_voice.WriteSilence(want);
            break;
        }
    }
}

// m_current keeps its picture until a newer one is chosen, so this also works between pictures and
// after the end.
bool MoviePlayer::ConvertCurrent(const PixelView& view)
{
    return IsOpen() && m_shownTime >= 0 && m_converter.Convert(*m_current, view);
}

int MoviePlayer::Advance(const PixelView& view)
{
    if (!IsOpen() || m_failed)
        return kFailed;
    if (m_seekedToEnd)
        return kEnded;
    if (!m_started)
        Start();
    FeedAudio();
    // Read once, so that slow decoding does not move the target while pictures are being chosen.
    const std::int64_t now = GetTime();
    bool chosen = false;
    // With 0 on show, the clock at 900,000 and pictures 400,000 apart, this takes 400,000,
    // replaces it by 800,000 (one dropped) and leaves 1,200,000 waiting in m_next.
    for (int decodes = 0;;) {
        if (!m_hasNext) {
            if (m_videoEnded || decodes >= kMaxDecodesPerAdvance)
                break;
            ++decodes;
            const int r = DecodeVideo();
            if (r < 0) {
                Fail("the video does not decode");
                return kFailed;
            }
            if (r == 0)
                break;
        }
        // The first picture shows at once, wherever the sound starts.
        if (m_nextTime > now && (chosen || m_shownTime >= 0))
            break;
        if (chosen)
            ++m_dropped;
        // Only pointers change places; the old picture becomes the frame that the next decode
        // writes into.
        std::swap(m_current, m_next);
        m_currentTime = m_nextTime;
        m_hasNext = false;
        chosen = true;
    }
    // An empty view skips the conversion, but the picture still counts as shown, so the pacing
    // goes on as usual.
    if (chosen) {
        if (view)
            m_converter.Convert(*m_current, view);
        ++m_shown;
        m_shownTime = m_currentTime;
    }
    // Sound played on during the decoding above, and reading for video may have queued more of it.
    FeedAudio();
    // Answered before the end is looked at, so the last picture is reported before kEnded.
    if (chosen)
        return kNewFrame;
    if (m_videoEnded && !m_hasNext) {
        if (!m_voice.IsCreated())
            return kEnded;
        // The sound's last written frame heard, or (should the device have
        // stopped pulling) its time well past on the clock.
        const std::int64_t audioEnd = av_rescale(static_cast<std::int64_t>(m_audioEndFrames),
                                                 kMovieTimeUnitsPerSecond, MovieAudioVoice::kRate);
        // While sound still comes, FeedAudio keeps m_audioEndFrames ahead of what is played. With
        // 441,000 frames written, the end is at 441,000 played or at 105,000,000 on the clock,
        // half a second after the sound's 10 seconds.
        if (m_voice.GetPlayedFrames() >= m_audioEndFrames || now >= audioEnd + kMovieTimeUnitsPerSecond / 2)
            return kEnded;
    }
    return kNoNewFrame;
}

}  // namespace platform
