// Little-endian field codecs for the game's own files (saves and the
// settings file): fields are appended one by one, and read back with a
// bound on every read, so a short file can never be read past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

class ByteWriter {
public:
    explicit ByteWriter(std::vector<std::uint8_t>& out) : m_out(out) {}

    void I32(std::int32_t v)
    {
        const auto u = static_cast<std::uint32_t>(v);
        const std::uint8_t b[4] = {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8),
                                   static_cast<std::uint8_t>(u >> 16), static_cast<std::uint8_t>(u >> 24)};
        m_out.insert(m_out.end(), b, b + 4);
    }
    void Bytes(const void* data, std::size_t size)
    {
        const auto* p = static_cast<const std::uint8_t*>(data);
        m_out.insert(m_out.end(), p, p + size);
    }
    // A fixed-width byte field: exactly size bytes, zero after the first NUL
    // so no stale bytes behind a name reach the file.
    void Text(const char* text, std::size_t size)
    {
        std::size_t n = 0;
        while (n < size && text[n])
            ++n;
        Bytes(text, n);
        m_out.insert(m_out.end(), size - n, 0);
    }
    // Room for a record written in place (n bytes, zero); its address.
    std::uint8_t* Reserve(std::size_t size)
    {
        const std::size_t at = m_out.size();
        m_out.resize(at + size, 0);
        return m_out.data() + at;
    }
    std::size_t Size() const { return m_out.size(); }

private:
    std::vector<std::uint8_t>& m_out;
};

class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    // False once any read ran past the end; every later read gives zero.
    bool Ok() const { return m_ok; }
    std::size_t Position() const { return m_pos; }
    std::size_t Remaining() const { return m_ok ? m_size - m_pos : 0; }

    std::int32_t I32()
    {
        const std::uint8_t* p = Take(4);
        if (!p)
            return 0;
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                         static_cast<std::uint32_t>(p[2]) << 16 |
                                         static_cast<std::uint32_t>(p[3]) << 24);
    }
    void Bytes(void* out, std::size_t size)
    {
        const std::uint8_t* p = Take(size);
        if (p)
            std::memcpy(out, p, size);
        else
            std::memset(out, 0, size);
    }
    // The next size bytes in place, or null (and the reader failed).
    const std::uint8_t* Take(std::size_t size)
    {
        if (!m_ok || size > m_size - m_pos) {
            m_ok = false;
            return nullptr;
        }
        const std::uint8_t* p = m_data + m_pos;
        m_pos += size;
        return p;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
    bool m_ok = true;
};

// True when the field holds a NUL within its size.
inline bool IsTerminated(const char* text, std::size_t size) { return std::memchr(text, 0, size) != nullptr; }
