/*
 * Pins down the byte layout of a stored MessageText and the checks made when one is read back. A
 * sample record is built through the formatter and written by StoreMessageText; the tests then
 * compare its bytes with a table of offsets, restore it into a cleared record, or damage it first
 * and expect a refusal. A refused restore must leave its target untouched, and an accepted one
 * must equal the sample byte for byte, with the line fields worked out anew.
 */
#include "game/presentation/text/CTextFormatter.h"
#include "game/presentation/text/MessageText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

// A record with one character of each kind, a ruby, a marker, a speaker
// and a reveal position, built through the formatter.
std::unique_ptr<MessageText> SampleRecord(const CTextFormatter& formatter)
{
    auto text = std::make_unique<MessageText>();
    formatter.ClearMessage(*text);
    // The literal is split after \x9F because 'a' is a hex digit and would otherwise be read as
    // part of the escape.
    formatter.AppendTextColor(*text, "\x88\x9F" "a\r\n", 10, 24, 0x11, 0x22, 0x33);  // 亜 a CR LF
    formatter.AddIcon(*text, "none");
    formatter.AddRuby(*text, "\x82\xA0", 0, 0);                                     // あ over 亜
    formatter.SetMarkerStart(*text, 1, 0);
    // An end of -1 takes the current record count, so this has to follow the icon, which makes it
    // 4.
    formatter.SetMarkerEnd(*text, 1, -1);
    formatter.SetMarkerName(*text, 1, "ok");
    // Ruby positions are only set by a layout, so this comes after AddRuby.
    formatter.Layout(*text);
    std::memcpy(text->speaker, "Name", 4);
    // Must stay within the record count: 2 of 4 is accepted here, and the damage table shows 5
    // refused.
    text->nextReveal = 2;
    text->chars[0].fade = 10;
    return text;
}

// Lists a 32-bit value lowest byte first: 24 becomes 18 00 00 00 in hex.
void Put32(std::map<std::size_t, std::uint8_t>& bytes, std::size_t offset, std::uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        bytes[offset + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(v >> (8 * k));
}

TEST(MessageRecord, StoredBytesAreTheRecordLayout)
{
    CTextFormatter formatter;
    const auto text = SampleRecord(formatter);
    // The 0xEE filling exposes any byte that StoreMessageText fails to write, since unlisted bytes
    // must be zero.
    std::vector<std::uint8_t> stored(MessageText::kStoredSize, 0xEE);
    StoreMessageText(*text, stored.data());

    // Every byte that is not listed here is zero.
    std::map<std::size_t, std::uint8_t> expect;
    // Record 0: 亜, full width, 24 px, at (0, 0), colour 11 22 33, line 0, shown.
    expect[0] = 0x88;
    expect[1] = 0x9F;
    // Character records are 36 bytes apart, with the kind at 4, size at 8, x at 12, y at 16,
    // colour at 20, line at 24, icon at 28 and fade at 32. Four hundred of them end at 14400,
    // where the count follows.
    Put32(expect, 8, 24);
    expect[20] = 0x11;
    expect[21] = 0x22;
    expect[22] = 0x33;
    Put32(expect, 32, 10);
    // Record 1: 'a', half width, at x 24.
    expect[36] = 'a';
    Put32(expect, 36 + 4, 1);
    Put32(expect, 36 + 8, 24);
    Put32(expect, 36 + 12, 24);
    expect[36 + 20] = 0x11;
    expect[36 + 21] = 0x22;
    expect[36 + 22] = 0x33;
    // Record 2: the explicit break CR LF at x 36.
    expect[72] = '\r';
    expect[73] = '\n';
    Put32(expect, 72 + 4, 2);
    Put32(expect, 72 + 8, 24);
    Put32(expect, 72 + 12, 36);
    expect[72 + 20] = 0x11;
    expect[72 + 21] = 0x22;
    expect[72 + 22] = 0x33;
    // Record 3: the icon, style size and colour (white), line 1 at y 24, index -1.
    Put32(expect, 108 + 4, 4);
    Put32(expect, 108 + 8, 24);
    Put32(expect, 108 + 16, 24);
    expect[108 + 20] = 0xFF;
    expect[108 + 21] = 0xFF;
    expect[108 + 22] = 0xFF;
    Put32(expect, 108 + 24, 1);
    Put32(expect, 108 + 28, 0xFFFFFFFFu);
    Put32(expect, 14400, 4);            // count
    Put32(expect, 14404, 0x00000000u);  // column 0.0 after the break (icons add nothing)
    // Twenty heights of four bytes run from here to 14488, and twenty line ends from there to
    // 14568.
    Put32(expect, 14408, 24);           // line heights
    Put32(expect, 14412, 24);
    Put32(expect, 14488, 3);            // line 0 ends after record 2
    Put32(expect, 14568, 1);            // ruby: used, 0..0, "あ"
    expect[14568 + 12] = 0x82;
    expect[14568 + 13] = 0xA0;
    // Twenty rubies of 56 bytes lie between 14568 and this count.
    Put32(expect, 15688, 1);            // ruby count
    // Markers are 272 bytes each (used, start, end and a name of 260), so marker 1 starts one such
    // step after the first.
    const std::size_t marker = 15692 + 272;
    Put32(expect, marker, 1);
    Put32(expect, marker + 4, 0);
    Put32(expect, marker + 8, 4);
    expect[marker + 12] = 'o';
    expect[marker + 13] = 'k';
    std::memcpy(&expect[21136], "N", 1);
    expect[21137] = 'a';
    expect[21138] = 'm';
    expect[21139] = 'e';
    Put32(expect, 21168, 2);
    // Put32 also lists zero bytes, three of them for 24; these are dropped. erase hands back the
    // next iterator because the erased one can no longer be advanced.
    for (auto it = expect.begin(); it != expect.end();)
        it = it->second == 0 ? expect.erase(it) : std::next(it);

    for (std::size_t i = 0; i < stored.size(); ++i) {
        // An offset missing from the map stands for zero, and ASSERT stops at the first difference
        // instead of reporting thousands.
        const auto found = expect.find(i);
        ASSERT_EQ(stored[i], found == expect.end() ? 0 : found->second) << "offset " << i;
    }
}

TEST(MessageRecord, ARecordFromASaveIsTakenAndLaidOutAgain)
{
    CTextFormatter formatter;
    const auto text = SampleRecord(formatter);
    std::vector<std::uint8_t> stored(MessageText::kStoredSize);
    StoreMessageText(*text, stored.data());
    // Line fields are recomputed whatever the file held.
    stored[14408] = 99;
    stored[14488 + 40] = 77;
    auto restored = std::make_unique<MessageText>();
    formatter.ClearMessage(*restored);
    ASSERT_EQ(formatter.RestoreMessage(*restored, stored.data(), stored.size()), 1);
    EXPECT_EQ(std::memcmp(restored.get(), text.get(), sizeof(MessageText)), 0);
}

TEST(MessageRecord, ADamagedRecordIsRefusedWhole)
{
    struct Row {
        const char* name;
        // Applied to the sample in memory before it is stored, so the damage reaches
        // RestoreMessage through the stored bytes.
        std::function<void(MessageText&)> damage;
    };
    const Row rows[] = {
        {"count", [](MessageText& t) { t.count = 9999; }},
        {"negative count", [](MessageText& t) { t.count = -1; }},
        {"kind", [](MessageText& t) { t.chars[1].kind = 7; }},
        {"size", [](MessageText& t) { t.chars[0].size = 1 << 30; }},
        {"bytes unterminated", [](MessageText& t) { std::memset(t.chars[0].bytes, 'x', 4); }},
        {"icon index", [](MessageText& t) { t.chars[3].icon = 150; }},
        {"fade", [](MessageText& t) { t.chars[0].fade = 200; }},
        {"ruby count", [](MessageText& t) { t.rubyCount = 21; }},
        {"ruby base", [](MessageText& t) { t.rubies[0].first = 500; t.rubies[0].last = 501; }},
        {"ruby reversed", [](MessageText& t) { t.rubies[0].first = 2; t.rubies[0].last = 1; }},
        {"ruby text", [](MessageText& t) { std::memset(t.rubies[0].text, 'r', 32); }},
        {"marker name", [](MessageText& t) { std::memset(t.markers[5].name, 'm', 260); }},
        {"marker range", [](MessageText& t) { t.markers[1].end = 401; }},
        {"vertical", [](MessageText& t) { t.vertical = 2; }},
        {"speaker", [](MessageText& t) { std::memset(t.speaker, 's', 32); }},
        {"next reveal", [](MessageText& t) { t.nextReveal = 5; }},
        {"column", [](MessageText& t) { t.column = 1e30f; }},
        {"lines", [](MessageText& t) {
             // Twenty times 'a' and a break: the twentieth break would open a 21st line, and a
             // record holds twenty.
             t.count = 40;
             for (int i = 0; i < 40; ++i) {
                 t.chars[i] = MessageChar{};
                 t.chars[i].kind = i % 2 ? kCharBreak : kCharHalf;
                 t.chars[i].bytes[0] = i % 2 ? '\r' : 'a';
             }
         }},
    };
    CTextFormatter formatter;
    for (const Row& row : rows) {
        auto text = SampleRecord(formatter);
        row.damage(*text);
        std::vector<std::uint8_t> stored(MessageText::kStoredSize);
        StoreMessageText(*text, stored.data());
        auto target = std::make_unique<MessageText>();
        formatter.ClearMessage(*target);
        // Makes the target differ from a cleared record, so a restore that cleared it on refusal
        // would be noticed.
        target->count = 3;
        const auto before = std::make_unique<MessageText>(*target);
        EXPECT_EQ(formatter.RestoreMessage(*target, stored.data(), stored.size()), 0) << row.name;
        EXPECT_EQ(std::memcmp(target.get(), before.get(), sizeof(MessageText)), 0) << row.name;
    }
    // A short block is refused too.
    std::vector<std::uint8_t> shortBlock(100);
    auto target = std::make_unique<MessageText>();
    EXPECT_EQ(formatter.RestoreMessage(*target, shortBlock.data(), shortBlock.size()), 0);
}

} // namespace
