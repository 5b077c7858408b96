/*
 * Parses list texts written out in the tests and compares what ExtraList and SoundList hold
 * afterwards, entry by entry. Text goes in through Parse as a pointer and a length, or through
 * Load from an archive, and comes back through Entry(page, row) or Track(index). An index out of
 * range and a refused or absent entry both read as an empty name, so many expectations compare
 * with "". Several tests parse twice into one object, which also shows that a new list replaces
 * the old one.
 */
#include "game/runtime/files/ArchiveConfig.h"
#include "game/runtime/files/CFileAccess.h"
#include "game/screens/extras/ExtraList.h"
#include "game/screens/extras/SoundList.h"
#include "tools/archive/ArcWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Three lines are skipped by count, not by content. The second has commas like an entry, so
// counting it as data would put 名前 into row 0.
const std::string kHeader = "CGリスト\r\n列,名前,種類,名前…\r\n説明\r\n";

// Builds count rows with an empty first field, then name, kind and one flag. Entries("p0r", 2)
// gives ",p0r0,フラグ,g_p0r0" and ",p0r1,フラグ,g_p0r1", so a row's text tells which page and row it was
// written for.
std::string Entries(const std::string& prefix, int count)
{
    std::string t;
    for (int i = 0; i < count; ++i)
        t += "," + prefix + std::to_string(i) + ",フラグ,g_" + prefix + std::to_string(i) + "\r\n";
    return t;
}

TEST(ExtraList, PagesStartAfterTheHeaderAndEachSeparator)
{
    // Page 0 has three rows, and each line starting with 【 opens the next page. The third and
    // fourth pages' separators stand back to back, so page 2 stays empty and d0 lands on page 3.
    const std::string text = kHeader + ",a0,フラグ,f1,f2,,f4\r\n,a1,ＣＳＶ参照,ev1\r\n,a2,何か,x\r\n" + "【2ページ\r\n" +
                             ",b0,ＣＳＶ参照,ev2\r\n" + "【3ページ\r\n【4ページ\r\n,d0\r\n";
    ExtraList cg(ExtraList::kCgFormat);
    cg.Parse(text.data(), text.size());
    EXPECT_EQ(cg.Entry(0, 0).name, "a0");
    EXPECT_EQ(cg.Entry(0, 0).unlockMode, ExtraListEntry::kByFlags);
    EXPECT_EQ(cg.Entry(0, 0).names[0], "f1");
    EXPECT_EQ(cg.Entry(0, 0).names[1], "f2");
    // The field f4 after the gap is dropped rather than moved up or kept at index 3, so code
    // walking the names may stop at the first empty one.
    EXPECT_EQ(cg.Entry(0, 0).names[2], "") << "names end at the first empty field";
    EXPECT_EQ(cg.Entry(0, 0).names[3], "");
    EXPECT_EQ(cg.Entry(0, 1).unlockMode, ExtraListEntry::kBySeenCgs);
    EXPECT_EQ(cg.Entry(0, 2).unlockMode, ExtraListEntry::kByFlags) << "any other kind unlocks by flags";
    EXPECT_EQ(cg.Entry(0, 3).name, "");
    EXPECT_EQ(cg.Entry(1, 0).name, "b0");
    EXPECT_EQ(cg.Entry(1, 0).unlockMode, ExtraListEntry::kBySeenCgs);
    EXPECT_EQ(cg.Entry(2, 0).name, "") << "an empty page";
    EXPECT_EQ(cg.Entry(3, 0).name, "d0");

    // The scene list unlocks every entry by flags and strides 25 a page.
    ExtraList scene(ExtraList::kSceneFormat);
    // The same text in the scene format has room for pages 0 to 2. The third separator ends the
    // reading, so d0 is lost and does not spill into page 2.
    scene.Parse(text.data(), text.size());
    EXPECT_EQ(scene.Entry(0, 1).name, "a1");
    EXPECT_EQ(scene.Entry(0, 1).unlockMode, ExtraListEntry::kByFlags);
    EXPECT_EQ(scene.Entry(1, 0).name, "b0");
    EXPECT_EQ(scene.Entry(2, 0).name, "");
    EXPECT_EQ(scene.Entry(3, 0).name, "") << "the separator that would open a fourth page stops reading";
}

TEST(ExtraList, RowsPastTwentyAndPagesPastTheLastArePassedOver)
{
    // lastPage is the highest page index of the format: five pages for the CG list, three for the
    // scene list.
    struct Case {
        ExtraList::Format format;
        int lastPage;
    };
    for (const Case c : {Case{ExtraList::kCgFormat, 4}, Case{ExtraList::kSceneFormat, 2}}) {
        std::string text = kHeader;
        // Writes one page more than the format holds and 23 rows on each, three more than fit.
        // Page 0 gets no separator because it begins right after the header.
        for (int p = 0; p <= c.lastPage + 1; ++p) {
            if (p > 0)
                text += "【\r\n";
            text += Entries("p" + std::to_string(p) + "r", 23);
        }
        ExtraList list(c.format);
        list.Parse(text.data(), text.size());
        for (int p = 0; p <= c.lastPage; ++p) {
            EXPECT_EQ(list.Entry(p, 0).name, "p" + std::to_string(p) + "r0");
            EXPECT_EQ(list.Entry(p, 19).name, "p" + std::to_string(p) + "r19");
            EXPECT_EQ(list.Entry(p, 19).names[0], "g_p" + std::to_string(p) + "r19");
        }
        EXPECT_EQ(list.Entry(c.lastPage + 1, 0).name, "");
        // Row 20 was in the text, yet it must neither be readable here nor run on into row 0 of
        // the next page, which the loop above checks.
        EXPECT_EQ(list.Entry(0, 20).name, "") << "outside the page";
        EXPECT_EQ(list.Entry(-1, 0).name, "");
    }
}

TEST(ExtraList, DamagedListsStayWithinTheirBytes)
{
    const std::string longField(1000, 'n');
    const std::string wide(400, '\x82'); // lead bytes only: pairs of one character
    struct Case {
        const char* what;
        std::string text;
        std::string name00;
        std::string firstName00;
    };
    // Each case gives the text and the name and first unlock name expected in row 0 of page 0. In
    // the long line the comma takes one of the 259 bytes, leaving 258 for the name, and the kind
    // and v after it are lost. The NUL case passes its length because a string made from the bare
    // literal would end at the first NUL; the parser drops the byte, so a and b join.
    const Case cases[] = {
        {"nothing", "", "", ""},
        {"only part of the header", "a\r\nb", "", ""},
        {"no line end after the entry", kHeader + ",last,フラグ,v", "last", "v"},
        {"lines ended by CR alone", "h1\rh2\rh3\r,cr,フラグ,w\r", "cr", "w"},
        {"LF alone, an empty kind", "h1\nh2\nh3\n,lf,,w\n", "lf", "w"},
        // A line holds 259 bytes at most: the rest of it is lost.
        {"a line longer than 259 bytes", kHeader + "," + longField + ",フラグ,v\r\n", longField.substr(0, 258), ""},
        {"a lone lead byte at the end", kHeader + ",x,フラグ,\x82", "x", "\x82"},
        {"NUL bytes inside", kHeader + std::string(",a\0b,フラグ,c\0", 13) + "\r\n", "ab", "c"},
        {"a separator that is not at the line start", kHeader + "x【\r\n,next\r\n", "", ""},
    };
    for (const Case& c : cases) {
        // An exact copy, so that a read past the end is one past a buffer.
        std::vector<char> bytes(c.text.begin(), c.text.end());
        ExtraList list(ExtraList::kCgFormat);
        list.Parse(bytes.data(), bytes.size());
        const ExtraListEntry& e = list.Entry(0, 0);
        EXPECT_EQ(e.name, c.name00) << c.what;
        EXPECT_EQ(e.names[0], c.firstName00) << c.what;
        EXPECT_LE(e.name.size(), 259u) << c.what;
        for (const std::string& n : e.names)
            EXPECT_LE(n.size(), 259u) << c.what;
    }
    // A field that is one long two-byte run is cut at a character boundary.
    const std::string text = kHeader + "," + wide + "\r\n";
    // The comma and 129 whole pairs make exactly 259 bytes, so the name keeps 258. An odd size
    // would mean half a character was left at the end.
    ExtraList list(ExtraList::kCgFormat);
    list.Parse(text.data(), text.size());
    EXPECT_EQ(list.Entry(0, 0).name.size() % 2, 0u);
    // A null pointer counts as an empty text even with a length of 10, and the name from the parse
    // before is cleared.
    list.Parse(nullptr, 10);
    EXPECT_EQ(list.Entry(0, 0).name, "");
}

TEST(SoundList, ThirtyPlainTrackNamesAfterTwoHeaderLines)
{
    // The header number is the second field of the first line. The second line is skipped although
    // it has a comma like a track line.
    std::string text = "サウンド,12\r\n番号,ファイル\r\n";
    for (int i = 0; i < 35; ++i)
        text += std::to_string(i) + ",track" + std::to_string(i) + ".ogg\r\n";
    SoundList list;
    list.Parse(text.data(), text.size());
    EXPECT_EQ(list.GetHeaderNumber(), 12);
    EXPECT_EQ(list.Track(0), "track0.ogg");
    EXPECT_EQ(list.Track(29), "track29.ogg");
    EXPECT_EQ(list.Track(30), "") << "lines after the 30th are passed over";
    EXPECT_EQ(list.Track(-1), "");

    // Names that could lead out of the folders are refused; others stay in
    // their own line's place.
    const std::string bad = "s,1\r\nh\r\n,..\\..\\save\\a.mpg\r\n,\\abs.ogg\r\n,C:x.ogg\r\n,/etc/x.txt\r\n,ok.ogg\r\n,\r\n,"
                            "sub\\..\\x.ogg\r\n,movie.mpg";
    list.Parse(bad.data(), bad.size());
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(list.Track(k), "") << k;
    EXPECT_EQ(list.Track(4), "ok.ogg");
    EXPECT_EQ(list.Track(5), "");
    EXPECT_EQ(list.Track(6), "");
    EXPECT_EQ(list.Track(7), "movie.mpg");

    const std::string oneLine = "only";
    // A first line without a comma gives the number 0, and the tracks of the previous list are
    // gone.
    list.Parse(oneLine.data(), oneLine.size());
    EXPECT_EQ(list.GetHeaderNumber(), 0);
    EXPECT_EQ(list.Track(0), "");
}

TEST(SoundList, TrackNamesAreOneFileOfOneFolderAndFitBehindTheMovieFolder)
{
    struct Row {
        std::string name;
        bool kept;
    };
    // The last two rows sit on either side of the length limit: four characters of extension bring
    // the first to exactly kMaxNameLength and the second to one more. A name that is too long is
    // refused whole, not cut, since a cut name would mean another file.
    const Row rows[] = {
        {"bgm01.ogg", true},
        {"ソ\x5C.ogg", false},        // a separator after the character
        {"ソ.ogg", true},               // 0x83 0x5C: the trail byte is no separator
        {"sub\\x.ogg", false},
        {"sub/x.ogg", false},
        {"..", false},
        {"a..b.mpg", true},
        {"x:y.ogg", false},
        {std::string(SoundList::kMaxNameLength - 4, 'a') + ".ogg", true},
        {std::string(SoundList::kMaxNameLength - 3, 'a') + ".ogg", false},
    };
    for (const Row& row : rows) {
        const std::string text = "s,1\r\nh\r\n," + row.name + "\r\n";
        SoundList list;
        list.Parse(text.data(), text.size());
        EXPECT_EQ(list.Track(0), row.kept ? row.name : "") << row.name;
    }
    // The folder prefix takes 6 bytes, so the limit may be at most 253 for the joined path to fit
    // into 259.
    EXPECT_LE(std::string("movie\\").size() + SoundList::kMaxNameLength, 259u);
}

TEST(ExtraList, ListsComeFromTheDataArchiveOrLeaveEverythingEmpty)
{
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/moriha2-extras-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    const std::string cg = kHeader + ",a0,フラグ,g_a\r\n";
    const std::string sound = "s,1\r\nh\r\n,bgm.ogg\r\n";
    // Packs the CG list and the sound list but no scene list, so that one archive serves both the
    // successful loads and the failing one.
    const auto bytes = tools::BuildArchive({{ExtraList::CgFileName(), std::vector<std::uint8_t>(cg.begin(), cg.end())},
                                            {SoundList::FileName(), std::vector<std::uint8_t>(sound.begin(), sound.end())}},
                                           {true, kDataArchiveKey});
    ASSERT_TRUE(bytes);
    ASSERT_TRUE(tools::WriteFileBytes(dir + "/dat.arc", *bytes));
    CFileAccess files;
    files.SetReportSink([](std::string_view, std::string_view) {});
    // The key has to be the one the archive was built with above.
    ASSERT_EQ(files.OpenArchive(kArchiveData, dir + "/dat.arc", kDataArchiveKey), 1);

    ExtraList list(ExtraList::kCgFormat);
    EXPECT_EQ(list.Load(files, ExtraList::CgFileName()), 1);
    EXPECT_EQ(list.Entry(0, 0).name, "a0");
    // The list still holds a0 from the load before. A failed load answers 0 and clears it, so
    // stale entries cannot show up under another list.
    EXPECT_EQ(list.Load(files, ExtraList::SceneFileName()), 0);
    EXPECT_EQ(list.Entry(0, 0).name, "") << "a list that cannot be read leaves every entry empty";
    SoundList tracks;
    EXPECT_EQ(tracks.Load(files), 1);
    EXPECT_EQ(tracks.Track(0), "bgm.ogg");
    std::filesystem::remove_all(dir);
}

} // namespace
