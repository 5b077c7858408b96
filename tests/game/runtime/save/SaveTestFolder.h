// A fresh installation folder for one test, removed afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace save_test {

// Gives a test its own directory under /tmp, paths into it and raw byte access to its files, and
// deletes the whole tree in the destructor. Copying is disabled because two owners would both
// delete the same tree. Paths passed in are relative, such as "sys/option.dat".
class Folder {
public:
    Folder()
    {
        // mkdtemp replaces the X characters in place, so this must be a writable array, not a
        // pointer to a literal.
        char pattern[] = "/tmp/moriha2-save-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        m_path = made ? made : "/tmp";
    }
    ~Folder() { std::filesystem::remove_all(m_path); }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    // The installation path as the game takes it (ending in a separator).
    std::string Install() const { return m_path + "/"; }
    std::string File(const std::string& relative) const { return m_path + "/" + relative; }
    bool Exists(const std::string& relative) const { return std::filesystem::exists(File(relative)); }

    std::vector<std::uint8_t> Read(const std::string& relative) const
    {
        // A missing file gives an empty vector, not an error.
        std::ifstream in(File(relative), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void Write(const std::string& relative, const std::vector<std::uint8_t>& bytes) const
    {
        // An output stream doesn't create directories, and a fresh folder has no sys/ yet.
        std::filesystem::create_directories(std::filesystem::path(File(relative)).parent_path());
        std::ofstream out(File(relative), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Names left in a folder (temporary files included).
    std::vector<std::string> List(const std::string& relative) const
    {
        // A missing folder gives an empty list; the order of the names is unspecified.
        std::vector<std::string> names;
        if (std::filesystem::exists(File(relative)))
            for (const auto& e : std::filesystem::directory_iterator(File(relative)))
                names.push_back(e.path().filename().string());
        return names;
    }

private:
    std::string m_path;
};

} // namespace save_test
