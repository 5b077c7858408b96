#include "engine/archive/CArcCache.h"

#include "engine/util/EngineClock.h"

#include <algorithm>
#include <cstring>

const CArcCache::Entry* CArcCache::Find(std::string_view name) const
{
    for (const Entry& e : m_entries)
        if (e.name == name)
            return &e;
    return nullptr;
}

void CArcCache::Add(std::string_view name, const std::uint8_t* bytes, std::uint32_t size)
{
    if (m_limit == 0 || Contains(name))
        return;
    m_total += size;
    Sort();
    Trim();
    // A file larger than the whole limit has pushed everything else out;
    // held, it would leave the cache above its limit, so it is not kept.
    if (size > m_limit) {
        m_total -= size;
        return;
    }
    Entry e;
    e.name = std::string(name);
    e.size = size;
    e.bytes.assign(bytes, bytes + size);
    e.stamp = timeGetTime();
    m_entries.push_back(std::move(e));
}

void CArcCache::CopyOut(const Entry* entry, std::uint8_t* out, std::uint32_t size)
{
    if (m_limit == 0 || !entry)
        return;
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return &e == entry; });
    if (it == m_entries.end())
        return;
    const std::size_t n = std::min<std::size_t>(size, it->bytes.size());
    if (n > 0)
        std::memcpy(out, it->bytes.data(), n);
    ++it->hits;
    Sort();
    Trim();
}

void CArcCache::Sort()
{
    // Most hits first; among equal hits the newer stamp first (compared by
    // unsigned difference, so the order survives the clock's wrap).
    std::stable_sort(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
        if (a.hits != b.hits)
            return a.hits > b.hits;
        return static_cast<std::int32_t>(a.stamp - b.stamp) > 0;
    });
}

void CArcCache::Trim()
{
    // The total may already count a file that is about to be appended
    // (Add), so entries go while the total exceeds the limit.
    while (m_total > m_limit && !m_entries.empty()) {
        m_total -= m_entries.back().size;
        m_entries.pop_back();
    }
}

void CArcCache::Clear()
{
    m_entries.clear();
    m_total = 0;
}
