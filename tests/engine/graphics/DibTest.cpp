/*
 * Tests loading, saving and painting of 24-bit pictures held top-down in rows padded to four
 * bytes, with alpha kept in a plane of its own. Most files are encoded in memory from seeded
 * random pictures, loaded, and compared byte by byte with their source. Broken files are made by
 * patching or shortening a good one, and must leave the DIB empty. The shared log is used to tell
 * which check refused a file, so it is overwritten with a marker before such loads. The last tests
 * cover painting through an in-memory screen and the process-wide MMX switch.
 */
#include "engine/graphics/CDIB.h"
#include "engine/util/CLogFile.h"
#include "platform/display/PixelFormat.h"
#include "platform/display/Presenter.h"
#include "platform/win/WinMessages.h"
#include "tools/picture/BmpWriter.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

// The same seed gives the same picture, so a failure can be repeated. Without alpha the alpha
// vector stays empty.
tools::Picture RandomPicture(int w, int h, unsigned seed, bool alpha)
{
    std::mt19937 random(seed);
    tools::Picture p(w, h);
    for (auto& b : p.bgr)
        b = static_cast<std::uint8_t>(random());
    if (alpha) {
        p.alpha.resize(static_cast<std::size_t>(w) * h);
        for (auto& a : p.alpha)
            a = static_cast<std::uint8_t>(random());
    }
    return p;
}

int Load(CDIB& dib, const std::vector<std::uint8_t>& file) { return dib.LoadBmp(file.data(), 0, file.size()); }

// Compares 3 * width bytes of each row and leaves out the padding, which the picture does not
// have. A failing ASSERT here ends this helper only; the calling test goes on.
void ExpectPixels(const CDIB& dib, const tools::Picture& p)
{
    ASSERT_EQ(dib.GetWidth(), p.width);
    ASSERT_EQ(dib.GetHeight(), p.height);
    for (int y = 0; y < p.height; ++y)
        ASSERT_EQ(std::memcmp(dib.GetRow(y), p.bgr.data() + static_cast<std::size_t>(y) * p.width * 3, 3 * p.width), 0)
            << "row " << y;
}

// One folder per process, shared by the tests of a run. Creating it again when it already exists
// does no harm.
std::filesystem::path TempDir()
{
    auto dir = std::filesystem::temp_directory_path() / ("moriha2_dib_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

TEST(Dib, Reads24BitFilesOfEveryRowPadding)
{
    // Widths 1 to 5 need 1, 2, 3, 0 and 1 bytes of padding, so each possible length occurs.
    for (int w = 1; w <= 5; ++w)
        for (int h = 1; h <= 3; ++h) {
            SCOPED_TRACE(testing::Message() << w << "x" << h);
            const tools::Picture p = RandomPicture(w, h, w * 10 + h, true);
            CDIB plain;
            ASSERT_EQ(Load(plain, tools::EncodeBmp(p, tools::BmpKind::Rgb24)), 0);
            ExpectPixels(plain, p);
            // Rounds up to a multiple of four: width 5 has 15 bytes, 15 + 3 = 18, and clearing the
            // low two bits gives 16.
            EXPECT_EQ(plain.GetStride(), (3 * w + 3) & ~3);
            EXPECT_EQ(plain.HasAlpha(), 0);
            // The image size leaves the padding out: 5x3 reports 45 although its rows take 48
            // bytes.
            EXPECT_EQ(plain.GetImageSize(), 3 * w * h);
            // A file without alpha still gets an alpha plane of full size, filled with zeros.
            // HasAlpha is what tells the two cases apart.
            const CAlphaPlane& blank = plain.GetAlphaPlane();
            ASSERT_EQ(blank.GetWidth(), w);
            for (int i = 0; i < w * h; ++i)
                ASSERT_EQ(blank.GetBits()[i], 0);

            CDIB withAlpha;
            ASSERT_EQ(Load(withAlpha, tools::EncodeBmp(p, tools::BmpKind::Rgb24Alpha)), 0);
            ExpectPixels(withAlpha, p);
            EXPECT_EQ(withAlpha.HasAlpha(), 1);
            ASSERT_EQ(std::memcmp(withAlpha.GetAlphaPlane().GetBits(), p.alpha.data(), p.alpha.size()), 0);

            CDIB wide;
            // The fourth byte of each pixel must move to the alpha plane, leaving three-byte
            // pixels in the rows.
            ASSERT_EQ(Load(wide, tools::EncodeBmp(p, tools::BmpKind::Rgba32)), 0);
            ExpectPixels(wide, p);
            EXPECT_EQ(wide.HasAlpha(), 1);
            ASSERT_EQ(std::memcmp(wide.GetAlphaPlane().GetBits(), p.alpha.data(), p.alpha.size()), 0);
        }
}

TEST(Dib, PaddingBytesOfEachRowComeAlong)
{
    tools::Picture p(1, 2);
    std::vector<std::uint8_t> file = tools::EncodeBmp(p, tools::BmpKind::Rgb24);
    // Row 0 of the file is the bottom row; its padding byte is the 4th.
    file[54 + 3] = 0xAB;
    CDIB dib;
    ASSERT_EQ(Load(dib, file), 0);
    // The file header takes 54 bytes and a row of width 1 takes four. The file's first row is the
    // bottom one, which is row 1 of the DIB.
    EXPECT_EQ(dib.GetRow(1)[3], 0xAB);
}

// Every padding length (widths 1..8) of both 24-bit kinds: each DIB row is
// the file's whole row, padding bytes included.
TEST(Dib, WholeRowsWithTheirPaddingOfEveryWidthAndKind)
{
    std::mt19937 random(85);
    for (tools::BmpKind kind : {tools::BmpKind::Rgb24, tools::BmpKind::Rgb24Alpha})
        for (int w = 1; w <= 8; ++w)
            for (int h : {1, 3}) {
                SCOPED_TRACE(testing::Message() << w << "x" << h << (kind == tools::BmpKind::Rgb24 ? "" : " alpha"));
                std::vector<std::uint8_t> file = tools::EncodeBmp(RandomPicture(w, h, w * 7 + h, true), kind);
                const int stride = (3 * w + 3) & ~3;
                // Setting the lowest bit makes each padding byte nonzero, so padding that was
                // dropped and left at zero cannot pass. Widths 4 and 8 have no padding, and the
                // inner loop does nothing.
                for (int r = 0; r < h; ++r)
                    for (int i = 3 * w; i < stride; ++i)
                        file[54 + static_cast<std::size_t>(r) * stride + i] = static_cast<std::uint8_t>(random() | 1);
                CDIB dib;
                ASSERT_EQ(Load(dib, file), 0);
                ASSERT_EQ(dib.GetStride(), stride);
                // Row y of the DIB is row h - 1 - y of the file. All stride bytes are compared,
                // unlike in ExpectPixels.
                for (int y = 0; y < h; ++y)
                    ASSERT_EQ(std::memcmp(dib.GetRow(y), file.data() + 54 + static_cast<std::size_t>(h - 1 - y) * stride,
                                          stride),
                              0)
                        << "row " << y;
            }
}

TEST(Dib, ThirtyTwoBitFilesIgnoreTheAlphaMarker)
{
    const tools::Picture p = RandomPicture(3, 2, 9, true);
    std::vector<std::uint8_t> file = tools::EncodeBmp(p, tools::BmpKind::Rgba32);
    // Byte 6 announces an alpha block behind the rows of a 24-bit file. In a 32-bit file the alpha
    // lies in the pixels, and looking for an extra block would run past the end.
    file[6] = 1;
    CDIB dib;
    ASSERT_EQ(Load(dib, file), 0);
    ExpectPixels(dib, p);
    EXPECT_EQ(std::memcmp(dib.GetAlphaPlane().GetBits(), p.alpha.data(), p.alpha.size()), 0);
}

TEST(Dib, LoadOnALoadedDibChangesNothing)
{
    const tools::Picture p = RandomPicture(4, 4, 1, false);
    CDIB dib;
    ASSERT_EQ(Load(dib, tools::EncodeBmp(p, tools::BmpKind::Rgb24)), 0);
    EXPECT_EQ(Load(dib, tools::EncodeBmp(RandomPicture(2, 2, 2, false), tools::BmpKind::Rgb24)), 1);
    ExpectPixels(dib, p);
    // Unlike a second load, Create on a DIB that has a picture reports 0, but the old picture and
    // its size stay.
    EXPECT_EQ(dib.Create(9, 9, 1, 24), 0);
    EXPECT_EQ(dib.GetWidth(), 4);
}

// Writes v with its lowest byte first, as BMP header fields are stored. The vector is not grown,
// so at + 4 must not exceed its size.
void Put32(std::vector<std::uint8_t>& f, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        f[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

struct Damage {
    const char* what;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*apply)(std::vector<std::uint8_t>&);
};

TEST(Dib, DamagedFilesAreRefusedAsBadFormat)
{
    // The patched fields are the pixel offset at 10, header size at 14, width at 18, height at 22,
    // bit count at 28 and compression at 30. The good 5x3 file has 54 + 3 * 16 = 102 bytes, so an
    // offset of 60 puts its rows' end at 108. For 30000x30000 the rows need 2,700,000,000 bytes,
    // past the signed 32-bit range. The last entry supplies 5 alpha bytes where 15 are needed.
    const Damage damages[] = {
        {"empty", [](std::vector<std::uint8_t>& f) { f.clear(); }},
        {"headers only half there", [](std::vector<std::uint8_t>& f) { f.resize(30); }},
        {"one byte short", [](std::vector<std::uint8_t>& f) { f.pop_back(); }},
        {"8-bit", [](std::vector<std::uint8_t>& f) { f[28] = 8; }},
        {"16-bit", [](std::vector<std::uint8_t>& f) { f[28] = 16; }},
        {"offset past the end", [](std::vector<std::uint8_t>& f) { Put32(f, 10, 0xFFFFFFF0u); }},
        {"offset shifts rows past the end", [](std::vector<std::uint8_t>& f) { Put32(f, 10, 60); }},
        {"negative height", [](std::vector<std::uint8_t>& f) { Put32(f, 22, static_cast<std::uint32_t>(-2)); }},
        {"zero width", [](std::vector<std::uint8_t>& f) { Put32(f, 18, 0); }},
        {"negative width", [](std::vector<std::uint8_t>& f) { Put32(f, 18, static_cast<std::uint32_t>(-5)); }},
        {"huge width", [](std::vector<std::uint8_t>& f) { Put32(f, 18, 100000); }},
        {"size overflowing 32 bits", [](std::vector<std::uint8_t>& f) {
             Put32(f, 18, 30000);
             Put32(f, 22, 30000);
         }},
        {"compressed", [](std::vector<std::uint8_t>& f) { Put32(f, 30, 1); }},
        {"small information header", [](std::vector<std::uint8_t>& f) { Put32(f, 14, 12); }},
        {"alpha marker with a short alpha block", [](std::vector<std::uint8_t>& f) {
             f[6] = 1;
             f.resize(f.size() + 5);
         }},
    };
    const std::vector<std::uint8_t> good = tools::EncodeBmp(RandomPicture(5, 3, 4, false), tools::BmpKind::Rgb24);
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        // An exact-size copy, so a read past its end is caught by the sanitizer.
        std::vector<std::uint8_t> file = good;
        d.apply(file);
        std::vector<std::uint8_t> exact(file.begin(), file.end());
        CDIB dib;
        // Overwrites the last log line, so the message found below must come from this load.
        EngineLog().Printf("-");
        EXPECT_EQ(dib.LoadBmp(exact.empty() ? nullptr : exact.data(), 0, exact.size()), 3);
        // A refused file must not leave a half-built DIB behind: no bits, and not marked as
        // created.
        EXPECT_EQ(dib.GetBits(), nullptr);
        EXPECT_EQ(dib.IsCreated(), 0);
        EXPECT_NE(EngineLog().GetLast().find("CDIB::LoadBmp"), std::string::npos);
    }
    const std::vector<std::uint8_t> wide = tools::EncodeBmp(RandomPicture(5, 3, 4, true), tools::BmpKind::Rgba32);
    // One byte short in a 32-bit file means the alpha of the last pixel read is missing, which has
    // to be refused just like a short 24-bit row.
    std::vector<std::uint8_t> shortWide(wide.begin(), wide.end() - 1);
    CDIB dib;
    EXPECT_EQ(dib.LoadBmp(shortWide.data(), 0, shortWide.size()), 3);
}

TEST(Dib, BitFieldFilesLoadOnlyInBgraOrder)
{
    const tools::Picture p = RandomPicture(5, 3, 21, true);
    const tools::BmpMasks bgra;
    // The masks are given as red, green, blue, alpha. Red in 0x000000FF puts red into the first
    // byte of a pixel, the reverse of the B, G, R order the DIB keeps.
    const tools::BmpMasks rgba{0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000};
    const tools::BmpMasks argb{0x0000FF00, 0x00FF0000, 0xFF000000, 0x000000FF};
    const tools::BmpMasks wide565{0xF800, 0x07E0, 0x001F, 0};
    const tools::BmpMasks noAlpha{0x00FF0000, 0x0000FF00, 0x000000FF, 0};
    struct Case {
        const char* what;
        tools::BmpMasks masks;
        std::uint32_t infoSize;
        bool loads;
    };
    // Only the default masks load, whichever header size carries them. The last case has the right
    // colour masks but no alpha mask in a header with room for one, and is refused.
    const Case cases[] = {
        {"B, G, R after a 40-byte header", bgra, 40, true},
        {"B, G, R, A in a 56-byte header", bgra, 56, true},
        {"B, G, R, A in a 108-byte header", bgra, 108, true},
        {"B, G, R, A in a 124-byte header", bgra, 124, true},
        {"R, G, B after a 40-byte header", rgba, 40, false},
        {"R, G, B, A in a 108-byte header", rgba, 108, false},
        {"A, R, G, B in a 124-byte header", argb, 124, false},
        {"5-6-5 fields", wide565, 108, false},
        {"no alpha field", noAlpha, 108, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::uint8_t> file = tools::EncodeBitfieldBmp(p, c.masks, c.infoSize);
        CDIB dib;
        EngineLog().Printf("-");
        if (c.loads) {
            ASSERT_EQ(Load(dib, file), 0);
            ExpectPixels(dib, p);
            EXPECT_EQ(dib.HasAlpha(), 1);
            EXPECT_EQ(std::memcmp(dib.GetAlphaPlane().GetBits(), p.alpha.data(), p.alpha.size()), 0);
        } else {
            EXPECT_EQ(Load(dib, file), 3);
            EXPECT_EQ(dib.IsCreated(), 0);
            // Result 3 is shared by the other format errors, so the log text is what proves that
            // the masks caused the refusal.
            EXPECT_NE(EngineLog().GetLast().find("bit-field masks"), std::string::npos) << EngineLog().GetLast();
        }
    }
    // A file too short to hold its masks, whose rows start inside them.
    std::vector<std::uint8_t> file = tools::EncodeBitfieldBmp(tools::Picture(1, 1), bgra, 40);
    // With the rows at 54 and a length of 58 the single four-byte row fits exactly. The three
    // colour masks behind the 40-byte header would end at 66, so a check of the rows alone would
    // not notice the short file.
    Put32(file, 10, 54);
    file.resize(58);
    CDIB dib;
    EXPECT_EQ(Load(dib, file), 3);
    EXPECT_NE(EngineLog().GetLast().find("past the end"), std::string::npos) << EngineLog().GetLast();
}

TEST(Dib, SaveBmpReadsBackAndReportsFailure)
{
    const tools::Picture p = RandomPicture(5, 3, 11, false);
    CDIB dib;
    ASSERT_EQ(Load(dib, tools::EncodeBmp(p, tools::BmpKind::Rgb24)), 0);
    const std::string path = (TempDir() / "saved.bmp").string();
    ASSERT_EQ(dib.SaveBmp(path.c_str()), 0);
    std::vector<std::uint8_t> bytes;
    {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        // Must be an int: fgetc gives EOF as a value outside the byte range, and a byte of 0xFF
        // has to stay distinct from it.
        int c;
        while ((c = std::fgetc(f)) != EOF)
            bytes.push_back(static_cast<std::uint8_t>(c));
        std::fclose(f);
    }
    auto u32 = [&](std::size_t at) { return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (bytes[at + 3] << 24); };
    // 54 header bytes plus three rows of 15 bytes padded to 16, 102 in all.
    ASSERT_EQ(bytes.size(), 54u + 16u * 3u);
    EXPECT_EQ(u32(2), static_cast<int>(bytes.size()));
    // The image-size field is 3 x width x height, the padding left out.
    EXPECT_EQ(u32(34), 3 * 5 * 3);
    std::vector<std::uint8_t> expected = tools::EncodeBmp(p, tools::BmpKind::Rgb24);
    // The size field was checked above by itself, so it is copied over. All other bytes, padding
    // included, must then match the encoder's output.
    std::copy_n(bytes.begin() + 34, 4, expected.begin() + 34);
    EXPECT_EQ(bytes, expected);
    CDIB back;
    ASSERT_EQ(back.Read(path.c_str(), nullptr), 0);
    ExpectPixels(back, p);
    // The name kept after reading is the file name without its folder.
    EXPECT_STREQ(back.GetName(), "saved.bmp");

    EXPECT_EQ(dib.SaveBmp("/nonexistent-folder/x.bmp"), 1);
    CDIB empty;
    // A DIB without a picture fails with the same 1 as a path that cannot be opened.
    EXPECT_EQ(empty.SaveBmp(path.c_str()), 1);
}

TEST(Dib, ReadByFileKeepsTheCurrentFolderAndCutsLongNames)
{
    const auto dir = TempDir();
    const std::string path = (dir / "pic.bmp").string();
    ASSERT_TRUE(tools::WriteBytes(path, tools::EncodeBmp(RandomPicture(2, 2, 3, false), tools::BmpKind::Rgb24)));
    const auto before = std::filesystem::current_path();
    CDIB dib;
    ASSERT_EQ(dib.Read(path.c_str(), nullptr), 0);
    EXPECT_EQ(std::filesystem::current_path(), before);

    CDIB missing;
    EXPECT_EQ(missing.Read((dir / "none.bmp").string().c_str(), nullptr), 1);
    EXPECT_EQ(missing.Read(nullptr, nullptr), 1);
    // Failed reads leave the name a new DIB starts with.
    EXPECT_STREQ(missing.GetName(), "none");

    const std::string longName(300, 'n');
    // The file gets a name of 200 characters, and all 200 are expected back from GetName.
    const std::string longPath = (dir / (longName.substr(0, 200))).string();
    ASSERT_TRUE(tools::WriteBytes(longPath, tools::EncodeBmp(RandomPicture(2, 2, 3, false), tools::BmpKind::Rgb24)));
    CDIB named;
    ASSERT_EQ(named.Read(longPath.c_str(), nullptr), 0);
    EXPECT_EQ(std::strlen(named.GetName()), 200u);
}

TEST(Dib, ReleaseClearsEverything)
{
    CDIB dib;
    EXPECT_STREQ(dib.GetName(), "none");
    ASSERT_EQ(dib.Create(3, 3, 1, 24), 0);
    EXPECT_STREQ(dib.GetName(), "none");
    EXPECT_EQ(dib.ReleaseDib(), 0);
    EXPECT_EQ(dib.GetBits(), nullptr);
    EXPECT_EQ(dib.GetWidth(), 0);
    // After a release the name is the empty string, not the "none" of a new DIB.
    EXPECT_EQ(dib.GetName()[0], 0);
    EXPECT_TRUE(dib.GetAlphaPlane().IsEmpty());
    EXPECT_EQ(dib.Create(0, 3, 1, 24), 1);
}

TEST(Dib, PixelAddressBounds)
{
    // Width 5 and height 4 make 4,3 the last valid pixel. Its address is three rows of 16 bytes
    // plus 4 * 3 = 12 bytes into the bits. One step beyond any edge has to give null.
    CDIB dib;
    ASSERT_EQ(dib.Create(5, 4, 1, 24), 0);
    EXPECT_EQ(dib.PixelAddress(5, 0), nullptr);
    EXPECT_EQ(dib.PixelAddress(0, -1), nullptr);
    EXPECT_EQ(dib.PixelAddress(-1, 0), nullptr);
    EXPECT_EQ(dib.PixelAddress(0, 4), nullptr);
    EXPECT_EQ(dib.PixelAddress(4, 3), dib.GetBits() + 3 * dib.GetStride() + 12);
}

TEST(Dib, PaintShowsThePictureInTheWindowsFormat)
{
    // The DIB is not handed this screen directly; both are given the same null window handle. The
    // window is larger than the picture, so there are pixels the paint should not touch.
    platform::MemoryPresenter screen(nullptr, 8, 4, platform::kPixelFormat565);
    CDIB dib;
    ASSERT_EQ(dib.Create(5, 3, 1, 24), 0);
    dib.FillRect(0, 0, 5, 3, 0, 255, 0);
    EXPECT_EQ(dib.OnMessage(nullptr, WM_MOUSEMOVE, 0, 0), 0);
    // A message other than a paint request must not present anything.
    EXPECT_EQ(screen.GetPresentCount(), 0);
    EXPECT_EQ(dib.OnMessage(nullptr, WM_PAINT, 0, 0), 0);
    EXPECT_EQ(screen.GetPresentCount(), 1);
    EXPECT_EQ(screen.GetLastRect(), (RECT{0, 0, 5, 3}));
    std::uint16_t px;
    // Row 2 at byte 8 is pixel 4, the last of the 5x3 picture, at two bytes per pixel. Pure green
    // fills the middle six bits, which is 0x07E0. Byte 10 is the first pixel to the right of the
    // picture and stays 0.
    std::memcpy(&px, screen.GetPicture() + 2 * screen.GetPitch() + 8, 2);
    EXPECT_EQ(px, 0x07E0);
    std::memcpy(&px, screen.GetPicture() + 2 * screen.GetPitch() + 10, 2);
    EXPECT_EQ(px, 0);
}

TEST(Dib, MmxOverrideSurvivesConstruction)
{
    // The override is process-wide. Each block constructs and destroys a DIB, so a constructor
    // that detects the processor again must still respect the forced value.
    CDIB::SetMmxOverride(0);
    { CDIB dib; }
    EXPECT_EQ(CDIB::IsMmxAvailable(), 0);
    CDIB::SetMmxOverride(1);
    { CDIB dib; }
    EXPECT_EQ(g_bMmx, 1);
    // -1 gives the choice back to detection, which also keeps the forced value from reaching tests
    // that run later.
    CDIB::SetMmxOverride(-1);
    { CDIB dib; }
    // Every x86-64 processor has MMX.
    EXPECT_EQ(g_bMmx, 1);
}

}  // namespace
