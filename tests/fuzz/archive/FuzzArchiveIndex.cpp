// An archive file made of the fuzzer's bytes, opened and read entry by
// entry. The first byte chooses the key: none, or a five-character one so
// that the key's run across entries is exercised.
#include "engine/archive/CArchive.h"
#include "platform/msgbox/MessageBox.h"
#include "tests/fuzz/FuzzTempFile.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzzfile::TempFile file("archive", ".arc");
    static platform::ScopedMessageBoxSink quiet([](const std::string&, const std::string&) {});
    if (size < 1 || !file.Write(data + 1, size - 1))
        return 0;
    const fuzzfile::Use use(file);
    const std::string& path = file.Path();

    CArchive arc;
    arc.SetKey((data[0] & 1) ? "Kq7#z" : "");
    arc.GetCache().SetLimit((data[0] & 2) ? 64 : 0);
    if (!arc.Open(path))
        return 0;
    std::vector<std::string> names;
    for (const auto& [key, entry] : arc.GetDirectory())
        names.push_back(entry.name);
    for (const std::string& name : names) {
        std::uint32_t fileSize = 0;
        if (!arc.GetFileSize(name, fileSize) || fileSize > (16u << 20))
            continue;
        std::vector<std::uint8_t> out(fileSize);
        arc.Read(name, out.data(), out.size());
        arc.Read(name, out.data(), out.size());
    }
    return 0;
}
