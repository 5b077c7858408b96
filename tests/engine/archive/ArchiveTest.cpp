#include "engine/archive/CArchive.h"
#include "platform/msgbox/MessageBox.h"
#include "platform/time/Clock.h"
#include "tools/archive/ArcWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

// A five-character key: 44 is not a multiple of 5, so a reader that
// started the key afresh at every entry would garble the second entry.
constexpr char kKey[] = "Kq7#z";

Bytes FromString(const std::string& s) { return Bytes(s.begin(), s.end()); }

class ArchiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/moriha2-archive-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string Write(const std::string& name, const Bytes& bytes)
    {
        const std::string path = m_dir + "/" + name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path;
    }

    std::string Build(const std::string& name, const std::vector<tools::ArcEntry>& entries, bool packed,
                      const std::string& key = kKey)
    {
        tools::ArcOptions options;
        options.packed = packed;
        options.key = key;
        // The reader must cope with names the packer refuses to write.
        options.unterminatedNames = true;
        std::string error;
        auto bytes = tools::BuildArchive(entries, options, &error);
        EXPECT_TRUE(bytes) << error;
        return Write(name, bytes ? *bytes : Bytes{});
    }

    static Bytes ReadAll(CArchive& arc, const std::string& name)
    {
        std::uint32_t size = 0;
        if (!arc.GetFileSize(name, size))
            return {};
        // Exactly the size, so ASan catches any write past it.
        Bytes out(size);
        if (!arc.Read(name, out.data(), out.size()))
            return FromString("<read failed>");
        return out;
    }

    std::string m_dir;
    std::vector<std::string> m_boxes;
    platform::ScopedMessageBoxSink m_sink{[this](const std::string&, const std::string& text) {
        m_boxes.push_back(text);
    }};
};

// One stored entry "a" = "hi" under the key "KEY12", worked out by hand:
// index byte i is stored minus key byte i mod 5.
TEST_F(ArchiveTest, ReadsAHandComputedArchive)
{
    Bytes bytes = {1, 0, 0, 0, 0, 0, 0, 0};
    const std::string key = "KEY12";
    Bytes index(44, 0);
    index[0] = 'a';
    index[32] = 2;  // size
    index[36] = 2;  // stored
    index[40] = 52; // offset: 8 + 44
    for (std::size_t i = 0; i < index.size(); ++i)
        index[i] = static_cast<std::uint8_t>(index[i] - key[i % 5]);
    // 'a' (0x61) - 'K' (0x4B) = 0x16; a zero under 'E' (0x45) is 0xBB;
    // byte 32 (size 2) is under key[2] = 'Y': 2 - 0x59 = 0xA9.
    EXPECT_EQ(index[0], 0x16);
    EXPECT_EQ(index[1], 0xBB);
    EXPECT_EQ(index[32], 0xA9);
    bytes.insert(bytes.end(), index.begin(), index.end());
    bytes.push_back('h');
    bytes.push_back('i');

    // Our packer writes the very same bytes.
    tools::ArcOptions options;
    options.packed = false;
    options.key = key;
    EXPECT_EQ(tools::BuildArchive({{"a", FromString("hi")}}, options), bytes);

    CArchive arc;
    arc.SetKey(key);
    ASSERT_EQ(arc.Open(Write("hand.arc", bytes)), 1);
    EXPECT_EQ(ReadAll(arc, "A"), FromString("hi"));
}

TEST_F(ArchiveTest, FindsNamesWithoutRegardToAsciiCaseOnly)
{
    const std::string a = "\x83\x41.bmp";      // ア: trail byte 'A'
    const std::string di = "\x83\x61.bmp";     // ヂ: trail byte 'a'
    const std::string fullA = "\x82\x60.txt";  // full-width Ａ
    for (bool packed : {false, true}) {
        const std::string path = Build("case.arc",
                                       {{"Main.TXT", FromString("main")},
                                        {a, FromString("katakana a")},
                                        {fullA, FromString("full width")},
                                        {"second.dat", FromString("the key runs on across entries")}},
                                       packed);
        CArchive arc;
        arc.SetKey(kKey);
        ASSERT_EQ(arc.Open(path), 1);
        EXPECT_EQ(arc.IsPacked(), packed ? 1 : 0);
        EXPECT_EQ(arc.GetCount(), 4u);
        EXPECT_EQ(ReadAll(arc, "main.txt"), FromString("main"));
        EXPECT_EQ(ReadAll(arc, "MAIN.txt"), FromString("main"));
        EXPECT_EQ(ReadAll(arc, a), FromString("katakana a"));
        EXPECT_EQ(ReadAll(arc, "\x83\x41.BMP"), FromString("katakana a"));
        EXPECT_EQ(ReadAll(arc, di), Bytes{}) << "a trail byte must not be folded";
        EXPECT_EQ(ReadAll(arc, "\x82\x81.txt"), Bytes{}) << "full-width letters are not folded";
        EXPECT_EQ(ReadAll(arc, fullA), FromString("full width"));
        EXPECT_EQ(ReadAll(arc, "SECOND.DAT"), FromString("the key runs on across entries"));
    }
}

TEST_F(ArchiveTest, KeysMustMatch)
{
    const std::string path = Build("k.arc", {{"x.txt", FromString("x")}}, true);
    CArchive wrong;
    wrong.SetKey("Kq7#y");
    ASSERT_EQ(wrong.Open(path), 1);
    std::uint32_t size = 1;
    EXPECT_EQ(wrong.GetFileSize("x.txt", size), 0);
    EXPECT_EQ(size, 0u);

    // An empty key leaves the index as it lies in the file.
    CArchive plain;
    ASSERT_EQ(plain.Open(Build("plain.arc", {{"x.txt", FromString("x")}}, true, "")), 1);
    EXPECT_EQ(ReadAll(plain, "x.txt"), FromString("x"));
}

TEST_F(ArchiveTest, AbsentEntriesAndLaterDuplicates)
{
    tools::ArcEntry gone{"gone.txt", FromString("data")};
    gone.stored = 0;
    const std::string path = Build("dup.arc",
                                   {{"same.txt", FromString("first")}, gone, {"SAME.TXT", FromString("second")}},
                                   true);
    CArchive arc;
    arc.SetKey(kKey);
    ASSERT_EQ(arc.Open(path), 1);
    EXPECT_EQ(ReadAll(arc, "same.txt"), FromString("second"));
    std::uint32_t size = 99;
    EXPECT_EQ(arc.GetFileSize("gone.txt", size), 0);
    EXPECT_EQ(size, 0u);
    Bytes buf(16);
    EXPECT_EQ(arc.Read("gone.txt", buf.data(), buf.size()), 0);
    EXPECT_EQ(arc.Read("never.txt", buf.data(), buf.size()), 0);
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(ArchiveTest, NamesAtTheLimits)
{
    // A name filling all 32 bytes has no terminator; it must not run into
    // the size fields.
    const std::string full(32, 'n');
    const std::string path = Build("names.arc", {{full, FromString("32")}, {"b", FromString("b")}}, false);
    CArchive arc;
    arc.SetKey(kKey);
    ASSERT_EQ(arc.Open(path), 1);
    EXPECT_EQ(ReadAll(arc, full), FromString("32"));
    // Requests longer than any index name, even far beyond the original's
    // 256-byte copy, are simply absent.
    std::uint32_t size = 0;
    EXPECT_EQ(arc.GetFileSize(full + "n", size), 0);
    EXPECT_EQ(arc.GetFileSize(std::string(300, 'n'), size), 0);
    Bytes buf(8);
    EXPECT_EQ(arc.Read(std::string(300, 'b'), buf.data(), buf.size()), 0);
}

TEST_F(ArchiveTest, SecondOpenReplacesTheDirectory)
{
    CArchive arc;
    arc.SetKey(kKey);
    ASSERT_EQ(arc.Open(Build("one.arc", {{"one.txt", FromString("1")}}, true)), 1);
    ASSERT_EQ(arc.Open(Build("two.arc", {{"two.txt", FromString("2")}}, true)), 1);
    EXPECT_EQ(ReadAll(arc, "one.txt"), Bytes{});
    EXPECT_EQ(ReadAll(arc, "two.txt"), FromString("2"));
}

TEST_F(ArchiveTest, MissingFileShowsTheBoxAtOpenAndAtEveryRead)
{
    CArchive arc;
    const std::string missing = m_dir + "/none.arc";
    EXPECT_EQ(arc.Open(missing), 0);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], missing + "ファイルが見当たりません\n");

    const std::string path = Build("gone.arc", {{"a.txt", FromString("a")}}, true);
    arc.SetKey(kKey);
    ASSERT_EQ(arc.Open(path), 1);
    fs::remove(path);
    Bytes buf(1);
    EXPECT_EQ(arc.Read("a.txt", buf.data(), buf.size()), 0);
    EXPECT_EQ(arc.Read("a.txt", buf.data(), buf.size()), 0);
    ASSERT_EQ(m_boxes.size(), 3u);
    EXPECT_EQ(m_boxes[2], path + "ファイルが見当たりません\n");
}

TEST_F(ArchiveTest, PathLongerThanTheLimitIsNotCutToFit)
{
    // The first kMaxPath bytes of the long path name an archive that
    // exists; the long path itself names none.
    const std::string prefix = m_dir + "/" + std::string(CArchive::kMaxPath - m_dir.size() - 1, 'p');
    ASSERT_EQ(prefix.size(), CArchive::kMaxPath);
    const std::string base = fs::path(prefix).filename().string();
    const std::string fits = Build(base, {{"a.txt", FromString("a")}}, true);
    ASSERT_EQ(fits, prefix);
    CArchive arc;
    arc.SetKey(kKey);
    ASSERT_EQ(arc.Open(fits), 1);
    const std::string longer = prefix + ".arc";
    EXPECT_EQ(arc.Open(longer), 0);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], longer + "ファイルが見当たりません\n");
}

// Damaged archives: every case is refused (or read safely) without a
// box, and without touching memory it does not own (run under ASan).
TEST_F(ArchiveTest, DamagedArchives)
{
    const Bytes data = FromString("some file contents, long enough to pack");
    struct Case {
        const char* what;
        bool packed;
        tools::ArcEntry entry;
        std::optional<std::uint32_t> count;
        bool opens;
        Bytes expected; // empty: refused
    };
    auto entry = [&](auto tweak) {
        tools::ArcEntry e{"f.bin", data};
        tweak(e);
        return e;
    };
    std::vector<Case> cases;
    cases.push_back({"count larger than the file", true, entry([](auto&) {}), 1000, false, {}});
    cases.push_back({"count whose index size wraps 32 bits", true, entry([](auto&) {}), 0x5D1745D2u, false, {}});
    cases.push_back({"offset past the end", false, entry([](auto& e) { e.offset = 1u << 30; }), {}, true, {}});
    cases.push_back({"stored bytes running past the end", true, entry([](auto& e) { e.stored = 5000; }), {}, true, {}});
    {
        Bytes expected(data.begin(), data.begin() + 10);
        cases.push_back({"stored size above the size", false, entry([](auto& e) { e.size = 10; }), {}, true, expected});
    }
    {
        // A stored size below the size reads what there is, then zeros.
        Bytes expected(data.begin(), data.begin() + 4);
        expected.resize(data.size(), 0);
        cases.push_back({"stored size below the size", false, entry([](auto& e) { e.stored = 4; }), {}, true, expected});
    }
    cases.push_back({"packed size implausible for its stored bytes", true,
                     entry([](auto& e) { e.size = 1u << 20; }), {}, true, {}});
    cases.push_back({"size above the cap", false, entry([](auto& e) { e.size = 0xFFFFFFF0u; }), {}, true, {}});
    cases.push_back({"packed stream ending early", true, entry([&](auto& e) {
                         Bytes packed = tools::LzssPack(data);
                         packed.resize(packed.size() - 3);
                         e.storedBytes = packed;
                     }),
                     {}, true, {}});

    for (Case& c : cases) {
        tools::ArcOptions options;
        options.packed = c.packed;
        options.key = kKey;
        options.count = c.count;
        auto bytes = tools::BuildArchive({c.entry}, options);
        ASSERT_TRUE(bytes) << c.what;
        CArchive arc;
        arc.SetKey(kKey);
        ASSERT_EQ(arc.Open(Write("bad.arc", *bytes)), c.opens ? 1 : 0) << c.what;
        if (!c.opens)
            continue;
        std::uint32_t size = 0;
        if (arc.GetFileSize("f.bin", size)) {
            Bytes out(size);
            const int ok = arc.Read("f.bin", out.data(), out.size());
            EXPECT_EQ(ok, c.expected.empty() ? 0 : 1) << c.what;
            if (ok) {
                EXPECT_EQ(out, c.expected) << c.what;
            }
        } else {
            EXPECT_TRUE(c.expected.empty()) << c.what;
            Bytes out(64);
            EXPECT_EQ(arc.Read("f.bin", out.data(), out.size()), 0) << c.what;
        }
    }
    // Files too short for a header.
    for (const Bytes& shortFile : {Bytes{}, Bytes{1, 0, 0}, Bytes{0, 0, 0, 0, 1, 0, 0}}) {
        CArchive arc;
        EXPECT_EQ(arc.Open(Write("short.arc", shortFile)), 0);
    }
    EXPECT_TRUE(m_boxes.empty());
}

// Found by fuzzing: an entry that claims size 0 but has stored bytes.
TEST_F(ArchiveTest, EntryOfSizeZeroReadsAsNothing)
{
    for (bool packed : {false, true}) {
        tools::ArcEntry e("zero", FromString("bytes"));
        e.size = 0;
        CArchive arc;
        arc.SetKey(kKey);
        ASSERT_EQ(arc.Open(Build("zero.arc", {e}, packed)), 1);
        std::uint32_t size = 7;
        EXPECT_EQ(arc.GetFileSize("zero", size), 1);
        EXPECT_EQ(size, 0u);
        EXPECT_EQ(arc.Read("zero", nullptr, 0), 1);
    }
}

TEST_F(ArchiveTest, ReadRefusesABufferSmallerThanTheFile)
{
    CArchive arc;
    arc.SetKey(kKey);
    ASSERT_EQ(arc.Open(Build("small.arc", {{"f", FromString("twelve bytes")}}, true)), 1);
    Bytes out(11);
    EXPECT_EQ(arc.Read("f", out.data(), out.size()), 0);
}

TEST_F(ArchiveTest, CacheOffUnpacksEveryTimeAndStaysEmpty)
{
    const std::string path = Build("c.arc", {{"f.txt", FromString("original bytes")}}, true);
    CArchive arc;
    arc.SetKey(kKey);
    arc.GetCache().SetLimit(0);
    ASSERT_EQ(arc.Open(path), 1);
    EXPECT_EQ(ReadAll(arc, "f.txt"), FromString("original bytes"));
    EXPECT_EQ(arc.GetCache().GetCount(), 0u);

    // Change the stored bytes in place: with the cache off the second read
    // unpacks anew and sees the change.
    auto changed = tools::BuildArchive({{"f.txt", FromString("ORIGINAL BYTES")}}, {true, kKey});
    Write("c.arc", *changed);
    EXPECT_EQ(ReadAll(arc, "f.txt"), FromString("ORIGINAL BYTES"));
    EXPECT_EQ(arc.GetCache().GetCount(), 0u);
    EXPECT_EQ(arc.GetCache().GetTotal(), 0u);
}

TEST_F(ArchiveTest, CacheOnServesRepeatedReads)
{
    const std::string path = Build("c.arc", {{"F.txt", FromString("original bytes")}}, true);
    CArchive arc;
    arc.SetKey(kKey);
    ASSERT_EQ(arc.Open(path), 1);
    EXPECT_EQ(ReadAll(arc, "f.txt"), FromString("original bytes"));
    ASSERT_EQ(arc.GetCache().GetCount(), 1u);
    EXPECT_EQ(arc.GetCache().GetEntries()[0].name, "f.txt");

    auto changed = tools::BuildArchive({{"F.txt", FromString("ORIGINAL BYTES")}}, {true, kKey});
    Write("c.arc", *changed);
    EXPECT_EQ(ReadAll(arc, "F.TXT"), FromString("original bytes")) << "a hit copies the cached bytes";
    EXPECT_EQ(arc.GetCache().GetEntries()[0].hits, 1u);
}

TEST(ArcCache, SortsByHitsThenNewestAndTrimsTheLeastUsed)
{
    platform::ManualClock clock(100);
    platform::ScopedClock scoped(clock);
    CArcCache cache;
    cache.SetLimit(30);
    const Bytes ten(10, 1);
    cache.Add("a", ten.data(), 10);
    clock.Advance(5);
    cache.Add("b", ten.data(), 10);
    clock.Advance(5);
    cache.Add("c", ten.data(), 10);
    cache.Add("c", ten.data(), 10); // already held: nothing
    EXPECT_EQ(cache.GetTotal(), 30u);

    Bytes out(10);
    cache.CopyOut(cache.Find("a"), out.data(), 10);
    cache.CopyOut(cache.Find("a"), out.data(), 10);
    cache.CopyOut(cache.Find("b"), out.data(), 10);
    auto names = [&] {
        std::string s;
        for (const auto& e : cache.GetEntries())
            s += e.name;
        return s;
    };
    EXPECT_EQ(names(), "abc");

    // Among equal hits the newer stamp wins: d (new, 0 hits) sorts before
    // c only after the trim has dropped the last entry, c.
    clock.Advance(5);
    cache.Add("d", ten.data(), 10);
    EXPECT_EQ(names(), "abd");
    EXPECT_EQ(cache.GetTotal(), 30u);
    EXPECT_FALSE(cache.Contains("c"));

    // A file larger than the whole limit: the trim before it is appended
    // empties the cache, and the file itself is not kept.
    const Bytes big(31, 2);
    cache.Add("big", big.data(), 31);
    EXPECT_FALSE(cache.Contains("big"));
    EXPECT_EQ(cache.GetCount(), 0u);
    EXPECT_EQ(cache.GetTotal(), 0u);

    cache.Add("a", ten.data(), 10);
    cache.Clear();
    EXPECT_EQ(cache.GetCount(), 0u);
    EXPECT_EQ(cache.GetTotal(), 0u);

    cache.SetLimit(0);
    cache.Add("a", ten.data(), 10);
    EXPECT_EQ(cache.GetCount(), 0u);
}

} // namespace
