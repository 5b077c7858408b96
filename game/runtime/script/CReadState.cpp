/*
 * Tracks read pages and passed choices by counting tags in script text. Build scans the scripts
 * and sizes the flag lists, Load then fills them from disk, and SetPosition selects an entry and
 * derives the page and choice counters that the flag queries use as indexes. The script reader
 * kept by Build serves the later recounts, which share one text buffer and one token buffer. Save
 * writes the entries back in table order.
 */
#include "game/runtime/script/CReadState.h"

#include "engine/archive/CArchive.h"
#include "engine/util/CLogFile.h"
#include "game/runtime/files/CFileAccess.h"
#include "game/runtime/log/CErrorLog.h"
#include "game/runtime/script/ArchiveFileReader.h"
#include "platform/file/File.h"
#include "platform/file/FilePath.h"
#include "platform/text/ShiftJis.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>


namespace {

// A stored file larger than this is not a read-state file.
constexpr long kMaxFileSize = 64L << 20;

constexpr char kFolder[] = "sys\\";

// The file's path on disk, or nothing (logged by the file access) when the
// name cannot be joined to the installation folder.
bool StateFilePath(const CFileAccess& files, std::string_view name, std::string& host)
{
    std::string path;
    if (!files.MakeInstallFilePath(std::string(kFolder) + std::string(name), path))
        return false;
    const auto found = platform::FindHostPath(path);
    if (!found) {
        EngineLog().Printf("CReadState %s has no form on this disk", path.c_str());
        return false;
    }
    host = *found;
    return true;
}

// Accepts the extension in either case, so "A.TXT" is tracked while "VER.TXT" and a name without a
// dot are not. Changing this rule shifts entry positions and so breaks the match with existing
// files.
bool IsTrackedName(std::string_view name)
{
    const std::size_t dot = sjis::FindLastChar(name, '.');
    if (dot == std::string_view::npos || !sjis::EqualsNoCase(name.substr(dot + 1), "txt"))
        return false;
    return !sjis::EqualsNoCase(name, "ver.txt");
}

// Lowest byte first, whatever the machine's own order: 258 becomes 2, 1, 0, 0. Input::U32 reads
// the same order.
void PutU32(std::vector<unsigned char>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// Reads stored bytes without ever trusting a count: every step checks what
// is left.
class Input {
public:
    Input(const unsigned char* data, std::size_t size) : m_data(data), m_size(size) {}

    bool U32(uint32_t& v)
    {
        // m_pos never passes m_size, so the subtraction cannot wrap.
        if (m_size - m_pos < 4)
            return false;
        const unsigned char* p = m_data + m_pos;
        v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        m_pos += 4;
        return true;
    }

    // Copies the first min(stored, flags.size()) of stored flag bytes and
    // passes over the rest; false when the data end first.
    bool Flags(uint32_t stored, std::vector<uint8_t>& flags)
    {
        // With 5 stored flags and room for 3, three are copied and the position still moves by 5,
        // which keeps the next count aligned. If the data end early, the flags that are there are
        // copied before the false answer.
        const std::size_t left = m_size - m_pos;
        const std::size_t take = std::min<std::size_t>({stored, flags.size(), left});
        for (std::size_t i = 0; i < take; ++i)
            flags[i] = m_data[m_pos + i] ? 1 : 0;
        if (stored > left) {
            m_pos = m_size;
            return false;
        }
        m_pos += stored;
        return true;
    }

private:
    const unsigned char* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

} // namespace

// Also false before Build has supplied a reader, since an empty function is tested before the
// call.
bool CReadState::ReadScript(std::string_view name, std::string& text) const
{
    text.clear();
    return m_readScript && m_readScript(std::string(name), text);
}

void CReadState::Count(std::string_view text, int32_t pos, int32_t* pages, int32_t* choices)
{
    // A <KW> is counted before the stop test and a <SltAdd after it, so a
    // <KW> that ends at or beyond pos counts and such a <SltAdd does not.
    int32_t pageCount = 0, choiceCount = 0;
    bool pagesDone = false, choicesDone = false;
    const int32_t size = static_cast<int32_t>(text.size());
    for (int32_t p = 0; p < size && !(pagesDone && choicesDone);) {
        p = m_tokens.NextToken(text, p, m_token, 0);
        // A negative pos is never reached, so the whole text is counted.
        const bool reached = pos >= 0 && p >= pos;
        if (!pagesDone) {
            if (CScriptText::IsEqual(m_token, "<KW>"))
                ++pageCount;
            // Both done flags turn true at the same token, the first one ending at or beyond pos,
            // and that ends the loop.
            pagesDone = reached;
        }
        if (!choicesDone) {
            // Only the first seven characters are compared, so the tag matches whatever arguments
            // follow it.
            if (reached)
                choicesDone = true;
            else if (sjis::EqualsNoCase(std::string_view(m_token).substr(0, 7), "<SltAdd"))
                ++choiceCount;
        }
    }
    if (pages)
        *pages = pageCount;
    if (choices)
        *choices = choiceCount;
}

// Starts over completely: old entries, flags and the current position are dropped, so saved flags
// must be loaded again afterwards.
int CReadState::Build(const std::vector<std::string>& directory, ScriptReader reader)
{
    m_entries.clear();
    m_built = false;
    m_current = -1;
    m_page = m_choice = 0;
    m_readScript = std::move(reader);

    for (const std::string& name : directory) {
        if (!IsTrackedName(name) || !ReadScript(name, m_text))
            continue;
        int32_t pages = 0, choices = 0;
        Count(m_text, kWholeScript, &pages, &choices);
        // A script with neither pages nor choices gets no entry and takes up no position in the
        // file.
        if (pages < 1 && choices < 1)
            continue;
        ReadStateEntry entry;
        entry.pageFlags.assign(pages, 0);
        entry.choiceFlags.assign(choices, 0);
        entry.name = sjis::ToLowerAscii(sjis::CutAtBoundary(name, kMaxName));
        m_entries.push_back(std::move(entry));
    }
    m_text.clear();
    m_built = !m_entries.empty();
    return m_built ? 1 : 0;
}

// The directory's iteration order becomes the entry order, and with it the order of the saved
// file.
int CReadState::Build(CArchive& archive)
{
    std::vector<std::string> names;
    names.reserve(archive.GetDirectory().size());
    for (const auto& [name, entry] : archive.GetDirectory())
        names.push_back(name);
    return Build(names, ArchiveFileReader(archive));
}

// The first word is read and ignored. The second must equal the number of entries, because entries
// carry no names in the file and a different count would give flags to the wrong scripts.
int CReadState::LoadBytes(const unsigned char* data, std::size_t size)
{
    Input in(data, size);
    uint32_t reserved = 0, count = 0;
    if (!in.U32(reserved) || !in.U32(count)) {
        EngineLog().Printf("CReadState::Load the file is too short (%zu bytes); nothing is read", size);
        return 0;
    }
    if (count != static_cast<uint32_t>(m_entries.size())) {
        if (m_errorLog)
            m_errorLog->Report(CErrorLog::kReadStateMismatch);
        else
            EngineLog().Printf("CReadState::Load %s", CErrorLog::kReadStateMismatch);
        return 0;
    }
    for (ReadStateEntry& entry : m_entries) {
        uint32_t n = 0;
        // One count variable serves both lists in turn. When the data run out, entries already
        // filled keep their flags and the result is still 1.
        if (!in.U32(n) || !in.Flags(n, entry.pageFlags) || !in.U32(n) || !in.Flags(n, entry.choiceFlags)) {
            EngineLog().Printf("CReadState::Load the file ends early; the rest stays unread");
            break;
        }
    }
    return 1;
}

// A file that is missing, unreadable or too large answers 1 and leaves the table unchanged; a 0
// can come only from LoadBytes.
int CReadState::Load(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return 1;
    std::vector<unsigned char> bytes;
    unsigned char chunk[4096];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + got);
        // Stops soon after the limit is passed, so an oversized file costs at most one chunk
        // beyond 64 MiB.
        if (bytes.size() > static_cast<std::size_t>(kMaxFileSize))
            break;
    }
    const bool failed = std::ferror(f);
    std::fclose(f);
    if (failed || bytes.size() > static_cast<std::size_t>(kMaxFileSize)) {
        EngineLog().Printf("CReadState::Load %s cannot be read", path.c_str());
        return 1;
    }
    return LoadBytes(bytes.data(), bytes.size());
}

int CReadState::Load(const CFileAccess& files, std::string_view name)
{
    std::string host;
    return StateFilePath(files, name, host) ? Load(host) : 1;
}

int CReadState::Save(const CFileAccess& files, std::string_view name) const
{
    if (!m_built)
        return Save(std::string(name));   // logs and leaves the file alone
    // The folder is made before the path is looked up on the disk.
    files.CreateInstallFolder(kFolder);
    std::string host;
    return StateFilePath(files, name, host) ? Save(host) : 1;
}

// Two header words, then for each entry a page count, one byte per page, a choice count and one
// byte per choice. A single entry with 2 pages and 1 choice takes 8 + 4 + 2 + 4 + 1 = 19 bytes.
std::vector<unsigned char> CReadState::SaveBytes() const
{
    std::vector<unsigned char> out;
    PutU32(out, 0);
    PutU32(out, static_cast<uint32_t>(m_entries.size()));
    for (const ReadStateEntry& entry : m_entries) {
        PutU32(out, static_cast<uint32_t>(entry.pageFlags.size()));
        out.insert(out.end(), entry.pageFlags.begin(), entry.pageFlags.end());
        PutU32(out, static_cast<uint32_t>(entry.choiceFlags.size()));
        out.insert(out.end(), entry.choiceFlags.begin(), entry.choiceFlags.end());
    }
    return out;
}

int CReadState::Save(const std::string& path) const
{
    // A table built from nothing (no script archive) would wipe the file.
    if (!m_built) {
        EngineLog().Printf("CReadState::Save no scripts are tracked; %s is left as it is", path.c_str());
        return 1;
    }
    const std::vector<unsigned char> bytes = SaveBytes();
    // A failed write is only logged; the result is 1 either way.
    if (!platform::ReplaceFileContents(path, bytes.data(), bytes.size()))
        EngineLog().Printf("CReadState::Save %s cannot be written: %s", path.c_str(), std::strerror(errno));
    return 1;
}

// Linear search ignoring case; the first match wins, and -1 means the script is not tracked.
int CReadState::FindScript(std::string_view name) const
{
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (sjis::EqualsNoCase(m_entries[i].name, name))
            return static_cast<int>(i);
    }
    return -1;
}

// Leaves the current entry and its counters alone, though it overwrites the shared text buffer. An
// unreadable script counts as 0.
int32_t CReadState::CountPages(std::string_view name, int32_t pos)
{
    int32_t pages = 0;
    if (ReadScript(name, m_text))
        Count(m_text, pos, &pages, nullptr);
    return pages;
}

int32_t CReadState::CountChoices(std::string_view name, int32_t pos)
{
    int32_t choices = 0;
    if (ReadScript(name, m_text))
        Count(m_text, pos, nullptr, &choices);
    return choices;
}

// An untracked name answers 0 and keeps the previous position. Otherwise the count of tags up to
// pos becomes a zero-based index: after three <KW> tags m_page is 3, which selects the fourth page
// flag.
int CReadState::SetPosition(std::string_view name, int32_t pos)
{
    const int index = FindScript(name);
    if (index < 0)
        return 0;
    m_current = index;
    m_page = m_choice = 0;
    if (ReadScript(m_entries[index].name, m_text))
        Count(m_text, pos, &m_page, &m_choice);
    return 1;
}

// Does not change the current entry, so the flags consulted afterwards are still those of the
// script chosen by SetPosition. An unreadable script sets both counters to 0.
void CReadState::SetPageCounter(std::string_view name, int32_t pos)
{
    int32_t pages = 0, choices = 0;
    if (ReadScript(name, m_text))
        Count(m_text, pos, &pages, &choices);
    m_page = pages;
    m_choice = choices;
}

// Null until SetPosition has succeeded after a Build.
const ReadStateEntry* CReadState::Current() const
{
    if (m_current < 0 || m_current >= EntryCount())
        return nullptr;
    return &m_entries[m_current];
}

int CReadState::IsPageRead() const
{
    const ReadStateEntry* e = Current();
    // Past the last <KW> the counter equals the page count, for example 3 with flags 0 to 2, so
    // the range test is needed and such a page reads as unread.
    return (e && m_page >= 0 && m_page < e->PageCount() && e->pageFlags[m_page]) ? 1 : 0;
}

// Sets the flag without advancing; moving on is left to NextPage. Returns 0 when no entry is
// current or the counter is past the last page.
int CReadState::MarkPageRead()
{
    if (m_current < 0 || m_current >= EntryCount())
        return 0;
    ReadStateEntry& e = m_entries[m_current];
    if (m_page < 0 || m_page >= e.PageCount())
        return 0;
    e.pageFlags[m_page] = 1;
    return 1;
}

int CReadState::IsChoiceRead() const
{
    const ReadStateEntry* e = Current();
    return (e && m_choice >= 0 && m_choice < e->ChoiceCount() && e->choiceFlags[m_choice]) ? 1 : 0;
}

int CReadState::IsChoiceRead(int32_t choice) const
{
    const ReadStateEntry* e = Current();
    return (e && choice >= 0 && choice < e->ChoiceCount() && e->choiceFlags[choice]) ? 1 : 0;
}

// Works on the given number and neither uses nor moves m_choice.
int CReadState::MarkChoiceRead(int32_t choice)
{
    if (m_current < 0 || m_current >= EntryCount())
        return 0;
    ReadStateEntry& e = m_entries[m_current];
    if (choice < 0 || choice >= e.ChoiceCount())
        return 0;
    e.choiceFlags[choice] = 1;
    return 1;
}
