#include "platform/memory/AlignedBuffer.h"

#include <cstdlib>
#include <utility>

namespace platform {

AlignedBuffer::AlignedBuffer(AlignedBuffer&& other) noexcept
    : m_block(std::exchange(other.m_block, nullptr)), m_data(std::exchange(other.m_data, nullptr)),
      m_size(std::exchange(other.m_size, 0))
{
}

AlignedBuffer& AlignedBuffer::operator=(AlignedBuffer&& other) noexcept
{
    if (this != &other) {
        Free();
        m_block = std::exchange(other.m_block, nullptr);
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

AlignedBuffer::~AlignedBuffer() { Free(); }

bool AlignedBuffer::Allocate(std::size_t size) noexcept
{
    Free();
    if (size > (static_cast<std::size_t>(1) << 40))
        return false;
    // calloc hands out fresh pages of a large block as they are, already
    // zero, instead of touching every one of them: a surface that is never
    // drawn on costs no memory and no time.
    void* p = std::calloc(1, size + kSlack + kAlignment);
    if (p == nullptr)
        return false;
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    m_block = p;
    m_data = static_cast<std::uint8_t*>(p) + (kAlignment - at % kAlignment) % kAlignment;
    m_size = size;
    return true;
}

void AlignedBuffer::Free() noexcept
{
    std::free(m_block);
    m_block = nullptr;
    m_data = nullptr;
    m_size = 0;
}

}  // namespace platform
