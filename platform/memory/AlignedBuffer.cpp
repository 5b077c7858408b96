#include "platform/memory/AlignedBuffer.h"

#include <cstring>
#include <new>
#include <utility>

namespace platform {

AlignedBuffer::AlignedBuffer(AlignedBuffer&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0))
{
}

AlignedBuffer& AlignedBuffer::operator=(AlignedBuffer&& other) noexcept
{
    if (this != &other) {
        Free();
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
    void* p = ::operator new(size + kSlack, std::align_val_t(kAlignment), std::nothrow);
    if (p == nullptr)
        return false;
    std::memset(p, 0, size + kSlack);
    m_data = static_cast<std::uint8_t*>(p);
    m_size = size;
    return true;
}

void AlignedBuffer::Free() noexcept
{
    if (m_data != nullptr)
        ::operator delete(m_data, std::align_val_t(kAlignment));
    m_data = nullptr;
    m_size = 0;
}

}  // namespace platform
