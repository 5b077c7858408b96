#include "platform/file/FilePath.h"

#include "platform/text/AsciiCase.h"
#include "platform/text/ShiftJis.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

namespace platform {

namespace {

bool Exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// The entry of folder whose name equals name without regard to ASCII case;
// the smallest such name when several do, so the choice is stable.
std::optional<std::string> MatchInFolder(const std::string& folder, std::string_view name)
{
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return std::nullopt;
    std::optional<std::string> best;
    while (const dirent* e = ::readdir(dir)) {
        std::string_view entry(e->d_name);
        if (entry == "." || entry == "..")
            continue;
        if (EqualsAsciiNoCase(entry, name) && (!best || entry < *best))
            best = std::string(entry);
    }
    ::closedir(dir);
    return best;
}

} // namespace

std::optional<std::string> ToHostPath(std::string_view cp932Path)
{
    return sjis::ToUtf8(sjis::ReplaceChar(cp932Path, '\\', '/'));
}

std::string ResolveHostPath(std::string_view hostPath)
{
    std::string path(hostPath);
    if (path.empty() || Exists(path))
        return path;

    std::string result;
    std::size_t pos = 0;
    if (path[0] == '/') {
        result = "/";
        pos = 1;
    }
    bool matching = true;
    while (pos <= path.size()) {
        std::size_t end = path.find('/', pos);
        if (end == std::string::npos)
            end = path.size();
        const std::string_view part(path.data() + pos, end - pos);
        const bool trailing = end == path.size();
        if (!part.empty()) {
            const std::string folder = result;
            std::string candidate = folder;
            if (!candidate.empty() && candidate.back() != '/')
                candidate += '/';
            std::string exact = candidate + std::string(part);
            if (matching && !Exists(exact) && part != "." && part != "..") {
                if (auto found = MatchInFolder(folder.empty() ? std::string(".") : folder, part))
                    exact = candidate + *found;
                else
                    matching = false;
            }
            result = std::move(exact);
        }
        if (trailing)
            break;
        pos = end + 1;
    }
    if (!path.empty() && path.back() == '/' && (result.empty() || result.back() != '/'))
        result += '/';
    return result;
}

std::optional<std::string> FindHostPath(std::string_view cp932Path)
{
    auto host = ToHostPath(cp932Path);
    if (!host)
        return std::nullopt;
    return ResolveHostPath(*host);
}

bool IsPlainDataName(std::string_view name)
{
    if (name.empty() || name[0] == '\\' || name[0] == '/')
        return false;
    if (name.size() >= 2 && name[1] == ':' &&
        ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
        return false;
    // Split on single-byte separators only; a trail byte 0x5C is part of
    // its character.
    std::size_t start = 0;
    std::size_t pos = 0;
    while (true) {
        const bool atEnd = pos >= name.size();
        if (atEnd || ((name[pos] == '\\' || name[pos] == '/') && sjis::CharLen(name, pos) == 1)) {
            if (name.substr(start, pos - start) == "..")
                return false;
            if (atEnd)
                break;
            start = pos + 1;
            pos = start;
            continue;
        }
        pos += sjis::CharLen(name, pos);
    }
    return true;
}

} // namespace platform
