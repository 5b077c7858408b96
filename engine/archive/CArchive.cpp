/*
 * Opens an archive by decoding its index into a map keyed by folded name, then serves size queries
 * and whole-file reads from that map. SetKey has to come before Open, since the index is decoded
 * there and only the decoded form is kept. GetFileSize and Read both go through Lookup and
 * IsPlausible, so they accept the same entries. Read opens the file afresh from the path saved by
 * the last successful Open, and for packed archives consults the cache before unpacking.
 */
#include "engine/archive/CArchive.h"

#include "engine/archive/Lzss.h"
#include "engine/util/CLogFile.h"
#include "platform/file/File.h"
#include "platform/msgbox/MessageBox.h"
#include "platform/text/ShiftJis.h"

#include <cstring>
#include <vector>

namespace {

// Little-endian: bytes 2C 01 00 00 give 300. Each byte is widened to unsigned first, as shifting a
// promoted int by 24 could reach the sign bit.
std::uint32_t LoadU32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// A packed entry cannot unpack to more than its stored bytes allow, and no
// entry may claim more than the size cap.
bool IsPlausible(const CArchive::Entry& e, bool packed)
{
    if (e.size > CArchive::kMaxFileSize)
        return false;
    // Ten stored bytes allow at most 10 * 9 + 18 = 108, so a claimed size of 109 is refused.
    return !packed || e.size <= lzss::MaxUnpackedSize(e.stored);
}

} // namespace

CArchive::~CArchive()
{
    m_cache.Clear();
    m_directory.clear();
}

void CArchive::SetKey(std::string_view key)
{
    // Without a NUL, find gives npos and the minimum picks kMaxKey, so a 300-byte key keeps its
    // first 255 bytes.
    key = key.substr(0, std::min(key.find('\0'), kMaxKey));
    m_key.assign(key);
}

std::string CArchive::FoldName(std::string_view name)
{
    return sjis::ToLowerAscii(name.substr(0, name.find('\0')));
}

void CArchive::ShowMissingBox(std::string_view path) const
{
    std::string text(path);
    text += "ファイルが見当たりません\n";
    platform::MessageBox({}, text);
}

int CArchive::Open(std::string_view path)
{
    path = path.substr(0, path.find('\0'));
    // A path cut to fit could name another archive that exists; one that
    // does not fit is treated as one that cannot be opened.
    platform::ReadOnlyFile file;
    if (path.size() > kMaxPath || !file.Open(path)) {
        ShowMissingBox(path);
        return 0;
    }
    // From here on a failure leaves the directory empty, while a file that could not be opened
    // leaves the previous index in place.
    m_directory.clear();
    m_count = 0;
    m_bPacked = 0;

    std::uint8_t header[kHeaderSize];
    if (!file.ReadAt(0, header, sizeof header)) {
        EngineLog().Printf("CArchive::Open %.*s ヘッダが読めません", static_cast<int>(path.size()), path.data());
        return 0;
    }
    const std::uint32_t count = LoadU32(header);
    const std::uint32_t packed = LoadU32(header + 4);
    const std::uint64_t indexSize = std::uint64_t{count} * kEntrySize;
    // Checked before allocating, and in 64 bits so that no count can wrap: 3 entries need 8 + 132
    // = 140 bytes.
    if (kHeaderSize + indexSize > file.Size()) {
        EngineLog().Printf("CArchive::Open %.*s 索引がファイルに収まりません (count %u)",
                           static_cast<int>(path.size()), path.data(), count);
        return 0;
    }
    std::vector<std::uint8_t> index(static_cast<std::size_t>(indexSize));
    if (!index.empty() && !file.ReadAt(kHeaderSize, index.data(), index.size())) {
        EngineLog().Printf("CArchive::Open %.*s 索引が読めません", static_cast<int>(path.size()), path.data());
        return 0;
    }

    // The key runs on across entries: byte i of the whole index takes key
    // byte i mod key length.
    if (!m_key.empty()) {
        const std::size_t keyLen = m_key.size();
        // The sum wraps at 256: 0xF0 plus key byte 0x20 gives 0x10. With a 5-byte key, entry 1
        // starts at i = 44 and so takes key byte 4.
        for (std::size_t i = 0; i < index.size(); ++i)
            index[i] = static_cast<std::uint8_t>(index[i] + static_cast<std::uint8_t>(m_key[i % keyLen]));
    }

    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* rec = index.data() + std::size_t{i} * kEntrySize;
        const char* name = reinterpret_cast<const char*>(rec);
        Entry e;
        // A name may fill all 32 bytes with no terminator, hence the bounded length.
        e.name.assign(name, strnlen(name, kNameSize));
        e.size = LoadU32(rec + 32);
        e.stored = LoadU32(rec + 36);
        e.offset = LoadU32(rec + 40);
        e.index = i;
        // Of names that fold alike the last one wins, so m_count can exceed the directory's size.
        m_directory[FoldName(e.name)] = std::move(e);
    }
    m_count = count;
    m_bPacked = packed != 0;
    m_path.assign(path);
    return 1;
}

const CArchive::Entry* CArchive::Lookup(std::string_view name) const
{
    name = name.substr(0, name.find('\0'));
    // No index name is longer than its field, so a longer request cannot
    // be there.
    if (name.size() > kNameSize)
        return nullptr;
    const auto it = m_directory.find(FoldName(name));
    // An entry with no stored bytes is reported as absent.
    if (it == m_directory.end() || it->second.stored == 0)
        return nullptr;
    return &it->second;
}

int CArchive::GetFileSize(std::string_view name, std::uint32_t& size) const
{
    size = 0;
    const Entry* e = Lookup(name);
    if (!e)
        return 0;
    if (!IsPlausible(*e, m_bPacked)) {
        EngineLog().Printf("CArchive::GetFileSize %s サイズが不正です (size %u, stored %u)", e->name.c_str(),
                           e->size, e->stored);
        return 0;
    }
    size = e->size;
    return 1;
}

int CArchive::Read(std::string_view name, void* buffer, std::size_t capacity)
{
    const Entry* e = Lookup(name);
    if (!e)
        return 0;
    if (!IsPlausible(*e, m_bPacked)) {
        EngineLog().Printf("CArchive::Read %s サイズが不正です (size %u, stored %u)", e->name.c_str(), e->size,
                           e->stored);
        return 0;
    }
    if (capacity < e->size) {
        EngineLog().Printf("CArchive::Read %s バッファが小さすぎます (%zu < %u)", e->name.c_str(), capacity, e->size);
        return 0;
    }

    platform::ReadOnlyFile file;
    if (!file.Open(m_path)) {
        ShowMissingBox(m_path);
        return 0;
    }
    // The 64-bit sum keeps offset 0xFFFFFFF0 plus stored 0x20 from wrapping to 0x10 and passing.
    if (std::uint64_t{e->offset} + e->stored > file.Size()) {
        EngineLog().Printf("CArchive::Read %s データがファイルの外にあります (offset %u, stored %u)",
                           e->name.c_str(), e->offset, e->stored);
        return 0;
    }

    auto* out = static_cast<std::uint8_t*>(buffer);
    if (!m_bPacked) {
        // A damaged entry may claim more stored bytes than its size; the
        // buffer holds size bytes, so only those are read.
        const std::uint32_t n = std::min(e->size, e->stored);
        if (!file.ReadAt(e->offset, out, n)) {
            EngineLog().Printf("CArchive::Read %s 読み込みに失敗しました", e->name.c_str());
            return 0;
        }
        // With size 16 and stored 10, ten bytes are read and the last six zeroed, so no stale
        // buffer content remains.
        if (e->size > n)
            std::memset(out + n, 0, e->size - n);
        return 1;
    }

    std::vector<std::uint8_t> packed(e->stored);
    if (!file.ReadAt(e->offset, packed.data(), packed.size())) {
        EngineLog().Printf("CArchive::Read %s 読み込みに失敗しました", e->name.c_str());
        return 0;
    }
    const std::string key = FoldName(name);
    // The packed bytes are already read here, so a hit saves only the unpacking.
    if (m_cache.GetLimit() != 0) {
        if (const CArcCache::Entry* hit = m_cache.Find(key); hit && hit->size == e->size) {
            m_cache.CopyOut(hit, out, e->size);
            return 1;
        }
    }
    if (!lzss::Unpack(packed.data(), packed.size(), out, e->size)) {
        EngineLog().Printf("CArchive::Read %s 圧縮データが途中で終わっています", e->name.c_str());
        return 0;
    }
    // Reached only after a complete unpack, so partial output never enters the cache.
    m_cache.Add(key, out, e->size);
    return 1;
}
