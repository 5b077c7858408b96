/*
 * Loads the first column of a table into a fixed array and answers the index of a name. Load reads
 * the file, descrambles it if its extension asks for that, and passes the bytes to LoadFromBuffer,
 * which skips the header and stores one name a line. Find then searches that array from the start.
 */
#include "game/runtime/data/CEventCgList.h"

#include "game/runtime/data/Buffer.h"
#include "game/runtime/data/CTextParser.h"
#include "game/runtime/data/LibFile.h"
#include "game/runtime/files/CFileAccess.h"
#include "platform/text/ShiftJis.h"

const char* CEventCgList::FileName() { return "イベントＣＧリスト.csv"; }

void CEventCgList::Clear()
{
    m_bLoaded = 0;
    m_count = 0;
    for (auto& name : m_names)
        name.clear();
}

int CEventCgList::Load(CFileAccess& files)
{
    // Cleared before the read, so a failed one cannot leave the previous list behind.
    Clear();
    BufferHolder buffer;
    std::uint32_t size = 0;
    if (!files.ReadFile(FileName(), kArchiveData, buffer, size))
        return 0;
    DescrambleIfLib(FileName(), buffer.get(), size);
    return LoadFromBuffer(reinterpret_cast<const char*>(buffer.get()), size);
}

int CEventCgList::LoadFromBuffer(const char* buffer, std::size_t size)
{
    Clear();
    std::size_t pos = 0;
    for (int i = 0; i < kHeaderLines && pos < size; ++i)
        pos += CTextParser::SkipLine(buffer + pos, size - pos);

    // An empty first column repeats the previous name: the line still
    // takes its number, since the numbers are bits in the settings file.
    std::string line;
    // Declared outside the loop because GetField leaves it untouched for an empty field, which is
    // what carries the name over: lines "A,1" and ",2" make entries 0 and 1 both "A".
    std::string name;
    while (pos < size && static_cast<std::size_t>(m_count) < kMaxEntries) {
        pos += CTextParser::GetLine(buffer + pos, size - pos, line);
        CTextParser::GetField(line, name, ",", 0);
        // At most 31 bytes are kept; a two-byte character that would straddle the limit is dropped
        // whole, leaving 30.
        m_names[static_cast<std::size_t>(m_count++)] = std::string(sjis::CutAtBoundary(name, kNameSize - 1));
    }
    m_bLoaded = 1;
    return 1;
}

int CEventCgList::Find(std::string_view name) const
{
    if (!m_bLoaded || name.empty())
        return -1;
    // Repeated names answer with their lowest index.
    for (int i = 0; i < m_count; ++i)
        if (sjis::EqualsNoCase(m_names[static_cast<std::size_t>(i)], name))
            return i;
    return -1;
}
