// A file in shared memory (or /tmp) that a fuzz target writes its input to
// for readers that take a path. Each input removes its file again, so a run
// leaves nothing behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace fuzzfile {

class TempFile {
public:
    // name tells the files of different targets apart: /dev/shm/fuzz_NAME_PID.ext
    TempFile(const char* name, const char* extension)
    {
        const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        m_path = std::string(dir) + "/fuzz_" + name + "_" + std::to_string(getpid()) + extension;
    }
    ~TempFile() { Remove(); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    bool Write(const std::uint8_t* data, std::size_t size)
    {
        std::FILE* f = std::fopen(m_path.c_str(), "wb");
        if (!f)
            return false;
        const bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
        return std::fclose(f) == 0 && ok;
    }
    void Remove() { std::remove(m_path.c_str()); }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// Removes the file when an input is done with it.
class Use {
public:
    explicit Use(TempFile& file) : m_file(file) {}
    ~Use() { m_file.Remove(); }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

private:
    TempFile& m_file;
};

}  // namespace fuzzfile
