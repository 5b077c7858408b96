#include "platform/codec/Mpg123Stream.h"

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
    // The ring and the device buffer are sized before the first byte is
    // decoded: the output format must never change after that.
    if (mpg123_format_none(m_handle) != MPG123_OK ||
        mpg123_format(m_handle, m_rate, m_channels == 1 ? MPG123_MONO : MPG123_STEREO, MPG123_ENC_SIGNED_16) !=
            MPG123_OK)
        return false;
    if (mpg123_open_feed(m_handle) != MPG123_OK)
        return false;
    m_needsInput = true;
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
}

bool Mpg123Stream::Restart()
{
    if (m_handle == nullptr)
        return false;
    m_needsInput = true;
    return mpg123_open_feed(m_handle) == MPG123_OK;
}

bool Mpg123Stream::Feed(const unsigned char* data, std::size_t size)
{
    if (m_handle == nullptr)
        return false;
    if (size == 0)
        return true;
    m_needsInput = false;
    return mpg123_feed(m_handle, data, size) == MPG123_OK;
}

std::size_t Mpg123Stream::Read(unsigned char* out, std::size_t room)
{
    std::size_t done = 0;
    if (m_handle == nullptr) {
        m_needsInput = true;
        return 0;
    }
    int idle = 0;
    while (done < room) {
        std::size_t got = 0;
        const int r = mpg123_read(m_handle, out + done, room - done, &got);
        done += got;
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
