// Message text from the fuzzer's bytes, two ways: appended as script text
// (runs of text, ruby, icons and markers, split at 0xFF bytes), and read
// as a record from a save file; each run is also drawn by the glyph
// renderer (over the box-drawing glyph source). Every record the formatter builds or takes
// must pass its own check, and every position must be computable.
#include "engine/graphics/CDirectDrawSurface.h"
#include "game/presentation/text/CTextFormatter.h"
#include "game/presentation/text/CTextRenderer.h"
#include "platform/font/FakeGlyphSource.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

void TouchPositions(const CTextFormatter& formatter, const MessageText& text)
{
    for (int i = 0; i < text.count; ++i)
        formatter.CharPos(text, i);
    for (int r = 0; r < text.rubyCount; ++r)
        for (int k = 0; k < 32; k += 2)
            formatter.RubyCharPos(text, r, k);
    for (int line = 0; line <= MessageText::kMaxLines; ++line)
        formatter.LineOffset(text, line);
}

// Draws a run at a size and in a style taken from op.
void DrawRun(const char* run, std::uint8_t op)
{
    static platform::FakeGlyphSource source;
    static CTextRenderer renderer;
    static CDirectDrawSurface surface;
    static const bool ready = [] {
        renderer.Init(&source);
        return surface.Create(96, 48, CDirectDrawSurface::kCapsSystemMemory, 8888) == 0;
    }();
    if (!ready)
        return;
    renderer.SetMode(op % 6);
    renderer.SetSize(op % 40, op % 47);
    renderer.SetEscapement(op & 0x80 ? 270 : 0);
    renderer.SetPos(op % 17 - 2, op % 13 - 2);
    renderer.DrawString(&surface, run);
}

void AppendRuns(CTextFormatter& formatter, const std::uint8_t* data, std::size_t size)
{
    auto text = std::make_unique<MessageText>();
    formatter.ClearMessage(*text);
    std::size_t pos = 0;
    while (pos < size) {
        const std::uint8_t op = data[pos++];
        std::size_t end = pos;
        while (end < size && data[end] != 0xFF)
            ++end;
        // An exact, terminated copy, so a read past the run is caught.
        std::vector<char> run(data + pos, data + end);
        run.push_back(0);
        pos = end + 1;
        DrawRun(run.data(), op);
        switch (op % 7) {
        case 0: formatter.AppendText(*text, run.data(), 1000); break;
        case 1: formatter.AppendTextColor(*text, run.data(), op, op % 40, op, 255 - op, 7); break;
        case 2: formatter.AppendRubyText(*text, run.data(), 100, run.data() + run.size() / 2, 0); break;
        case 3: formatter.AddIcon(*text, run.data()); break;
        case 4:
            formatter.SetMarkerStart(*text, op % 23 - 1, -1);
            formatter.SetMarkerName(*text, op % 23 - 1, run.data());
            break;
        case 5: formatter.LayoutClamped(*text, op % 30); break;
        default: formatter.SetBox(op % 3, 800, 400); text->vertical = op & 1; break;
        }
        if (!CheckMessageText(*text, CTextFormatter::kMaxIcons))
            std::abort();
        TouchPositions(formatter, *text);
    }
}

void RestoreRecord(CTextFormatter& formatter, const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> block(MessageText::kStoredSize, 0);
    std::memcpy(block.data(), data, std::min(size, block.size()));
    auto text = std::make_unique<MessageText>();
    formatter.ClearMessage(*text);
    if (formatter.RestoreMessage(*text, block.data(), block.size()) == 1) {
        if (!CheckMessageText(*text, CTextFormatter::kMaxIcons))
            std::abort();
        TouchPositions(formatter, *text);
        formatter.AppendText(*text, "\x82\xA0\r\n", 10);
        TouchPositions(formatter, *text);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    CTextFormatter formatter;
    const std::string list = "h\n1,a,a.bmp\n2,b,b.bmp\n";
    formatter.LoadIconListFromBuffer(list.data(), list.size());
    if (data[0] & 1)
        RestoreRecord(formatter, data + 1, size - 1);
    else
        AppendRuns(formatter, data + 1, size - 1);
    return 0;
}
