// Table text of the fuzzer's bytes, read the way the loaders read it:
// lines, then fields and numbers of every line, and the event-CG list.
#include "game/runtime/data/CEventCgList.h"
#include "game/runtime/data/CTextParser.h"
#include "game/runtime/data/GameUtil.h"

#include <cstdlib>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An exact copy, so a read one past the end is caught.
    auto bytes = std::make_unique<char[]>(size ? size : 1);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(data[i]);
    const char* buf = bytes.get();

    std::string line, field, token;
    std::size_t pos = 0;
    while (pos < size) {
        const std::size_t step = CTextParser::GetLine(buf + pos, size - pos, line);
        if (step == 0 || step > size - pos || line.size() > CTextParser::kMaxToken)
            std::abort();
        for (int n = 0; n < 4; ++n) {
            CTextParser::GetField(line, field, ",", n);
            int value = 0;
            CTextParser::GetFieldInt(line, value, ",", n);
        }
        CTextParser::GetToken(line.data(), line.size(), 0, token, "\x81\x40", ",");
        GetFileName(line);
        GetFileExt(line);
        pos += step;
    }
    CTextParser::SkipLine(buf, size);

    static CEventCgList list;
    list.LoadFromBuffer(buf, size);
    if (list.GetCount() > static_cast<int>(CEventCgList::kMaxEntries))
        std::abort();
    list.Find(line);
    return 0;
}
