// The scenario's variables: numeric ones with a range and string ones, the
// set fixed by variable.csv of the data archive. Save files and the
// settings file keep the records byte for byte, so their layout is fixed.
//
// A name beginning with "G_" (any case) is global: it lives in the settings
// file and survives across games; every other variable belongs to the game
// being played and is kept in save files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct NumberVariable {
    static constexpr std::size_t kStoredSize = 48;

    int32_t row;        // data-line number in variable.csv, from 0
    char name[32];
    int32_t value;
    int32_t minimum;
    int32_t maximum;

    void Store(unsigned char* out) const noexcept;
    // Reads kStoredSize bytes; the name is terminated whatever was stored.
    void Restore(const unsigned char* in) noexcept;
};
static_assert(sizeof(NumberVariable) == NumberVariable::kStoredSize);
static_assert(offsetof(NumberVariable, name) == 4 && offsetof(NumberVariable, value) == 36 &&
              offsetof(NumberVariable, minimum) == 40 && offsetof(NumberVariable, maximum) == 44);

struct StringVariable {
    static constexpr std::size_t kStoredSize = 292;

    int32_t row;
    char name[32];
    char text[256];

    void Store(unsigned char* out) const noexcept;
    void Restore(const unsigned char* in) noexcept;
};
static_assert(sizeof(StringVariable) == StringVariable::kStoredSize);
static_assert(offsetof(StringVariable, name) == 4 && offsetof(StringVariable, text) == 36);

class CVariableTable {
public:
    static constexpr std::size_t kMaxName = 31;
    static constexpr std::size_t kMaxText = 255;

    // Reads a named file of the data archive; 1 or 0.
    using FileReader = std::function<int(const std::string& name, std::string& out)>;

    CVariableTable() = default;
    explicit CVariableTable(FileReader reader) : m_reader(std::move(reader)) {}
    void SetFileReader(FileReader reader) { m_reader = std::move(reader); }

    // Loads the named list from the data archive; 0 (and an empty table)
    // when it cannot be read.
    int Load(const std::string& fileName);
    // Loads a list held in memory (Shift-JIS, CR LF lines, a header line).
    int LoadText(std::string_view text);

    // Empties the table and makes zero-filled arrays of the given sizes;
    // the counts as the table reports them follow the arrays.
    int Allocate(int numbers, int strings);

    int NumberCount() const noexcept { return static_cast<int>(m_numbers.size()); }
    int StringCount() const noexcept { return static_cast<int>(m_strings.size()); }

    NumberVariable* GetNumberRecord(int index);
    StringVariable* GetStringRecord(int index);
    NumberVariable* FindNumber(std::string_view name);
    StringVariable* FindString(std::string_view name);

    int GetValue(std::string_view name);
    int SetValue(std::string_view name, int value, int notify = 0);
    // Copies the text, cut to size - 1 bytes at a character boundary.
    int GetString(std::string_view name, char* out, std::size_t size);
    int SetString(std::string_view name, std::string_view text, int notify = 0);
    // Replace a whole record (row and name included) found by name.
    int SetNumberRecord(std::string_view name, const NumberVariable& record, int notify = 0);
    int SetStringRecord(std::string_view name, const StringVariable& record, int notify = 0);

    static bool IsGlobalName(std::string_view name) noexcept;

private:
    FileReader m_reader;
    std::vector<NumberVariable> m_numbers;
    std::vector<StringVariable> m_strings;
};
