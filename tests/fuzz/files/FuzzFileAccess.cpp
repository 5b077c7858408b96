// The game's file access over damaged archives: an archive opened as the
// game opens its picture archive, then every entry (and a missing one) read
// as a data file and loaded as a surface, an alpha plane and a DIB. Half the
// inputs are the archive itself; the other half damage one built by our
// packer (packed or plain, with the data or the system key) by (offset,
// byte) triples and a cut, which reaches past the index quickly.
#include "engine/graphics/CAlphaPlane.h"
#include "engine/graphics/CDIB.h"
#include "engine/graphics/CDirectDrawSurface.h"
#include "game/runtime/files/CFileAccess.h"
#include "platform/msgbox/MessageBox.h"
#include "tests/fuzz/FuzzSeeds.h"
#include "tests/fuzz/FuzzTempFile.h"
#include "tools/archive/ArcWriter.h"
#include "tools/picture/BmpWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Base {
    Bytes bytes;
    const char* key;
};

Bytes Bmp(int w, int h, tools::BmpKind kind)
{
    tools::Picture p(w, h);
    for (std::size_t i = 0; i < p.bgr.size(); ++i)
        p.bgr[i] = static_cast<std::uint8_t>(i * 37);
    p.alpha.assign(static_cast<std::size_t>(w) * h, 0);
    for (std::size_t i = 0; i < p.alpha.size(); ++i)
        p.alpha[i] = static_cast<std::uint8_t>(i * 91);
    return tools::EncodeBmp(p, kind);
}

const std::vector<Base>& Bases()
{
    static const std::vector<Base> bases = [] {
        const std::vector<tools::ArcEntry> entries = {
            {"bg01.bmp", Bmp(7, 5, tools::BmpKind::Rgb24)},
            {"ch01.bmp", Bmp(6, 4, tools::BmpKind::Rgb24Alpha)},
            {"ef01.bmp", Bmp(3, 9, tools::BmpKind::Rgba32)},
            {"list.csv", Bytes{'a', ',', '1', '\r', '\n', 'b', ',', '2', '\r', '\n'}},
        };
        std::vector<Base> b;
        for (bool packed : {true, false})
            for (const char* key : {kDataArchiveKey, kSystemArchiveKey}) {
                auto bytes = tools::BuildArchive(entries, tools::ArcOptions(packed, key));
                if (!bytes)
                    std::abort();
                b.push_back({std::move(*bytes), key});
            }
        return b;
    }();
    return bases;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Each base whole, as the archive itself and as the choice of that base.
    std::vector<Bytes> seeds;
    for (std::size_t i = 0; i < Bases().size(); ++i) {
        Bytes raw = {static_cast<std::uint8_t>(Bases()[i].key == kSystemArchiveKey ? 2 : 0)};
        raw.insert(raw.end(), Bases()[i].bytes.begin(), Bases()[i].bytes.end());
        seeds.push_back(std::move(raw));
        seeds.push_back(fuzzseeds::BaseChoice(static_cast<std::uint8_t>(i)));
    }
    fuzzseeds::WriteSeeds(seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzzfile::TempFile file("files", ".arc");
    static platform::ScopedMessageBoxSink quiet([](const std::string&, const std::string&) {});
    if (size < 2)
        return 0;
    Bytes bytes;
    const char* key = (data[0] & 2) ? kSystemArchiveKey : kDataArchiveKey;
    if ((data[0] & 1) == 0) {
        bytes.assign(data + 1, data + size);
    } else {
        const Base& base = Bases()[data[1] % Bases().size()];
        bytes = base.bytes;
        key = base.key;
        std::size_t i = 2;
        for (; i + 3 <= size; i += 3)
            bytes[(static_cast<std::size_t>(data[i]) | static_cast<std::size_t>(data[i + 1]) << 8) % bytes.size()] =
                data[i + 2];
        if (i < size && (data[i] & 1))
            bytes.resize(bytes.size() > data[i] / 2u ? bytes.size() - data[i] / 2u : 0);
    }
    if (!file.Write(bytes.data(), bytes.size()))
        return 0;
    const fuzzfile::Use use(file);

    CFileAccess files;
    files.SetReportSink([](std::string_view, std::string_view) {});
    files.CreateArchives();
    files.OpenArchive(kArchivePicture, file.Path(), key);
    std::vector<std::string> names = {"missing.bmp"};
    for (const auto& [folded, entry] : files.GetArchive(kArchivePicture)->GetDirectory())
        names.push_back(entry.name);
    for (const std::string& name : names) {
        // A damaged index may promise any size; reading megabytes of zeros
        // four times over tells nothing more than reading them once.
        if (files.GetFileSize(name, kArchivePicture) > (1u << 20))
            continue;
        BufferHolder holder;
        std::uint32_t got = 0;
        if (files.ReadFile(name, kArchivePicture, holder, got) == 1 && got != 0) {
            volatile std::uint8_t sink = holder.get()[0];
            sink = sink + holder.get()[got - 1];
        }
        CDirectDrawSurface surface;
        files.LoadSurface(name, &surface);
        CAlphaPlane plane;
        files.LoadAlphaPlane(name, &plane);
        CDIB dib;
        files.LoadDib(name, &dib);
    }
    return 0;
}
