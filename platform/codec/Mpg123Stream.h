// An MPEG audio decoder fed with bytes as they come (libmpg123's feeder
// mode), whose output is pinned to one 16-bit PCM format before the first
// byte: a stream that changes channels midway is remixed by the decoder,
// and one that changes rate ends at the first frame of the new rate (the
// format handed out never changes). Gapless trimming follows the
// encoder's info frame when there is one.
#pragma once

#include <cstddef>

struct mpg123_handle_struct;

namespace platform {

class Mpg123Stream {
public:
    Mpg123Stream() = default;
    ~Mpg123Stream();
    Mpg123Stream(const Mpg123Stream&) = delete;
    Mpg123Stream& operator=(const Mpg123Stream&) = delete;

    bool Open(long rate, int channels);
    void Close();
    bool IsOpen() const { return m_handle != nullptr; }
    // Drops everything fed and decoded so far.
    bool Restart();

    bool Feed(const unsigned char* data, std::size_t size);
    // Decoded bytes, at most room; stops early when the decoder needs input.
    std::size_t Read(unsigned char* out, std::size_t room);
    bool NeedsInput() const { return m_needsInput; }
    // A frame at another rate than the pinned one came: nothing more is
    // decoded until Restart.
    bool HasRateChanged() const { return m_rateChanged; }

private:
    bool Setup();

    mpg123_handle_struct* m_handle = nullptr;
    long m_rate = 0;
    int m_channels = 0;
    bool m_needsInput = true;
    bool m_rateChanged = false;
};

} // namespace platform
