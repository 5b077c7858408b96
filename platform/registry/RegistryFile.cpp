/*
 * Keeps one registry key's values in memory and moves them to and from regedit's text syntax. Load
 * reads the whole file and hands it to Parse, which fills m_values through the same setters
 * callers use; Save writes what Serialize makes of m_values. Strings are CP932 in memory and UTF-8
 * in the file, converted at that border. Serialize knows just this object's key, so comments and
 * other keys' sections in an existing file do not survive a Save.
 */
#include "platform/registry/RegistryFile.h"

#include "platform/text/AsciiCase.h"
#include "platform/text/ShiftJis.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

// No key of ours comes near this; anything larger is not a registry file.
constexpr std::uintmax_t kMaxFileBytes = 1u << 20;

// Parse skips either header wherever it stands and requires neither; Serialize writes the first.
constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
constexpr std::string_view kOldHeader = "REGEDIT4";

// Strips blanks and tabs only, so Parse has to take off a CR itself beforehand. The result points
// into the caller's text.
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}


// Reads a quoted string at the start of s (which starts with '"'), undoing
// the two escapes regedit writes. On success s is left after the closing
// quote.
bool ReadQuoted(std::string_view& s, std::string& out, std::string& why)
{
    // Scanning starts behind the opening quote. From "A\"B"=1 it gives A"B and leaves =1 in s; on
    // failure s is unchanged and out may hold a partial string.
    out.clear();
    std::size_t i = 1;
    for (;;) {
        if (i >= s.size()) {
            why = "string without its closing quote";
            return false;
        }
        const char c = s[i];
        if (c == '"') {
            s.remove_prefix(i + 1);
            return true;
        }
        if (c == '\\') {
            if (i + 1 < s.size() && (s[i + 1] == '\\' || s[i + 1] == '"')) {
                out.push_back(s[i + 1]);
                i += 2;
                continue;
            }
            why = "a backslash that is not written \\\\ or \\\"";
            return false;
        }
        if (c == '\0') {
            why = "a NUL byte inside a string";
            return false;
        }
        out.push_back(c);
        ++i;
    }
}

// Eight digits at most, so the shifts cannot push bits out of 32. For "1f" v goes from 1 to 1 * 16
// + 15 = 31. On failure value is left alone.
bool ParseHexDword(std::string_view s, std::uint32_t& value)
{
    if (s.empty() || s.size() > 8)
        return false;
    std::uint32_t v = 0;
    for (const char c : s) {
        std::uint32_t d;
        if (c >= '0' && c <= '9')
            d = static_cast<std::uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            d = static_cast<std::uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            d = static_cast<std::uint32_t>(c - 'A' + 10);
        else
            return false;
        v = (v << 4) | d;
    }
    value = v;
    return true;
}

// The inverse of ReadQuoted's unescaping; the two must change together. It works byte by byte,
// which suits UTF-8 but not CP932, where the second byte of a character can be a backslash.
std::string Escape(std::string_view s)
{
    std::string out;
    out.reserve(s.size() + 2);
    for (const char c : s) {
        if (c == '\\' || c == '"')
            out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

} // namespace

std::string RegistryFilePath()
{
    if (const char* explicitPath = std::getenv("MORIHA2_REGISTRY"); explicitPath && *explicitPath)
        return explicitPath;
    // With neither variable set the path is relative to the current directory.
    std::string base;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
        base = config;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::string(home) + "/.config";
    else
        base = ".config";
    return base + "/QUILL/MORIHA2.reg";
}

// Replaces all earlier values and problems. A bad line is recorded and skipped without changing
// the answer, which depends only on whether the key's section was seen.
bool RegistryFile::Parse(std::string_view text)
{
    m_values.clear();
    m_problems.clear();
    // A byte order mark left in place would keep the first line from matching a header or a key.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);

    // found stays true once the key has been seen; inKey follows the current section; inAnyKey
    // tells a stray value before the first key from one in another key's section.
    bool found = false;
    bool inKey = false;
    bool inAnyKey = false;
    int lineNo = 0;
    while (!text.empty()) {
        ++lineNo;
        const std::size_t lf = text.find('\n');
        std::string_view line = text.substr(0, lf);
        // The last line may lack its LF; then everything left is consumed, which ends the loop.
        text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        line = Trim(line);
        if (line.empty() || line.front() == ';' || line == kHeader || line == kOldHeader)
            continue;

        if (line.front() == '[') {
            // Clearing inKey keeps the values after a broken key line from landing in the previous
            // key. A lone "[" also stops here, so the size() - 2 below cannot wrap.
            if (line.back() != ']') {
                m_problems.push_back({lineNo, "key line without its closing bracket"});
                inKey = false;
                continue;
            }
            const std::string_view name = line.substr(1, line.size() - 2);
            inAnyKey = true;
            // A key may have several sections; their values add up in one list.
            inKey = EqualsAsciiNoCase(name, m_key);
            found = found || inKey;
            continue;
        }
        if (!inAnyKey) {
            m_problems.push_back({lineNo, "value outside a key"});
            continue;
        }
        // Lines of other keys are dropped before any syntax check, so they raise no problems.
        if (!inKey)
            continue;
        if (line.front() == '@')
            continue; // the key's default value; the game has none

        if (line.front() != '"') {
            m_problems.push_back({lineNo, "line is neither a key nor a \"NAME\"=value"});
            continue;
        }
        std::string name;
        std::string why;
        std::string_view rest = line;
        if (!ReadQuoted(rest, name, why)) {
            m_problems.push_back({lineNo, "value name: " + why});
            continue;
        }
        rest = Trim(rest);
        if (rest.empty() || rest.front() != '=') {
            m_problems.push_back({lineNo, "no '=' after the value name"});
            continue;
        }
        rest = Trim(rest.substr(1));
        if (name.empty()) {
            m_problems.push_back({lineNo, "empty value name"});
            continue;
        }

        if (!rest.empty() && rest.front() == '"') {
            std::string utf8;
            if (!ReadQuoted(rest, utf8, why)) {
                m_problems.push_back({lineNo, name + ": " + why});
                continue;
            }
            if (!Trim(rest).empty()) {
                m_problems.push_back({lineNo, name + ": text after the closing quote"});
                continue;
            }
            // Converted only after the escapes are undone, since a CP932 trail byte may look like
            // a backslash.
            std::optional<std::string> cp932 = sjis::FromUtf8(utf8);
            if (!cp932) {
                m_problems.push_back({lineNo, name + ": text that is not UTF-8 or has no CP932 form"});
                continue;
            }
            // For a repeated name the last line wins but keeps the first one's place and spelling.
            SetString(name, *cp932);
            continue;
        }
        constexpr std::string_view kDword = "dword:";
        if (rest.size() >= kDword.size() && EqualsAsciiNoCase(rest.substr(0, kDword.size()), kDword)) {
            std::uint32_t value = 0;
            if (!ParseHexDword(Trim(rest.substr(kDword.size())), value)) {
                m_problems.push_back({lineNo, name + ": dword that is not 1 to 8 hex digits"});
                continue;
            }
            SetDword(name, value);
            continue;
        }
        // Also reached when nothing follows the '='.
        m_problems.push_back({lineNo, name + ": value type the game does not read"});
    }
    return found;
}

bool RegistryFile::Load(const std::string& hostPath)
{
    // Cleared before the early returns, so a failed load leaves an empty object, not the values of
    // an earlier one.
    m_values.clear();
    m_problems.clear();
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(hostPath, ec);
    if (ec)
        return false; // missing: the key does not exist
    if (size > kMaxFileBytes) {
        std::fprintf(stderr, "platform: registry file %s is %ju bytes, more than a key can hold; ignored\n",
                     hostPath.c_str(), size);
        return false;
    }
    std::ifstream in(hostPath, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "platform: registry file %s cannot be read (%s)\n", hostPath.c_str(),
                     std::strerror(errno));
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    const bool found = Parse(text.str());
    for (const Problem& p : m_problems)
        std::fprintf(stderr, "platform: registry file %s line %d: %s\n", hostPath.c_str(), p.line,
                     p.reason.c_str());
    return found;
}

// Linear search; the pointer goes into m_values and is good only until a setter appends or Parse
// clears it.
const RegistryFile::Value* RegistryFile::Find(std::string_view name) const
{
    for (const Value& v : m_values)
        if (EqualsAsciiNoCase(v.name, name))
            return &v;
    return nullptr;
}

// Finds the entry or appends an empty string value, which keeps names unique and in order of first
// use. The caller sets kind and data at once, before another append can move the entries.
RegistryFile::Value& RegistryFile::Slot(std::string_view name)
{
    for (Value& v : m_values)
        if (EqualsAsciiNoCase(v.name, name))
            return v;
    m_values.push_back(Value{std::string(name), Kind::String, {}, 0});
    return m_values.back();
}

std::optional<std::string> RegistryFile::Query(std::string_view name, std::size_t maxBytes) const
{
    const Value* v = Find(name);
    if (!v)
        return std::nullopt;
    // The limit includes the NUL: "abc" needs maxBytes of at least 4. A dword of 0x00000102 comes
    // out as the bytes 02 01 00 00.
    std::string data;
    if (v->kind == Kind::String) {
        data = v->text;
        data.push_back('\0');
    } else {
        for (int i = 0; i < 4; ++i)
            data.push_back(static_cast<char>((v->dword >> (8 * i)) & 0xFF));
    }
    if (data.size() > maxBytes)
        return std::nullopt;
    return data;
}

// The kinds are not converted into each other: asking for a dword as a string, or the reverse,
// gives nullopt.
std::optional<std::string> RegistryFile::GetString(std::string_view name) const
{
    const Value* v = Find(name);
    if (!v || v->kind != Kind::String)
        return std::nullopt;
    return v->text;
}

std::optional<std::uint32_t> RegistryFile::GetDword(std::string_view name) const
{
    const Value* v = Find(name);
    if (!v || v->kind != Kind::Dword)
        return std::nullopt;
    return v->dword;
}

void RegistryFile::SetString(std::string_view name, std::string_view cp932Text)
{
    // Each setter resets the other kind's field, so a value that changes kind keeps no stale data.
    Value& v = Slot(name);
    v.kind = Kind::String;
    v.text = std::string(cp932Text);
    v.dword = 0;
}

void RegistryFile::SetDword(std::string_view name, std::uint32_t value)
{
    Value& v = Slot(name);
    v.kind = Kind::Dword;
    v.text.clear();
    v.dword = value;
}

std::optional<std::string> RegistryFile::Serialize() const
{
    std::string out;
    out += kHeader;
    out += "\n\n[";
    out += m_key;
    out += "]\n";
    for (const Value& v : m_values) {
        // One unwritable entry fails the whole text, so no value is silently lost from a saved
        // file.
        if (v.name.empty() || v.name.find('\0') != std::string::npos || v.name.find('\n') != std::string::npos)
            return std::nullopt;
        out += '"' + Escape(v.name) + "\"=";
        if (v.kind == Kind::Dword) {
            char hex[16];
            // Prefix, eight digits and NUL take 15 of the 16 bytes; the value 1 gives
            // dword:00000001.
            std::snprintf(hex, sizeof hex, "dword:%08x", v.dword);
            out += hex;
        } else {
            std::optional<std::string> utf8 = sjis::ToUtf8(v.text);
            // The explicit length 3 is needed because the set itself begins with a NUL. A line
            // break in the text would split the entry, as the syntax has no escape for it.
            if (!utf8 || utf8->find_first_of(std::string_view("\0\r\n", 3)) != std::string::npos)
                return std::nullopt;
            out += '"' + Escape(*utf8) + '"';
        }
        out += '\n';
    }
    return out;
}

bool RegistryFile::Save(const std::string& hostPath) const
{
    // Serialized before the disk is touched, so an unwritable value leaves the old file as it was.
    const std::optional<std::string> text = Serialize();
    if (!text) {
        std::fprintf(stderr, "platform: registry file %s: a value cannot be written\n", hostPath.c_str());
        return false;
    }
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path path(hostPath);
    // ec is not checked: a folder that could not be made shows up as the failed open below.
    if (path.has_parent_path())
        fs::create_directories(path.parent_path(), ec);

    // Staying in the same folder keeps the rename within one file system, where it replaces the
    // old file in one step.
    const std::string temp = hostPath + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::fprintf(stderr, "platform: registry file %s cannot be created (%s)\n", temp.c_str(),
                     std::strerror(errno));
        return false;
    }
    const char* p = text->data();
    std::size_t left = text->size();
    bool ok = true;
    // write may take only part of the data, so p and left advance by what it took. A signal means
    // trying again; zero counts as failure, or the loop might never end.
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    // Flushed before the rename, so the final name is not given to data still unwritten. The calls
    // stand left of && so that both run even after a failed write; otherwise the descriptor would
    // leak.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temp.c_str(), hostPath.c_str()) != 0) {
        std::fprintf(stderr, "platform: registry file %s cannot be written (%s)\n", hostPath.c_str(),
                     std::strerror(errno));
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

} // namespace platform
