// An owned, zero-filled block of bytes whose start is 64-byte aligned, with
// 64 bytes of slack behind it so that wide loads near the end stay inside.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

class AlignedBuffer {
public:
    static constexpr std::size_t kAlignment = 64;
    static constexpr std::size_t kSlack = 64;

    AlignedBuffer() = default;
    AlignedBuffer(const AlignedBuffer&) = delete;
    AlignedBuffer& operator=(const AlignedBuffer&) = delete;
    AlignedBuffer(AlignedBuffer&& other) noexcept;
    AlignedBuffer& operator=(AlignedBuffer&& other) noexcept;
    ~AlignedBuffer();

    // Replaces the block by size zero bytes; false (and empty) without memory.
    bool Allocate(std::size_t size) noexcept;
    void Free() noexcept;

    std::uint8_t* data() const noexcept { return m_data; }
    std::size_t size() const noexcept { return m_size; }
    bool empty() const noexcept { return m_data == nullptr; }

private:
    void* m_block = nullptr;  // as allocated, m_data inside it
    std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
};

}  // namespace platform
