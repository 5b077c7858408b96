// The save file's bytes: every field at its offset (read back by a small
// reader written here from the layout, not by the game's reader), round
// trips, and damaged files refused.
#include "game/runtime/save/SaveFileFormat.h"
#include "game/runtime/save/SaveSummary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

// Reads a signed 32-bit number, low byte first: D2 04 00 00 gives 1234 and FF FF FF FF gives -1.
// The top byte is made unsigned before the shift, since it could reach the sign bit. Access
// through at() turns an offset past the end into an exception.
std::int32_t At(const std::vector<std::uint8_t>& b, std::size_t off)
{
    return static_cast<std::int32_t>(b.at(off) | b.at(off + 1) << 8 | b.at(off + 2) << 16 |
                                     static_cast<std::uint32_t>(b.at(off + 3)) << 24);
}

// Returns the text up to the first NUL, or all size bytes if there is none. The range is not
// checked, so it must lie inside the buffer.
std::string Str(const std::vector<std::uint8_t>& b, std::size_t off, std::size_t size)
{
    std::string s(reinterpret_cast<const char*>(b.data() + off), size);
    return s.substr(0, s.find('\0'));
}

// Counterpart of At. The value is made unsigned first, so shifting a negative number is plain bit
// work.
void Put(std::vector<std::uint8_t>& b, std::size_t off, std::int32_t v)
{
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        b.at(off + i) = static_cast<std::uint8_t>(u >> (8 * i));
}

// The array size is deduced from the field. Text that is too long is cut to N - 1 bytes, and
// clearing the field first guarantees the terminator.
template <std::size_t N>
void Set(char (&out)[N], const char* text)
{
    std::memset(out, 0, N);
    std::strncpy(out, text, N - 1);
}

// A play with a distinctive value in every section: two image objects,
// one zoom view, two numeric and one string variable.
std::unique_ptr<SaveSnapshot> Distinctive()
{
    auto s = std::make_unique<SaveSnapshot>();
    // The pattern keeps the low byte of i * 7, so neighbouring pixels differ and a shifted
    // thumbnail would be noticed.
    for (std::size_t i = 0; i < s->thumbnail.size(); ++i)
        s->thumbnail[i] = static_cast<std::uint8_t>(i * 7);
    s->time = SaveTime{9, 8, 7, 5, 2, 124, 2, 64, 0};
    Set(s->summary, "summary");
    Set(s->scriptName, "sub.txt");
    Set(s->sceneTitle, "title");
    s->reserved1 = 11;
    s->readPosition = 1234;
    s->reserved2 = 22;
    s->reserved3 = 33;
    // Depth 2 means that entries 0 and 1 are in use; giving the entries different values lets the
    // layout test find entry 1 by its stride.
    s->callStack.depth = 2;
    s->callStack.positions[0] = 100;
    s->callStack.positions[1] = 200;
    Set(s->callStack.scripts[1], "main.txt");
    s->choices.open = 1;
    s->choices.hovered = 1;
    s->choices.slots[0].valid = 1;
    s->choices.slots[0].id = 4;
    Set(s->choices.slots[0].text, "yes");
    Set(s->choices.slots[4].label, "*last");
    Set(s->mask.hitPicture, "hit.bmp");
    s->mask.slots[3].color[0] = 1;
    s->mask.slots[3].color[1] = 2;
    s->mask.slots[3].color[2] = 3;
    s->mask.slots[3].hoverX = 44;
    Set(s->mask.slots[3].label, "*mask");
    s->mask.open = 1;
    s->currentWindow = 1;
    for (MessageState& w : s->windows) {
        // The order matters: clearing after ResetStyle would wipe the style again. The clearing
        // gives all the unused characters defined bytes.
        std::memset(static_cast<void*>(&w), 0, sizeof w);
        w.ResetStyle();
    }
    std::memset(static_cast<void*>(&s->choiceWindow), 0, sizeof s->choiceWindow);
    s->choiceWindow.ResetStyle();
    s->windows[1].x = 40;
    MessageChar& c = s->windows[0].text.chars[0];
    c.bytes[0] = 'a';
    c.kind = kCharHalf;
    c.size = 24;
    c.fade = 10;
    s->windows[0].text.count = 1;
    Set(s->windows[1].text.speaker, "speaker");
    s->images.resize(2);
    Set(s->images[0].pictureName, "bg.bmp");
    // The draw positions run against the order of the images, 1 then 0, so a writer that stored
    // the index instead would be caught.
    s->images[0].drawPosition = 1;
    s->images[1].x = 11;
    s->images[1].y = 22;
    s->images[1].drawPosition = 0;
    s->images[1].effect.toneRed = 0x55;
    s->images[1].effect.SetOverlayName("over.bmp");
    s->zooms.resize(1);
    s->zooms[0].dest[0] = 5;
    s->zooms[0].dest[3] = 8;
    s->zooms[0].source[2] = 800;
    Set(s->sounds[7].fileName, "v001.ogg");
    // A negative value checks that the sign survives the trip through four bytes.
    s->sounds[7].pan = -10000;
    s->weather.rain.on = 1;
    s->weather.leaf.randomness = 9;
    NumberVariable a{};
    a.row = 0;
    Set(a.name, "a");
    a.value = 7;
    a.maximum = 100;
    NumberVariable g{};
    g.row = 1;
    Set(g.name, "G_x");
    g.value = 9;
    s->numbers = {a, g};
    StringVariable t{};
    t.row = 0;
    Set(t.name, "t");
    Set(t.text, "text");
    s->strings = {t};
    s->systemIcon = 1;
    return s;
}

// The image count takes 4 bytes at 128364, then come two records of 836 bytes, so the zoom count
// lies at 130040. This and the offsets built on it hold only for the counts in Distinctive; a
// third image would move them all.
constexpr std::size_t kZoomCount = 128368 + 2 * 836; // m
// Skips the zoom count and one record of 328 bytes: 130040 + 332 = 130372.
constexpr std::size_t kSoundCount = kZoomCount + 4 + 328;
// Skips the sound count and ten records of 64 bytes: 130372 + 644 = 131016.
constexpr std::size_t kWeather = kSoundCount + 4 + 640;
// Weather is 15 numbers of 4 bytes, so the variable counts begin at 131076.
constexpr std::size_t kNumbers = kWeather + 60;

TEST(SaveFileFormat, EveryFieldLiesAtItsOffset)
{
    const auto s = Distinctive();
    const std::vector<std::uint8_t> b = SaveFileFormat::Write(*s);
    // 129088 is the fixed part, including the counts. The variable records add 1672 + 328 + 96 +
    // 292, which makes 131476.
    ASSERT_EQ(b.size(), 129088u + 836 * 2 + 328 * 1 + 48 * 2 + 292 * 1);
    EXPECT_EQ(b[0], 0);
    // The last thumbnail byte: 36863 * 7 = 258041, whose low byte is 249.
    EXPECT_EQ(b[36863], static_cast<std::uint8_t>(36863 * 7));
    // The nine time fields, each 32 bits: a raw C time record would not fit.
    const std::int32_t time[9] = {9, 8, 7, 5, 2, 124, 2, 64, 0};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(At(b, 36864 + 4 * i), time[i]) << i;
    EXPECT_EQ(Str(b, 36900, 400), "summary");
    EXPECT_EQ(Str(b, 37300, 32), "sub.txt");
    EXPECT_EQ(Str(b, 37332, 64), "title");
    EXPECT_EQ(At(b, 37396), 11);
    EXPECT_EQ(At(b, 37400), 1234);
    EXPECT_EQ(At(b, 37404), 22);
    EXPECT_EQ(At(b, 37408), 33);
    EXPECT_EQ(At(b, 37412), 2);
    // The call stack is the depth, 100 positions of 4 bytes and 100 names of 32 bytes. The names
    // therefore start 404 bytes in, and the whole takes 3604 bytes, up to 41016.
    EXPECT_EQ(At(b, 37416 + 4), 200);
    EXPECT_EQ(Str(b, 37412 + 404 + 32, 32), "main.txt");
    EXPECT_EQ(At(b, 41016), 1);
    EXPECT_EQ(At(b, 41020), 1);
    EXPECT_EQ(At(b, 41024), 1);      // slot 0 valid
    EXPECT_EQ(At(b, 41024 + 8), 4);  // id
    EXPECT_EQ(Str(b, 41024 + 12, 64), "yes");
    // Choice slots are 172 bytes apart. Slot 4 is the last of five, and its end at 41884 is where
    // the mask section begins.
    EXPECT_EQ(Str(b, 41024 + 4 * 172 + 108, 64), "*last");
    EXPECT_EQ(Str(b, 41884, 32), "hit.bmp");
    // The mask section starts with a 32-byte picture name, followed by ten slots of 140 bytes; 32
    // + 1400 puts its open flag at 1432.
    const std::size_t slot3 = 41884 + 32 + 3 * 140;
    EXPECT_EQ(At(b, slot3 + 32), 44);
    EXPECT_EQ(b[slot3 + 40], 1);
    EXPECT_EQ(b[slot3 + 41], 2);
    EXPECT_EQ(b[slot3 + 42], 3);
    // The label starts at the odd offset 75, so the slot has to be written field by field and not
    // with aligned text fields in mind.
    EXPECT_EQ(Str(b, slot3 + 75, 64), "*mask");
    EXPECT_EQ(At(b, 41884 + 1432), 1);
    EXPECT_EQ(At(b, 43320), 1);
    // Three windows of 21260 bytes follow the window index. The choice window comes right after
    // them at 43324 + 63780 = 107104.
    EXPECT_EQ(Str(b, 43324 + 21260 + 21136, 32), "speaker");
    EXPECT_EQ(At(b, 43324 + 21260 + 21172), 40); // window 1's x
    // The 24 was not set by Distinctive directly; it is what ResetStyle leaves there.
    EXPECT_EQ(At(b, 107104 + 21228), 24);        // choice window's size
    EXPECT_EQ(At(b, 128364), 2);
    EXPECT_EQ(Str(b, 128368, 260), "bg.bmp");
    EXPECT_EQ(At(b, 128368 + 832), 1);
    const std::size_t image1 = 128368 + 836;
    EXPECT_EQ(b[image1 + 524 + 1], 0x55);
    EXPECT_EQ(Str(b, image1 + 524 + 16, 260), "over.bmp");
    EXPECT_EQ(At(b, image1 + 824), 11);
    EXPECT_EQ(At(b, image1 + 828), 22);
    EXPECT_EQ(At(b, kZoomCount), 1);
    // The four target numbers start at 296 in the record and the source numbers at 312, so
    // source[2] lies at 312 + 8 = 320.
    EXPECT_EQ(At(b, kZoomCount + 4 + 296), 5);
    EXPECT_EQ(At(b, kZoomCount + 4 + 308), 8);
    EXPECT_EQ(At(b, kZoomCount + 4 + 320), 800);
    EXPECT_EQ(At(b, kSoundCount), 10);
    EXPECT_EQ(Str(b, kSoundCount + 4 + 7 * 64, 32), "v001.ogg");
    EXPECT_EQ(At(b, kSoundCount + 4 + 7 * 64 + 60), -10000);
    EXPECT_EQ(At(b, kWeather), 1);
    EXPECT_EQ(At(b, kWeather + 56), 9);
    // Both counts come before the first record, so numeric records start 8 bytes in and the string
    // records follow after 2 * 48 more.
    EXPECT_EQ(At(b, kNumbers), 2);
    EXPECT_EQ(At(b, kNumbers + 4), 1);
    EXPECT_EQ(Str(b, kNumbers + 8 + 4, 32), "a");
    EXPECT_EQ(At(b, kNumbers + 8 + 36), 7);
    EXPECT_EQ(Str(b, kNumbers + 8 + 48 + 4, 32), "G_x");
    EXPECT_EQ(Str(b, kNumbers + 8 + 96 + 36, 256), "text");
    // The system icon is the last field, so it is found from the end whatever the counts are.
    EXPECT_EQ(At(b, b.size() - 4), 1);
}

TEST(SaveFileFormat, ReadsBackWhatItWrote)
{
    const auto s = Distinctive();
    const std::vector<std::uint8_t> b = SaveFileFormat::Write(*s);
    auto back = std::make_unique<SaveSnapshot>();
    std::string why;
    ASSERT_TRUE(SaveFileFormat::Read(b.data(), b.size(), 0, *back, why)) << why;
    // Writing the read snapshot again compares each stored byte at once, including fields that
    // have no check of their own.
    EXPECT_EQ(SaveFileFormat::Write(*back), b);
    EXPECT_STREQ(back->images[1].effect.overlayName, "over.bmp");
    EXPECT_EQ(back->callStack.depth, 2);
    EXPECT_EQ(back->strings.at(0).text, std::string("text"));

    // A play without objects or variables: the fixed part alone.
    auto empty = Distinctive();
    empty->images.clear();
    empty->zooms.clear();
    empty->numbers.clear();
    empty->strings.clear();
    const std::vector<std::uint8_t> e = SaveFileFormat::Write(*empty);
    EXPECT_EQ(e.size(), 129088u);
    EXPECT_TRUE(SaveFileFormat::Read(e.data(), e.size(), 0, *back, why)) << why;
}

TEST(SaveFileFormat, DamagedFilesAreRefused)
{
    const std::vector<std::uint8_t> good = SaveFileFormat::Write(*Distinctive());
    using Damage = std::function<void(std::vector<std::uint8_t>&)>;
    // These helpers return functions, so the table below can describe the damage while each case
    // gets its own copy to apply it to.
    const auto truncate = [](std::size_t size) { return [size](std::vector<std::uint8_t>& b) { b.resize(size); }; };
    const auto patch = [](std::size_t off, std::int32_t v) {
        return [off, v](std::vector<std::uint8_t>& b) { Put(b, off, v); };
    };
    // Filling the full width of a text field leaves no NUL inside it; a reader that trusted the
    // terminator would run on into the next field.
    const auto fill = [](std::size_t off, std::size_t size) {
        return [off, size](std::vector<std::uint8_t>& b) { std::memset(b.data() + off, 'x', size); };
    };
    // Many values sit just past a limit: windows run from 0 to 2, the call stack holds 100
    // entries, a message 400 characters, and there are exactly ten sounds. Image count 3 and
    // string count 2 are possible in themselves but do not fit the file's size. For the repeated
    // draw order, image 0 is given position 0, which image 1 already has.
    const struct {
        const char* name;
        Damage damage;
    } cases[] = {
        {"empty", truncate(0)},
        {"cut in the time", truncate(36880)},
        {"cut after the time", truncate(36900)},
        {"cut at the window index", truncate(43320)},
        {"cut in window 0", truncate(50000)},
        {"cut before the variables", truncate(kNumbers)},
        {"one byte short", truncate(good.size() - 1)},
        {"one byte long", [](std::vector<std::uint8_t>& b) { b.push_back(0); }},
        {"script name not terminated", fill(37300, 32)},
        {"script name empty", patch(37300, 0)},
        {"scene title not terminated", fill(37332, 64)},
        {"read position negative", patch(37400, -1)},
        {"call depth 101", patch(37412, 101)},
        {"call depth -1", patch(37412, -1)},
        {"return name not terminated", fill(37412 + 404 + 99 * 32, 32)},
        {"hovered row 3", patch(41020, 3)},
        {"choice text not terminated", fill(41024 + 12, 64)},
        {"mask picture not terminated", fill(41884, 32)},
        {"window index 3", patch(43320, 3)},
        {"window index -1", patch(43320, -1)},
        {"message count 401", patch(43324 + 14400, 401)},
        {"choice window count 401", patch(107104 + 14400, 401)},
        {"character kind 7", patch(43324 + 4, 7)},
        {"font size 129", patch(43324 + 21228, 129)},
        {"frame picture not terminated", fill(43324 + 21180, 32)},
        {"image count 1000000", patch(128364, 1000000)},
        {"image count -1", patch(128364, -1)},
        {"image count 3", patch(128364, 3)},
        {"image name not terminated", fill(128368, 260)},
        {"overlay name not terminated", fill(128368 + 524 + 16, 260)},
        {"draw order repeats", patch(128368 + 832, 0)},
        {"draw position out of range", patch(128368 + 832, 2)},
        {"draw mode 2", patch(128368 + 820, 2)},
        {"zoom count 1000000", patch(kZoomCount, 1000000)},
        {"zoom count -1", patch(kZoomCount, -1)},
        {"sound count 11", patch(kSoundCount, 11)},
        {"sound count 9", patch(kSoundCount, 9)},
        {"sound name not terminated", fill(kSoundCount + 4, 32)},
        {"numeric count huge", patch(kNumbers, 0x7FFFFFFF)},
        {"numeric count -1", patch(kNumbers, -1)},
        {"string count 2", patch(kNumbers + 4, 2)},
        {"variable name not terminated", fill(kNumbers + 8 + 4, 32)},
        {"string text not terminated", fill(kNumbers + 8 + 96 + 36, 256)},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> b = good;
        c.damage(b);
        auto out = std::make_unique<SaveSnapshot>();
        std::string why;
        EXPECT_FALSE(SaveFileFormat::Read(b.data(), b.size(), 0, *out, why)) << c.name;
        // A refusal must also give its reason, so an empty text counts as a failure.
        EXPECT_FALSE(why.empty()) << c.name;
    }
}

TEST(SaveFileFormat, ThumbnailAndTimeNeedOnlyTheirBytes)
{
    const std::vector<std::uint8_t> b = SaveFileFormat::Write(*Distinctive());
    std::vector<std::uint8_t> pixels(SaveSnapshot::kThumbBytes);
    // The thumbnail is the first 36864 bytes. Each reader is tried one byte short and then with
    // exactly enough, with none of the later sections present in the given size.
    EXPECT_FALSE(SaveFileFormat::ReadThumbnail(b.data(), 36863, pixels.data()));
    ASSERT_TRUE(SaveFileFormat::ReadThumbnail(b.data(), 36864, pixels.data()));
    // Pixel 100 was written as 700, of which the byte keeps 188.
    EXPECT_EQ(pixels[100], static_cast<std::uint8_t>(700));
    SaveTime t;
    // The time adds nine numbers of 4 bytes, so it needs 36864 + 36 = 36900 bytes.
    EXPECT_FALSE(SaveFileFormat::ReadTime(b.data(), 36899, t));
    ASSERT_TRUE(SaveFileFormat::ReadTime(b.data(), 36900, t));
    EXPECT_EQ(t.year, 124);
    EXPECT_EQ(t.weekday, 2);
}

TEST(SaveSummary, DateLineAndItsWeekday)
{
    // Months count from 0 and years from 1900, so 2 and 124 print as 03 and 2024. The order of the
    // values is second, minute, hour, day, month, year, weekday.
    EXPECT_EQ(FormatSaveDate(SaveTime{0, 9, 7, 5, 2, 124, 2, 64, 0}), "2024/03/05 07:09 Tue");
    EXPECT_EQ(FormatSaveDate(SaveTime{0, 0, 23, 31, 11, 99, 5, 364, 0}), "1999/12/31 23:00 Fri");
    // Weekdays from a damaged file name no day and read nothing outside the table.
    EXPECT_EQ(FormatSaveDate(SaveTime{0, 0, 0, 1, 0, 100, 7, 0, 0}), "2000/01/01 00:00");
    EXPECT_EQ(FormatSaveDate(SaveTime{0, 0, 0, 1, 0, 100, -1, 0, 0}), "2000/01/01 00:00");
    // At the top of the int range, adding 1 to the month or 1900 to the year does not fit in 32
    // bits, and the digits take more room than in a normal date. No exact text is expected, just
    // some answer.
    EXPECT_FALSE(FormatSaveDate(SaveTime{0, 0, 0, 1, 0x7FFFFFFF, 0x7FFFFFFF, 0, 0, 0}).empty());
}

// Builds a message of two-byte characters 82 A0 to 82 AF in rotation, then half-width ones. The
// two numbers together must not exceed 400, the room in the character array, because nothing here
// checks it.
MessageText Text(const std::string& speaker, int fullWidth, int halfAtEnd = 0)
{
    MessageText t;
    std::memset(static_cast<void*>(&t), 0, sizeof t);
    std::strncpy(t.speaker, speaker.c_str(), sizeof t.speaker - 1);
    for (int i = 0; i < fullWidth; ++i) {
        MessageChar& c = t.chars[t.count++];
        c.kind = kCharFull;
        c.bytes[0] = '\x82';
        c.bytes[1] = static_cast<char>(0xA0 + i % 16);
    }
    for (int i = 0; i < halfAtEnd; ++i) {
        MessageChar& c = t.chars[t.count++];
        c.kind = kCharHalf;
        c.bytes[0] = 'a';
    }
    return t;
}

TEST(SaveSummary, SpeakerCharactersAndTheLimit)
{
    char out[SaveSnapshot::kSummarySize];
    // 400 characters would need 800 bytes. After 199 of them 398 are used, and the next pair would
    // take the byte kept for the terminator, so it is left out whole.
    MessageText full = Text("", 400);
    MakeSaveSummary(full, out);
    EXPECT_EQ(std::strlen(out), 398u) << "199 full-width characters fit in 399 bytes";

    MessageText spoken = Text("AB", 2);
    // The count goes up only with the last access to each element, so kind and bytes land in the
    // same character.
    spoken.chars[spoken.count].kind = kCharBreak;
    spoken.chars[spoken.count].bytes[0] = '\r';
    spoken.chars[spoken.count++].bytes[1] = '\n';
    spoken.chars[spoken.count].kind = kCharIcon;
    spoken.chars[spoken.count++].bytes[0] = 'I';
    spoken.chars[spoken.count].kind = kCharDroppedEnd;
    spoken.chars[spoken.count++].bytes[0] = 'D';
    spoken.chars[spoken.count].kind = kCharHalf;
    spoken.chars[spoken.count++].bytes[0] = 'z';
    MakeSaveSummary(spoken, out);
    // The CR LF here follows the speaker's name. The break, icon and dropped-end characters from
    // the message add nothing, while the z after them is still taken.
    EXPECT_EQ(std::string(out), "AB\r\n\x82\xA0\x82\xA1z");

    // A half-width character still fits in the 399th byte.
    MessageText edge = Text("", 199, 2);
    // 199 pairs take 398 bytes and the first a takes the 399th. The second a no longer fits,
    // because byte 400 holds the terminator.
    MakeSaveSummary(edge, out);
    EXPECT_EQ(std::strlen(out), 399u);
    EXPECT_EQ(out[399], '\0');
}

} // namespace
