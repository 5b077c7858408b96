/*
 * Exercises the surface manager: pixel format codes, the list of live surfaces, creation of the
 * primary and the remaking of lost surfaces. The fixture hands the manager a LosingDirectDraw,
 * which wraps off-screen surfaces in LosableSurface, so a test can raise the lost flag and then
 * call Reload or CheckSurfaceLost. Pictures come from small archives that MakeArchive writes to
 * the temporary directory and TearDown removes. Results are read back through PixelAt, which
 * relies on the 8888 format chosen in SetUp.
 */
#include "AppTestUtil.h"

#include "engine/archive/CArchive.h"
#include "engine/graphics/CDirectDrawSurface.h"
#include "tools/archive/ArcWriter.h"
#include "tools/picture/BmpWriter.h"

#include <filesystem>

namespace {

// A surface that can be told it was lost, over plain memory.
class LosableSurface final : public platform::DrawSurface {
public:
    explicit LosableSurface(std::unique_ptr<platform::DrawSurface> inner) : m_inner(std::move(inner)) {}
    std::int32_t GetSurfaceDesc(platform::SurfaceDesc* d) const override { return m_inner->GetSurfaceDesc(d); }
    std::int32_t Lock(platform::SurfaceDesc* d, bool wait) override { return m_inner->Lock(d, wait); }
    std::int32_t Unlock() override { return m_inner->Unlock(); }
    std::int32_t GetDC(platform::PixelView* dc) override { return m_inner->GetDC(dc); }
    std::int32_t ReleaseDC() override { return m_inner->ReleaseDC(); }
    // Reports success but leaves the lost flag alone, so a wrapper once marked lost stays lost. A
    // surface that later reads as not lost must therefore have a new wrapper.
    std::int32_t Restore() override { return platform::kDrawOk; }
    bool IsLost() const override { return lost; }
    bool lost = false;

private:
    std::unique_ptr<platform::DrawSurface> m_inner;
};

class LosingDirectDraw final : public platform::ScreenDirectDraw {
public:
    std::int32_t CreateSurface(int w, int h, std::uint32_t caps, int format,
                               std::unique_ptr<platform::DrawSurface>* out) override
    {
        const std::int32_t hr = ScreenDirectDraw::CreateSurface(w, h, caps, format, out);
        // The primary is passed on unwrapped, and so is the result of a failed call, where out may
        // hold nothing to wrap.
        if (hr == platform::kDrawOk && !(caps & platform::kCapsPrimarySurface)) {
            auto wrapped = std::make_unique<LosableSurface>(std::move(*out));
            ++made;
            *out = std::move(wrapped);
        }
        return hr;
    }
    int made = 0;
};

// The cast is unchecked: it holds only for an off-screen surface made through LosingDirectDraw,
// not for a primary. The pointer stays owned by s and goes stale when the surface is made again,
// so fetch it anew after a reload.
LosableSurface* Losable(CDirectDrawSurface& s) { return static_cast<LosableSurface*>(s.GetSurface()); }

std::uint32_t PixelAt(CDirectDrawSurface& s, int x, int y)
{
    // Steps four bytes per pixel, so s must be a 32-bit surface. The bytes lie blue, green, red
    // and the fourth is dropped, giving 0xRRGGBB: a fill with 40, 50, 60 reads as 0x28323C.
    const std::uint8_t* p = s.Lock() + y * s.GetPitch() + x * 4;
    const std::uint32_t v = p[0] | (p[1] << 8) | (p[2] << 16);
    s.Unlock();
    return v;
}

class DirectDrawManagerTest : public apptest::EngineFixture {
protected:
    void SetUp() override
    {
        auto dd = std::make_unique<LosingDirectDraw>();
        directDraw = dd.get();
        manager().SetDirectDrawForTest(std::move(dd));
        ASSERT_EQ(manager().Init(nullptr, 0, 0), 0);
        manager().SetFormat(8888);
    }
    CDirectDrawManager& manager() { return m_globals->GetDirectDrawManager(); }

    // An archive holding one 4 x 4 picture "pic.bmp" of one colour.
    std::string MakeArchive(const std::string& name, std::uint8_t r, std::uint8_t g, std::uint8_t b)
    {
        tools::Picture pic(4, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                pic.SetPixel(x, y, r, g, b);
        auto bytes = tools::BuildArchive({tools::ArcEntry("pic.bmp", tools::EncodeBmp(pic, tools::BmpKind::Rgb24))},
                                         tools::ArcOptions(false, "key"));
        // The process id keeps test runs in parallel from overwriting each other's files, and name
        // keeps the archives of one test apart.
        const std::string path = (std::filesystem::temp_directory_path() /
                                  ("ddm_" + std::to_string(::getpid()) + "_" + name + ".arc"))
                                     .string();
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this
        // method returns a string.
        EXPECT_TRUE(bytes && tools::WriteFileBytes(path, *bytes));
        m_files.push_back(path);
        return path;
    }
    void TearDown() override
    {
        for (const auto& f : m_files)
            std::filesystem::remove(f);
    }

    LosingDirectDraw* directDraw = nullptr;
    std::vector<std::string> m_files;
};

TEST_F(DirectDrawManagerTest, PixelFormatCodes)
{
    struct Row {
        std::uint32_t bits, r, g, b;
        int code;
    } rows[] = {
        {32, 0xFF0000, 0x00FF00, 0x0000FF, 8888}, {24, 0xFF0000, 0x00FF00, 0x0000FF, 888},
        {16, 0xF800, 0x07E0, 0x001F, 565},        {16, 0x7C00, 0x03E0, 0x001F, 555},
        {32, 0xFF0000, 0x00FF00, 0x0000FE, 0},    {24, 0xF800, 0x07E0, 0x001F, 0},
        {16, 0x001F, 0x07E0, 0xF800, 0},          {8, 0, 0, 0, 0},
    };
    // The rows with code 0 show that the match is exact: one bit missing from the blue mask,
    // 16-bit masks at 24 bits, red and blue swapped, and a depth of 8 are refused.
    for (const Row& row : rows)
        EXPECT_EQ(manager().PixelFormatCode({row.bits, row.r, row.g, row.b}), row.code) << row.bits << " " << row.b;
    CDirectDrawManager gdi;
    EXPECT_EQ(gdi.Init(nullptr, 0, 1), 1);
    EXPECT_EQ(gdi.PixelFormatCode({32, 0xFF0000, 0x00FF00, 0x0000FF}), 0);
}

TEST_F(DirectDrawManagerTest, SurfaceListHoldsEachLiveSurfaceOnce)
{
    const std::size_t before = CDirectDrawManager::GetSurfaceCount();
    CDirectDrawSurface a;
    ASSERT_EQ(manager().CreateSurface(&a, 8, 8, CDirectDrawSurface::kCapsSystemMemory), 0);
    // CreateSurface has already listed a, so registering it by hand must not add a second entry.
    CDirectDrawManager::RegisterSurface(&a);
    EXPECT_EQ(CDirectDrawManager::GetSurfaceCount(), before + 1);
    {
        CDirectDrawSurface b;
        ASSERT_EQ(b.Create(4, 4, CDirectDrawSurface::kCapsSystemMemory, 8888), 0);
        EXPECT_EQ(CDirectDrawManager::GetSurfaceCount(), before + 2);
    }
    EXPECT_EQ(CDirectDrawManager::GetSurfaceCount(), before + 1) << "a destroyed surface leaves the list";
    a.Release();
    EXPECT_EQ(CDirectDrawManager::GetSurfaceCount(), before);
    CDirectDrawSurface c;
    EXPECT_EQ(c.Load("missing.bmp", nullptr, 8888), 1);
    EXPECT_EQ(CDirectDrawManager::GetSurfaceCount(), before) << "a failed load registers nothing";
}

TEST_F(DirectDrawManagerTest, CreatePrimaryRefusesASurfaceThatHasOne)
{
    CDirectDrawSurface s;
    ASSERT_EQ(manager().CreateSurface(&s, 8, 8, CDirectDrawSurface::kCapsSystemMemory), 0);
    platform::DrawSurface* before = s.GetSurface();
    EXPECT_EQ(manager().CreatePrimary(&s), 1);
    EXPECT_EQ(s.GetSurface(), before);
    EXPECT_EQ(s.IsPrimary(), 0);
    CDirectDrawSurface primary;
    ASSERT_EQ(manager().CreatePrimary(&primary), 0);
    EXPECT_EQ(primary.IsPrimary(), 1);
    EXPECT_EQ(primary.GetMemoryCaps(), CDirectDrawSurface::kCapsVideoMemory);
    EXPECT_EQ(manager().GetFormat(), platform::DisplayFormatCode());
}

TEST_F(DirectDrawManagerTest, ReloadMakesOnlyLostSurfacesAgainFromTheirOwnArchive)
{
    // Both archives hold a pic.bmp, red in one and blue in the other, so the colour read back
    // tells which archive was used.
    CArchive pictures, other;
    pictures.SetKey("key");
    other.SetKey("key");
    ASSERT_EQ(pictures.Open(MakeArchive("pictures", 255, 0, 0)), 1);
    ASSERT_EQ(other.Open(MakeArchive("other", 0, 0, 255)), 1);
    manager().SetArchive(&pictures);

    CDirectDrawSurface fromOther, empty, kept;
    ASSERT_EQ(manager().LoadSurface(&fromOther, "pic.bmp", CDirectDrawSurface::kCapsSystemMemory, &other), 0);
    ASSERT_EQ(manager().CreateSurface(&empty, 4, 4, CDirectDrawSurface::kCapsSystemMemory), 0);
    ASSERT_EQ(manager().CreateSurface(&kept, 4, 4, CDirectDrawSurface::kCapsSystemMemory), 0);
    ASSERT_EQ(PixelAt(fromOther, 1, 1), 0x0000FFu);
    empty.Fill(10, 20, 30);
    kept.Fill(40, 50, 60);
    // Painted black first, so the blue found after the reload can only have been loaded again.
    fromOther.Fill(0, 0, 0);
    platform::DrawSurface* keptNative = kept.GetSurface();

    Losable(fromOther)->lost = true;
    Losable(empty)->lost = true;
    manager().Reload();
    EXPECT_EQ(EngineLog().GetLast(), "CDirectDrawManager::Reload");
    // Its picture again, from the archive it came from, not the picture archive.
    EXPECT_EQ(PixelAt(fromOther, 1, 1), 0x0000FFu);
    EXPECT_FALSE(Losable(fromOther)->IsLost());
    EXPECT_EQ(fromOther.GetFileName(), "pic.bmp");
    // Made again empty.
    EXPECT_EQ(PixelAt(empty, 1, 1), 0u);
    EXPECT_EQ(empty.GetWidth(), 4);
    // Not lost: untouched.
    EXPECT_EQ(kept.GetSurface(), keptNative);
    EXPECT_EQ(PixelAt(kept, 1, 1), 0x28323Cu);

    Losable(kept)->lost = true;
    // The same remaking is reached without calling Reload directly: the lost surface has no file,
    // so its 40, 50, 60 fill comes back as 0.
    manager().CheckSurfaceLost();
    EXPECT_NE(Losable(kept), nullptr);
    EXPECT_FALSE(Losable(kept)->IsLost());
    EXPECT_EQ(PixelAt(kept, 1, 1), 0u);
}

} // namespace
