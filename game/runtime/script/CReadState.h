// The read-state table: which pages of each scenario script the player has
// read and which choice points he has passed, across all games. One entry
// per tracked script of the script archive, kept in kidoku.dat.
//
// Entries are matched with the file by position only, so the entry order
// (the archive's name directory) and the counting rules below are part of
// the file format.
#pragma once

#include "game/runtime/script/CScriptText.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class CArchive;
class CErrorLog;
class CFileAccess;

struct ReadStateEntry {
    std::vector<uint8_t> pageFlags;     // one per <KW>, 1 = read
    std::vector<uint8_t> choiceFlags;   // one per <SltAdd, 1 = passed
    std::string name;                   // lower-cased, at most 31 bytes

    int32_t PageCount() const noexcept { return static_cast<int32_t>(pageFlags.size()); }
    int32_t ChoiceCount() const noexcept { return static_cast<int32_t>(choiceFlags.size()); }
};

class CReadState {
public:
    static constexpr int32_t kWholeScript = -1;
    static constexpr std::size_t kMaxName = 31;

    // Reads a named file of the script archive; 1 or 0.
    using ScriptReader = std::function<int(const std::string& name, std::string& out)>;
    CReadState() = default;

    // The game error log, which receives the reset message; without one it
    // goes to the engine log.
    void SetErrorLog(CErrorLog* log) { m_errorLog = log; }

    // Builds the table from the scripts named in directory order; 0 with an
    // empty table when none is tracked. The reader stays for the counters.
    int Build(const std::vector<std::string>& directory, ScriptReader reader);
    // The same over the script archive's name directory; the archive must
    // outlive the table's use of it.
    int Build(CArchive& archive);

    // kidoku.dat at the given path. Load answers 1 also for a missing file
    // and 0 after a count mismatch (the table then stays all unread).
    int Load(const std::string& path);
    int Save(const std::string& path) const;
    // kidoku.dat by name in the folder "sys\" of the installation (which
    // Save creates when it is missing).
    int Load(const CFileAccess& files, std::string_view name);
    int Save(const CFileAccess& files, std::string_view name) const;
    int LoadBytes(const unsigned char* data, std::size_t size);
    std::vector<unsigned char> SaveBytes() const;

    int FindScript(std::string_view name) const;
    int SetPosition(std::string_view name, int32_t pos);
    // Recounts the page counter and, with it, the choice counter, so that the
    // choice flags stay with their choices after a return or a load.
    void SetPageCounter(std::string_view name, int32_t pos);
    int32_t CountPages(std::string_view name, int32_t pos = kWholeScript);
    int32_t CountChoices(std::string_view name, int32_t pos = kWholeScript);
    void NextPage() { ++m_page; }
    void NextChoice() { ++m_choice; }

    int IsPageRead() const;
    int MarkPageRead();
    int IsChoiceRead() const;
    // The flag of that choice number of the current script.
    int IsChoiceRead(int32_t choice) const;
    int MarkChoiceRead(int32_t choice);

    int32_t EntryCount() const noexcept { return static_cast<int32_t>(m_entries.size()); }
    const ReadStateEntry& Entry(int32_t index) const { return m_entries.at(index); }
    int32_t CurrentEntry() const noexcept { return m_current; }
    int32_t PageCounter() const noexcept { return m_page; }
    int32_t ChoiceCounter() const noexcept { return m_choice; }

    // Both counts of one script text, counted up to pos.
    void Count(std::string_view text, int32_t pos, int32_t* pages, int32_t* choices);

private:
    const ReadStateEntry* Current() const;
    bool ReadScript(std::string_view name, std::string& text) const;

    std::vector<ReadStateEntry> m_entries;
    bool m_built = false;
    int32_t m_current = -1;
    int32_t m_page = 0;
    int32_t m_choice = 0;
    ScriptReader m_readScript;
    CErrorLog* m_errorLog = nullptr;
    CScriptText m_tokens;
    std::string m_text;
    std::string m_token;
};
