/*
 * Builds two lists of fixed-layout records, numbers and strings, from comma-separated text and
 * looks them up by name. Load fetches the bytes through the reader and hands them to LoadText,
 * which empties both lists and sorts the lines into them; Allocate makes blank records instead.
 * Pointers handed out lead into the vectors, so they go stale once Load, LoadText or Allocate
 * refills them. Store and Restore turn one record into bytes and back, with integers low byte
 * first whatever the host's byte order.
 */
#include "game/runtime/script/CVariableTable.h"

#include "engine/util/CLogFile.h"
#include "game/runtime/data/CTextParser.h"
#include "platform/text/ShiftJis.h"

#include <algorithm>
#include <cstring>

namespace {

void PutI32(unsigned char* p, int32_t v) noexcept
{
    // Shifting the unsigned form keeps negative values well defined: -2 is written as FE FF FF FF.
    const auto u = static_cast<uint32_t>(v);
    p[0] = static_cast<unsigned char>(u);
    p[1] = static_cast<unsigned char>(u >> 8);
    p[2] = static_cast<unsigned char>(u >> 16);
    p[3] = static_cast<unsigned char>(u >> 24);
}

int32_t GetI32(const unsigned char* p) noexcept
{
    // Each byte is widened to unsigned before its shift; as a plain int, a top byte of 80 or more
    // would be shifted into the sign bit.
    return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// The length is bounded by the field, so a field without a NUL is read to its end and no further.
std::string_view Stored(const char* field, std::size_t size) noexcept
{
    return std::string_view(field, strnlen(field, size));
}

// Names compare over at most 32 bytes, ASCII letters without regard to case.
bool SameName(const char (&stored)[32], std::string_view name) noexcept
{
    name = name.substr(0, name.find('\0'));
    return sjis::EqualsNoCase(Stored(stored, sizeof stored), name.substr(0, sizeof stored));
}

// Zeroes the whole field first, so no bytes of an older, longer text remain to be stored, and
// keeps the last byte as NUL. The text must not point into the field itself, since it would be
// wiped before the copy.
template <std::size_t N>
void CopyField(char (&field)[N], std::string_view text) noexcept
{
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// Linear search in list order: of records with the same name, the first one answers and the later
// ones are not reached.
template <typename Record>
Record* FindIn(std::vector<Record>& records, std::string_view name) noexcept
{
    for (Record& r : records) {
        if (SameName(r.name, name))
            return &r;
    }
    return nullptr;
}

} // namespace

void NumberVariable::Store(unsigned char* out) const noexcept
{
    PutI32(out, row);
    std::memcpy(out + 4, name, sizeof name);
    PutI32(out + 36, value);
    PutI32(out + 40, minimum);
    PutI32(out + 44, maximum);
}

void NumberVariable::Restore(const unsigned char* in) noexcept
{
    row = GetI32(in);
    std::memcpy(name, in + 4, sizeof name);
    name[sizeof name - 1] = '\0';
    value = GetI32(in + 36);
    minimum = GetI32(in + 40);
    maximum = GetI32(in + 44);
}

void StringVariable::Store(unsigned char* out) const noexcept
{
    PutI32(out, row);
    std::memcpy(out + 4, name, sizeof name);
    std::memcpy(out + 36, text, sizeof text);
}

void StringVariable::Restore(const unsigned char* in) noexcept
{
    row = GetI32(in);
    std::memcpy(name, in + 4, sizeof name);
    name[sizeof name - 1] = '\0';
    std::memcpy(text, in + 36, sizeof text);
    text[sizeof text - 1] = '\0';
}

int CVariableTable::Load(const std::string& fileName)
{
    m_numbers.clear();
    m_strings.clear();
    std::string bytes;
    // The reader is tested first because calling an empty std::function throws.
    if (!m_reader || !m_reader(fileName, bytes)) {
        EngineLog().Printf("CVariableTable::Load %s cannot be read", fileName.c_str());
        return 0;
    }
    return LoadText(bytes);
}

int CVariableTable::LoadText(std::string_view text)
{
    m_numbers.clear();
    m_strings.clear();

    // One pass classifies and fills every line, so no line can be counted
    // as one kind and filled as the other. The column buffers live across
    // lines: an empty column keeps the previous line's value.
    std::string column[5];
    std::string line;
    const char* data = text.data();
    const std::size_t size = text.size();
    std::size_t pos = CTextParser::SkipLine(data, size);
    // The row counts lines of both kinds, so it is not an index into either list: a number on the
    // line after a leading STR line has row 1 but index 0.
    for (int32_t row = 0; pos < size; ++row) {
        const std::size_t used = CTextParser::GetLine(data + pos, size - pos, line);
        // A line that consumes nothing would leave pos where it is and the loop would not end.
        if (used == 0)
            break;
        pos += used;
        for (int c = 0; c < 5; ++c)
            CTextParser::GetField(line, column[c], ",", c);
        if (column[1].size() > kMaxName)
            EngineLog().Printf("CVariableTable::Load the name on line %d is longer than %zu bytes and is cut", row + 1,
                               kMaxName);
        // The name keeps its first 31 bytes as they are, without regard to
        // characters: stored files know the variables by exactly these bytes.
        const std::string_view name = std::string_view(column[1]).substr(0, kMaxName);
        // Whatever is not STR in the first column becomes a number, misspelled kinds included.
        if (sjis::EqualsNoCase(column[0], "STR")) {
            StringVariable v{};
            v.row = row;
            CopyField(v.name, name);
            CopyField(v.text, sjis::CutAtBoundary(column[2], kMaxText));
            m_strings.push_back(v);
        } else {
            NumberVariable v{};
            v.row = row;
            CopyField(v.name, name);
            // The start value is taken as written; the range is applied in SetValue, not here.
            v.value = CTextParser::ParseInt(column[2]);
            v.minimum = CTextParser::ParseInt(column[3]);
            v.maximum = CTextParser::ParseInt(column[4]);
            m_numbers.push_back(v);
        }
    }
    return 1;
}

int CVariableTable::Allocate(int numbers, int strings)
{
    m_numbers.assign(numbers > 0 ? static_cast<std::size_t>(numbers) : 0, NumberVariable{});
    m_strings.assign(strings > 0 ? static_cast<std::size_t>(strings) : 0, StringVariable{});
    return 1;
}

NumberVariable* CVariableTable::GetNumberRecord(int index)
{
    return (index >= 0 && index < NumberCount()) ? &m_numbers[index] : nullptr;
}

StringVariable* CVariableTable::GetStringRecord(int index)
{
    return (index >= 0 && index < StringCount()) ? &m_strings[index] : nullptr;
}

NumberVariable* CVariableTable::FindNumber(std::string_view name) { return FindIn(m_numbers, name); }

StringVariable* CVariableTable::FindString(std::string_view name) { return FindIn(m_strings, name); }

// An unknown name gives 0, just like a variable that holds 0; FindNumber tells the two apart.
int CVariableTable::GetValue(std::string_view name)
{
    const NumberVariable* v = FindNumber(name);
    return v ? v->value : 0;
}

int CVariableTable::SetValue(std::string_view name, int value, int)
{
    NumberVariable* v = FindNumber(name);
    if (!v)
        return 0;
    // Both bounds are tested against the new value itself, so for a record
    // whose minimum exceeds its maximum the maximum wins.
    v->value = value;
    // With a range of 0 to 10, 15 becomes 10. With minimum 5 and maximum 3, 4 is first raised to 5
    // and then set to 3, while 2 meets only the first test and stays 5.
    if (v->minimum > value)
        v->value = v->minimum;
    if (v->maximum <= value)
        v->value = v->maximum;
    return 1;
}

int CVariableTable::GetString(std::string_view name, char* out, std::size_t size)
{
    const StringVariable* v = FindString(name);
    if (!v || !out || size == 0)
        return 0;
    // The whole buffer is cleared, so size must not exceed what out really holds. With size 4, a
    // text of two double-byte characters is cut to the first one, as only 3 bytes are left for
    // text.
    std::memset(out, 0, size);
    const std::string_view text = sjis::CutAtBoundary(Stored(v->text, sizeof v->text), size - 1);
    std::memcpy(out, text.data(), text.size());
    return 1;
}

int CVariableTable::SetString(std::string_view name, std::string_view text, int)
{
    StringVariable* v = FindString(name);
    if (!v)
        return 0;
    CopyField(v->text, sjis::CutAtBoundary(text.substr(0, text.find('\0')), kMaxText));
    return 1;
}

// The record is taken as it is, without fitting the value to the range. Its name replaces the old
// one, so later lookups must use the new name.
int CVariableTable::SetNumberRecord(std::string_view name, const NumberVariable& record, int)
{
    NumberVariable* v = FindNumber(name);
    if (!v)
        return 0;
    *v = record;
    v->name[sizeof v->name - 1] = '\0';
    return 1;
}

int CVariableTable::SetStringRecord(std::string_view name, const StringVariable& record, int)
{
    StringVariable* v = FindString(name);
    if (!v)
        return 0;
    *v = record;
    v->name[sizeof v->name - 1] = '\0';
    v->text[sizeof v->text - 1] = '\0';
    return 1;
}

bool CVariableTable::IsGlobalName(std::string_view name) noexcept
{
    // The length test comes first so that neither index runs past a short name; "g_" alone counts
    // as global, "GOLD" does not.
    return name.size() >= 2 && (name[0] == 'G' || name[0] == 'g') && name[1] == '_';
}
