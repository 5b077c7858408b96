// The game's registry key, kept in a text file in the syntax of an
// exported registry key:
//
//     Windows Registry Editor Version 5.00        (optional)
//
//     [HKEY_CURRENT_USER\Software\QUILL\MORIHA2]
//     "INSTALL_PATH"="/home/me/moriha2/"
//     "INSTALL_TYPE"=dword:00000001
//
// The file is UTF-8 with LF or CR LF line ends; string values reach the
// game as CP932, with "\\" and "\"" escaped as regedit writes them. Lines
// of other keys are passed over; lines that cannot be read are skipped and
// reported. A missing file is a key that does not exist.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The one key the game and its patcher read.
inline constexpr char kGameRegistryKey[] = "HKEY_CURRENT_USER\\Software\\QUILL\\MORIHA2";

// Where the key lives: $MORIHA2_REGISTRY when set (and not empty), else
// ${XDG_CONFIG_HOME:-$HOME/.config}/QUILL/MORIHA2.reg. A host path (UTF-8).
std::string RegistryFilePath();

class RegistryFile {
public:
    enum class Kind { String, Dword };

    struct Value {
        std::string name;   // as written (ASCII in the game's key)
        Kind kind = Kind::String;
        std::string text;   // CP932, for Kind::String
        std::uint32_t dword = 0;
    };

    // One line that could not be read: its number (1-based) and why.
    struct Problem {
        int line = 0;
        std::string reason;
        friend bool operator==(const Problem&, const Problem&) = default;
    };

    explicit RegistryFile(std::string key = kGameRegistryKey) : m_key(std::move(key)) {}

    // Reads the values of this object's key from the file's text. Answers
    // false when the text holds no section of the key (the key is absent).
    bool Parse(std::string_view utf8Text);

    // Parse of the file at hostPath; false when the file cannot be read or
    // holds no section of the key. Problems are also written to standard
    // error with the path.
    bool Load(const std::string& hostPath);

    // The value's data as RegQueryValueEx gives it to a buffer of maxBytes:
    // a string with its terminating NUL, a dword as 4 little-endian bytes;
    // std::nullopt when the value is missing or its data do not fit.
    std::optional<std::string> Query(std::string_view name, std::size_t maxBytes) const;
    // A string value without its NUL (std::nullopt: missing or not a string).
    std::optional<std::string> GetString(std::string_view name) const;
    std::optional<std::uint32_t> GetDword(std::string_view name) const;

    // Value names are compared without regard to ASCII case, as the
    // registry does; setting a name again replaces its value.
    void SetString(std::string_view name, std::string_view cp932Text);
    void SetDword(std::string_view name, std::uint32_t value);

    // The file's text (UTF-8, LF line ends); std::nullopt when a string
    // value is not valid CP932 or a name cannot be written.
    std::optional<std::string> Serialize() const;
    // Writes the file through a temporary file in the same folder, renamed
    // over the old one; creates the folder when it is missing.
    bool Save(const std::string& hostPath) const;

    const std::vector<Value>& Values() const { return m_values; }
    const std::vector<Problem>& Problems() const { return m_problems; }

private:
    const Value* Find(std::string_view name) const;
    Value& Slot(std::string_view name);

    std::string m_key;
    std::vector<Value> m_values;
    std::vector<Problem> m_problems;
};

} // namespace platform
