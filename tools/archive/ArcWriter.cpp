/*
 * Builds an archive as bytes in memory and moves whole files between memory and disk. BuildArchive
 * fills a plain index and a data block side by side, scrambles the index once it is complete, and
 * joins both behind an 8-byte header. The file functions report failure by returning false with a
 * message, and the error pointer may be null throughout.
 */
#include "tools/archive/ArcWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tools {

namespace {

// A record is the 32-byte name, then size, stored size and offset at 32, 36 and 40, four bytes
// each.
constexpr std::size_t kEntrySize = 44;
constexpr std::size_t kNameSize = 32;

void PutU32(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

void SetError(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
}

} // namespace

// The key position runs on across record borders, and the subtraction wraps at 256: with key "AB",
// three zero bytes become BF BE BF. The early return for an empty key also keeps the modulo from
// dividing by zero.
void ScrambleIndex(std::vector<std::uint8_t>& index, const std::string& key)
{
    if (key.empty())
        return;
    for (std::size_t i = 0; i < index.size(); ++i)
        index[i] = static_cast<std::uint8_t>(index[i] - static_cast<std::uint8_t>(key[i % key.size()]));
}

std::optional<std::vector<std::uint8_t>> BuildArchive(const std::vector<ArcEntry>& entries, const ArcOptions& options,
                                                      std::string* error)
{
    // Offsets count from the start of the file, so the header's full size must be known before the
    // first record: with two entries it is 8 + 88 = 96, where the first data begins.
    const std::size_t headerSize = 8 + entries.size() * kEntrySize;
    std::vector<std::uint8_t> index(entries.size() * kEntrySize, 0);
    std::vector<std::uint8_t> data;

    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ArcEntry& e = entries[i];
        // The name field ends with its NUL, so a name fills at most 31 bytes.
        const std::size_t longest = options.unterminatedNames ? kNameSize : kNameSize - 1;
        if (e.name.empty() || e.name.size() > longest) {
            SetError(error, "name must be 1-" + std::to_string(longest) + " bytes: " + e.name);
            return std::nullopt;
        }
        std::vector<std::uint8_t> stored;
        if (e.storedBytes)
            stored = *e.storedBytes;
        else if (options.packed)
            stored = LzssPack(e.data, options.mode);
        else
            stored = e.data;
        // A stored size of 0 marks an absent entry. The check looks at the bytes after packing,
        // and an explicit stored field lets a test through.
        if (stored.empty() && !e.stored) {
            SetError(error, "empty file cannot be stored (it would read as absent): " + e.name);
            return std::nullopt;
        }

        std::uint8_t* rec = index.data() + i * kEntrySize;
        // The record starts as zeros, so a name shorter than the field gets its terminator without
        // a separate write.
        std::memcpy(rec, e.name.data(), e.name.size());
        PutU32(rec + 32, e.size.value_or(static_cast<std::uint32_t>(e.data.size())));
        PutU32(rec + 36, e.stored.value_or(static_cast<std::uint32_t>(stored.size())));
        PutU32(rec + 40, e.offset.value_or(static_cast<std::uint32_t>(headerSize + data.size())));
        data.insert(data.end(), stored.begin(), stored.end());
    }

    // Must follow the loop, which writes plain values into the records. The count and the packed
    // flag stay unscrambled.
    ScrambleIndex(index, options.key);
    std::vector<std::uint8_t> out(8);
    PutU32(out.data(), options.count.value_or(static_cast<std::uint32_t>(entries.size())));
    PutU32(out.data() + 4, options.packed ? 1 : 0);
    out.insert(out.end(), index.begin(), index.end());
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// The bytes go to a file beside the target, which takes the target's name only when complete. A
// failure at any step removes the temporary file and leaves an old target as it was.
bool WriteFileBytes(const std::string& hostPath, const std::vector<std::uint8_t>& bytes, std::string* error)
{
    const std::string temp = hostPath + ".tmp";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        SetError(error, "cannot create " + temp);
        return false;
    }
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The data is forced to disk before the rename, so that after a crash the name does not lead
    // to a file whose contents never arrived.
    const bool flushed = std::fflush(f) == 0 && ::fsync(fileno(f)) == 0;
    // Closed in its own statement, so the handle is released even when writing or flushing failed.
    const bool closed = std::fclose(f) == 0;
    if (!written || !flushed || !closed || std::rename(temp.c_str(), hostPath.c_str()) != 0) {
        std::remove(temp.c_str());
        SetError(error, "cannot write " + hostPath);
        return false;
    }
    return true;
}

bool ReadFileBytes(const std::string& hostPath, std::vector<std::uint8_t>& bytes, std::string* error)
{
    bytes.clear();
    const int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        SetError(error, "cannot read " + hostPath + ": " + std::strerror(errno));
        return false;
    }
    struct stat st{};
    const bool known = ::fstat(fd, &st) == 0;
    // Opening a folder for reading can succeed, so the type is checked here. Asking the open
    // descriptor instead of the path means the file checked is the file read.
    if (!known || !S_ISREG(st.st_mode)) {
        ::close(fd);
        SetError(error, "cannot read " + hostPath + ": " + (known && S_ISDIR(st.st_mode) ? "it is a folder" : "not a file"));
        return false;
    }
    std::uint8_t chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // Kept first because close may change errno before the message is made.
            const int e = errno;
            ::close(fd);
            bytes.clear();
            SetError(error, "cannot read " + hostPath + ": " + std::strerror(e));
            return false;
        }
        if (n == 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    ::close(fd);
    return true;
}

} // namespace tools
