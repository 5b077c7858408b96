// Arbitrary bytes as a save file, read as they stand and also laid over a
// valid save at an offset the input chooses (its first four bytes), so the
// checks deep inside the file are reached too. A file the reader takes must
// write out again into a file it takes.
#include "game/runtime/save/SaveFileFormat.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::vector<std::uint8_t>& Template()
{
    static const std::vector<std::uint8_t> bytes = [] {
        auto s = std::make_unique<SaveSnapshot>();
        std::strcpy(s->scriptName, "main.txt");
        for (MessageState& w : s->windows) {
            std::memset(static_cast<void*>(&w), 0, sizeof w);
            w.ResetStyle();
        }
        s->images.resize(2);
        s->images[1].drawPosition = 1;
        s->zooms.resize(1);
        s->numbers.resize(2);
        s->strings.resize(1);
        return SaveFileFormat::Write(*s);
    }();
    return bytes;
}

void Check(const std::uint8_t* data, std::size_t size)
{
    auto s = std::make_unique<SaveSnapshot>();
    std::string why;
    if (!SaveFileFormat::Read(data, size, 4, *s, why))
        return;
    const std::vector<std::uint8_t> again = SaveFileFormat::Write(*s);
    if (again.size() != size || !SaveFileFormat::Read(again.data(), again.size(), 4, *s, why))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Check(data, size);
    if (size < 4)
        return 0;
    std::vector<std::uint8_t> file = Template();
    std::uint32_t at = 0;
    std::memcpy(&at, data, 4);
    const std::size_t offset = at % file.size();
    const std::size_t tail = size - 4;
    if (offset + tail > file.size())
        file.resize(offset + tail);
    std::memcpy(file.data() + offset, data + 4, tail);
    Check(file.data(), file.size());
    return 0;
}
