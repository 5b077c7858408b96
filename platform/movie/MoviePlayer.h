// Plays one MPEG program stream (MPEG-1 or MPEG-2 video, MPEG audio layer
// 1-3) from a byte source with FFmpeg: demuxes, decodes, keeps the sound's
// ring voice filled and, once a game frame, picks the picture to show.
//
// Pacing: the clock is the sound as heard (MovieAudioVoice), the engine
// clock for a movie without sound or without a sound device. Advance shows
// the newest decoded picture whose time has come; the pictures it passes
// over on the way are dropped without being converted.
//
// End: the movie is over when the video has no picture left and the sound
// written has been heard, when the clock reaches the duration, or when a
// read or decode fails. Everything runs on the calling thread.
#pragma once

#include "platform/display/PixelView.h"
#include "platform/movie/AvioSource.h"
#include "platform/movie/FrameConverter.h"
#include "platform/movie/MovieAudioVoice.h"
#include "platform/movie/MovieClock.h"

#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <string>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

namespace platform {

class MoviePlayer {
public:
    // Advance's answers.
    static constexpr int kNoNewFrame = 0;
    static constexpr int kNewFrame = 1;
    static constexpr int kEnded = 2;
    static constexpr int kFailed = 3;
    // A duration the container does not know.
    static constexpr std::int64_t kUnknownDuration = std::numeric_limits<std::int64_t>::max();
    // Packets held for one stream while the other is being looked for.
    static constexpr std::size_t kMaxQueuedPackets = 2048;
    // Emptied packets kept for the next reads, at most.
    static constexpr std::size_t kMaxSparePackets = 64;
    // Pictures decoded at most in one Advance, so that a clock far ahead
    // (after a stall) cannot hold the frame up; the rest follow next time.
    static constexpr int kMaxDecodesPerAdvance = 16;

    MoviePlayer();
    ~MoviePlayer();
    MoviePlayer(const MoviePlayer&) = delete;
    MoviePlayer& operator=(const MoviePlayer&) = delete;

    // Opens the stream and its decoders; the sound goes to a voice of the
    // device when there is one (a movie whose voice cannot be made plays
    // silent). False with the reason in why: not an MPEG program stream,
    // no MPEG video, a decoder that will not open.
    bool Open(std::unique_ptr<ByteSource> source, SoundDevice* device, std::string* why);
    void Close();
    bool IsOpen() const { return m_format != nullptr; }

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    bool HasAudio() const { return m_audioIndex >= 0; }
    bool HasVoice() const { return m_voice.IsCreated(); }
    // 100 ns units, kUnknownDuration when the container does not say. The
    // container's figure is an estimate (a program stream has no index), so
    // it is raised to what has been decoded so far (the end of the newest
    // picture and of the sound written) and, while pictures are still to
    // come, to one picture past the clock. A movie is never cut short by an
    // estimate that is too low; one that is too high is ended by its stream.
    std::int64_t GetDuration();
    // The clock, 100 ns units from the start of playback.
    std::int64_t GetTime();

    // Paces by this clock instead (tests); null goes back to the own one.
    void SetClock(MovieClock* clock) { m_externalClock = clock; }
    void SetVolume(LONG volume);

    // Starts the clock and the sound from the beginning.
    void Start();
    // 0 (or less) starts the movie again; any later position ends it (the
    // end is the only other position a movie is sought to).
    void Seek(std::int64_t time);

    // One game frame: decodes what the clock asks for and, when a newer
    // picture is due, converts it into view (which may be empty: then only
    // the choice is made). kNewFrame, kNoNewFrame, kEnded or kFailed.
    int Advance(const PixelView& view);
    // The picture chosen last converted again, into another view; false
    // when there is none yet.
    bool ConvertCurrent(const PixelView& view);

    // Pictures passed over, and pictures converted, since Start.
    int GetDroppedFrames() const { return m_dropped; }
    int GetShownFrames() const { return m_shown; }
    // The time of the picture last shown, or -1.
    std::int64_t GetShownTime() const { return m_shownTime; }
    const std::string& GetError() const { return m_error; }

private:

    bool OpenDecoder(int index, AVCodecContext** context, std::string* why);
    // Reads one packet into its stream's queue; false at the end or on an
    // error (m_demuxEnded is then set).
    bool ReadPacket();
    // A packet for the queues, a spare one when there is one; emptied and
    // kept back (or freed) once sent, so that no read allocates one.
    AVPacket* TakePacket();
    void GivePacket(AVPacket* packet);
    // 1 a picture in m_next, 0 no more pictures, -1 an error.
    int DecodeVideo();
    // Fills the voice up to its lead, decoding sound as needed.
    void FeedAudio();
    // Decoded, converted sound into m_pcm; false when there is none left.
    bool DecodeAudio();
    std::int64_t ToTime(std::int64_t pts, int streamIndex) const;
    void Fail(const std::string& why);
    void ResetPlayback();

    std::unique_ptr<AvioSource> m_io;
    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_video = nullptr;
    AVCodecContext* m_audio = nullptr;
    SwrContext* m_resampler = nullptr;
    AVPacket* m_packet = nullptr;
    AVFrame* m_current = nullptr;
    AVFrame* m_next = nullptr;
    AVFrame* m_audioFrame = nullptr;
    int m_videoIndex = -1;
    int m_audioIndex = -1;
    int m_width = 0;
    int m_height = 0;
    std::int64_t m_duration = kUnknownDuration;
    std::int64_t m_frameDuration = 0;

    std::deque<AVPacket*> m_videoPackets;
    std::deque<AVPacket*> m_audioPackets;
    std::vector<AVPacket*> m_sparePackets;
    bool m_demuxEnded = false;
    bool m_videoFlushed = false;
    bool m_videoEnded = false;
    bool m_audioFlushed = false;
    bool m_audioEnded = false;
    bool m_failed = false;
    bool m_seekedToEnd = false;
    bool m_started = false;

    // The next picture waits in m_next with its time; m_current is the one
    // chosen last (converted once, when it was chosen).
    bool m_hasNext = false;
    std::int64_t m_nextTime = 0;
    std::int64_t m_lastVideoTime = -1;
    std::int64_t m_shownTime = -1;
    std::int64_t m_currentTime = -1;
    int m_dropped = 0;
    int m_shown = 0;

    // Sound: converted frames not yet in the voice, and where the sound
    // starts on the movie's time line.
    std::vector<std::int16_t> m_pcm;
    std::size_t m_pcmUsed = 0;
    bool m_audioAligned = false;
    std::uint64_t m_silenceDue = 0;
    std::uint64_t m_audioEndFrames = 0;
    int m_audioErrors = 0;
    // The layout the resampler was set up for; frames of another are dropped.
    int m_resampleRate = 0;
    int m_resampleFormat = -1;
    int m_resampleChannels = 0;

    MovieAudioVoice m_voice;
    SoundDevice* m_device = nullptr;
    WallMovieClock m_wall;
    MovieClock* m_externalClock = nullptr;
    FrameConverter m_converter;
    LONG m_volume = 0;
    std::string m_error;
};

}  // namespace platform
