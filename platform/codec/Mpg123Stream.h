// An MPEG audio decoder fed with bytes as they come (libmpg123's feeder
// mode), whose output is pinned to one 16-bit PCM format before the first
// byte: a stream that changes rate or channels midway is resampled or
// remixed by the decoder instead of changing the format handed out. Gapless
// trimming follows the encoder's info frame when there is one.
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

private:
    bool Setup();

    mpg123_handle_struct* m_handle = nullptr;
    long m_rate = 0;
    int m_channels = 0;
    bool m_needsInput = true;
};

} // namespace platform
