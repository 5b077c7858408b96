#include "platform/codec/Mpg123Stream.h"

#include <cstddef>

#include <mpg123.h>

namespace platform {

namespace {

// mpg123_read may answer "ok" without output while it digests headers; a
// run longer than this means the decoder is stuck, not busy.
constexpr int kMaxIdleReads = 16;

} // namespace

Mpg123Stream::~Mpg123Stream()
{
    Close();
}

bool Mpg123Stream::Open(long rate, int channels)
{
    Close();
    if (rate <= 0 || (channels != 1 && channels != 2))
        return false;
    m_rate = rate;
    m_channels = channels;
    if (!Setup()) {
        Close();
        return false;
    }
    return true;
}

bool Mpg123Stream::Setup()
{
    static const int initialised = mpg123_init();
    if (initialised != MPG123_OK)
        return false;
    int err = MPG123_OK;
    m_handle = mpg123_new(nullptr, &err);
    if (m_handle == nullptr)
        return false;
    mpg123_param(m_handle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
    // No resampling: its set-up walks every frame an info frame claims, up
    // to four billion, inside one read. The decoder hands out each frame at
    // its own rate instead, and Read ends the stream at a frame whose rate
    // is not the pinned one.
    mpg123_param(m_handle, MPG123_REMOVE_FLAGS, MPG123_AUTO_RESAMPLE, 0.0);
    if (mpg123_format_none(m_handle) != MPG123_OK)
        return false;
    const long* rates = nullptr;
    std::size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    bool pinned = false;
    for (std::size_t i = 0; i < rateCount; ++i) {
        // Channels stay pinned: a stream that switches between mono and
        // stereo is remixed, which costs nothing up front.
        if (mpg123_format(m_handle, rates[i], m_channels == 1 ? MPG123_MONO : MPG123_STEREO,
                          MPG123_ENC_SIGNED_16) != MPG123_OK)
            return false;
        pinned = pinned || rates[i] == m_rate;
    }
    if (!pinned)
        return false;
    if (mpg123_open_feed(m_handle) != MPG123_OK)
        return false;
    m_needsInput = true;
    m_rateChanged = false;
    return true;
}

void Mpg123Stream::Close()
{
    if (m_handle != nullptr) {
        mpg123_close(m_handle);
        mpg123_delete(m_handle);
        m_handle = nullptr;
    }
    m_needsInput = true;
    m_rateChanged = false;
}

bool Mpg123Stream::Restart()
{
    if (m_handle == nullptr)
        return false;
    m_needsInput = true;
    m_rateChanged = false;
    return mpg123_open_feed(m_handle) == MPG123_OK;
}

bool Mpg123Stream::Feed(const unsigned char* data, std::size_t size)
{
    if (m_handle == nullptr)
        return false;
    if (size == 0)
        return true;
    // Nothing after a change of rate is decoded: keep nothing of it.
    if (m_rateChanged)
        return true;
    m_needsInput = false;
    return mpg123_feed(m_handle, data, size) == MPG123_OK;
}

std::size_t Mpg123Stream::Read(unsigned char* out, std::size_t room)
{
    std::size_t done = 0;
    if (m_handle == nullptr || m_rateChanged) {
        m_needsInput = true;
        return 0;
    }
    int idle = 0;
    while (done < room) {
        std::size_t got = 0;
        const int r = mpg123_read(m_handle, out + done, room - done, &got);
        done += got;
        if (r == MPG123_NEW_FORMAT) {
            // Announced before the first sample in the new format.
            long rate = 0;
            int channels = 0;
            int encoding = 0;
            if (mpg123_getformat(m_handle, &rate, &channels, &encoding) != MPG123_OK || rate != m_rate) {
                m_rateChanged = true;
                m_needsInput = true;
                break;
            }
        }
        if (r == MPG123_OK || r == MPG123_NEW_FORMAT) {
            if (got == 0 && ++idle >= kMaxIdleReads) {
                m_needsInput = true;
                break;
            }
            continue;
        }
        // Wants input, has ended, or met data it cannot decode: in each
        // case nothing more comes out until more is fed.
        m_needsInput = true;
        break;
    }
    return done;
}

} // namespace platform
