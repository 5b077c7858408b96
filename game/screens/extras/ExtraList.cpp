/*
 * Loads a comma-separated list into one flat array of entries, a fixed stride of slots per page,
 * and looks entries up by page and row. Load reads the file and hands the bytes to Parse, which
 * clears the array first, so a failed or short read leaves no entries from an earlier list.
 */
#include "game/screens/extras/ExtraList.h"

#include "engine/util/CLogFile.h"
#include "game/runtime/data/Buffer.h"
#include "game/runtime/data/CTextParser.h"
#include "game/runtime/files/ArchiveConfig.h"
#include "game/runtime/files/CFileAccess.h"

#include <algorithm>
#include <string>

namespace {

// Shift-JIS bytes, independent of how literals are compiled: "【" and
// "ＣＳＶ参照" (field 2 of an entry unlocked by seen CGs; "フラグ" and
// anything else unlock by flags).
constexpr std::string_view kPageMark = "\x81\x79";
constexpr std::string_view kSeenCgsMode = "\x82\x62\x82\x72\x82\x75\x8E\x51\x8F\xC6";

constexpr int kNameField = 1;
constexpr int kModeField = 2;
constexpr int kFirstNameField = 3;

std::string Field(const std::string& line, int n)
{
    std::string out;
    CTextParser::GetField(line, out, ",", n);
    return out;
}

} // namespace

const char* ExtraList::CgFileName() { return "CGリスト.csv"; }
const char* ExtraList::SceneFileName() { return "回想リスト.csv"; }

// The stride is raised to at least kRows so that a page's twenty rows cannot run into the next
// page. m_format is declared before m_entries, so the array is sized from the corrected values.
ExtraList::ExtraList(Format format)
    : m_format{std::max(format.pageStride, kRows), std::max(format.pages, 1), format.readsUnlockMode},
      m_entries(static_cast<std::size_t>(m_format.pageStride) * static_cast<std::size_t>(m_format.pages))
{
}

void ExtraList::Clear() { std::fill(m_entries.begin(), m_entries.end(), ExtraListEntry{}); }

const ExtraListEntry& ExtraList::Entry(int page, int row) const
{
    static const ExtraListEntry empty;
    // Rows are checked against kRows, not the stride: with a stride of 25, slots 20 to 24 of a
    // page are never handed out.
    if (page < 0 || page >= m_format.pages || row < 0 || row >= kRows)
        return empty;
    // With a stride of 25, row 3 of page 1 is entry 28.
    return m_entries[static_cast<std::size_t>(page * m_format.pageStride + row)];
}

int ExtraList::Load(CFileAccess& files, std::string_view name)
{
    Clear();
    BufferHolder holder;
    std::uint32_t size = 0;
    if (!files.ReadFile(name, kArchiveData, holder, size)) {
        EngineLog().Printf("ExtraList::Load %.*s cannot be read: every entry stays locked",
                           static_cast<int>(name.size()), name.data());
        return 0;
    }
    Parse(reinterpret_cast<const char*>(holder.get()), size);
    return 1;
}

void ExtraList::Parse(const char* text, std::size_t size)
{
    Clear();
    if (!text)
        return;
    std::size_t pos = 0;
    std::string line;
    for (int i = 0; i < kHeaderLines && pos < size; ++i)
        pos += CTextParser::GetLine(text + pos, size - pos, line);

    const int end = m_format.pageStride * m_format.pages;
    int base = 0;
    int row = 0;
    while (pos < size) {
        pos += CTextParser::GetLine(text + pos, size - pos, line);
        if (std::string_view(line).starts_with(kPageMark)) {
            base += m_format.pageStride;
            row = 0;
            // The first page needs no mark. With five pages of 20, four marks move the base to 80
            // and a fifth makes it 100, which is past the array, so reading ends before anything
            // is stored there.
            if (base >= end)
                break;
            continue;
        }
        if (row >= kRows)
            continue; // rows past the page's twenty are passed over
        // The row advances for every line stored, even a blank one, so a line's position decides
        // its slot.
        ExtraListEntry& e = m_entries[static_cast<std::size_t>(base + row++)];
        e.name = Field(line, kNameField);
        e.unlockMode = m_format.readsUnlockMode && Field(line, kModeField) == kSeenCgsMode ? ExtraListEntry::kBySeenCgs
                                                                                          : ExtraListEntry::kByFlags;
        for (int n = 0; n < ExtraListEntry::kNames; ++n) {
            std::string name = Field(line, kFirstNameField + n);
            // The first empty field ends the names, and fields after it are ignored. Clear has
            // emptied the remaining names, which is how readers find the end.
            if (name.empty())
                break;
            e.names[static_cast<std::size_t>(n)] = std::move(name);
        }
    }
}
