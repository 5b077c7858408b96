/*
 * Checks how an image object is loaded, given effects, animated and drawn, by comparing its output
 * with pictures built from direct surface calls. The fixture packs small generated pictures into
 * archives, opens them and hands the file access to the two managers. A typical test loads a
 * picture into the object, sets fields or calls setters, bakes the effect into a frame of the
 * object's surface, draws onto a fresh target and compares that with a second target drawn by
 * hand. The sequence counters and the random number sequence are shared beyond one object, so
 * tests that use them set them first. Zoom views get a fixture of their own with a random source
 * layer.
 */
#include "engine/util/StdRandom.h"
#include "game/presentation/image/CAnimeManager.h"
#include "game/presentation/image/CImageObjectManager.h"
#include "game/presentation/image/CObjectSurface.h"
#include "game/presentation/image/ImageEffect.h"
#include "tests/engine/pixels/BlitFixture.h"
#include "tests/game/presentation/image/ImageFixture.h"
#include "tools/anime/AnimeWriter.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using blittest::Pic;
using blittest::SnapVisible;
using imagetest::Archives;
using imagetest::Ramp;

TEST(ImageEffect, StoredLayout)
{
    // Every field gets a different value, and the numbers have different bytes, so a swapped field
    // or a wrong byte order shows up in the stored form.
    ImageEffect e;
    e.toneAmount = 1;
    e.toneRed = 2;
    e.toneGreen = 3;
    e.toneBlue = 4;
    e.reverse = 0x05060708;
    e.mono = 1;
    e.negaPosi = -2;
    e.SetOverlayName("over.bmp");
    e.overlayX = 0x0A0B0C0D;
    e.overlayY = -1;
    std::uint8_t bytes[ImageEffect::kStoredSize];
    // The buffer starts as 0xCC, so a byte that Write leaves alone cannot pass for a zero in the
    // name field.
    std::fill(std::begin(bytes), std::end(bytes), 0xCC);
    e.Write(bytes);
    // The four tone values take one byte each, then reverse, mono and negaPosi take four bytes
    // each, low byte first: 0x05060708 is stored as 8, 7, 6, 5 and -2 as 0xFE, 0xFF, 0xFF, 0xFF.
    // The name starts at byte 16.
    const std::uint8_t head[] = {1, 2, 3, 4, 8, 7, 6, 5, 1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 'o', 'v'};
    EXPECT_TRUE(std::equal(std::begin(head), std::end(head), bytes));
    EXPECT_EQ(bytes[16 + 8], 0) << "the name's terminator";
    EXPECT_EQ(bytes[275], 0) << "the name field is zero to its end";
    const std::uint8_t tail[] = {0x0D, 0x0C, 0x0B, 0x0A, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_TRUE(std::equal(std::begin(tail), std::end(tail), bytes + 276));

    // The round trip is compared as bytes, which covers all the fields at once, including the
    // unused rest of the name.
    const ImageEffect back = ImageEffect::Read(bytes);
    std::uint8_t again[ImageEffect::kStoredSize];
    back.Write(again);
    EXPECT_TRUE(std::equal(std::begin(bytes), std::end(bytes), again));
}

TEST(ImageEffect, ANameReadFromAFileEndsInsideItsField)
{
    // The name field is filled from byte 16 to byte 275 with no terminator, so Read has to end the
    // string itself. The last place becomes the terminator and the half character before it is
    // dropped, which leaves 258 of the 260 bytes.
    std::uint8_t bytes[ImageEffect::kStoredSize] = {};
    std::fill(bytes + 16, bytes + 276, 'x');
    bytes[16 + 258] = '\x82'; // a lead byte cut off by the field's end
    const ImageEffect e = ImageEffect::Read(bytes);
    EXPECT_EQ(std::string(e.overlayName).size(), 258u);
    EXPECT_EQ(e.overlayName[ImageEffect::kNameSize - 1], '\0');
}

TEST(ImageEffect, Emptiness)
{
    struct Row {
        const char* what;
        std::function<void(ImageEffect&)> set;
        bool empty;
    };
    // An overlay position means nothing without an overlay name, so it leaves the effect empty. A
    // tone colour counts even when its amount is 0.
    const Row rows[] = {
        {"nothing", [](ImageEffect&) {}, true},
        {"only the overlay position", [](ImageEffect& e) { e.overlayX = 3; e.overlayY = 4; }, true},
        {"only the reverse flag", [](ImageEffect& e) { e.reverse = 1; }, false},
        {"a tone colour without amount", [](ImageEffect& e) { e.toneBlue = 1; }, false},
        {"an overlay", [](ImageEffect& e) { e.SetOverlayName("a.bmp"); }, false},
        {"mono", [](ImageEffect& e) { e.mono = 1; }, false},
    };
    for (const Row& r : rows) {
        ImageEffect e;
        r.set(e);
        EXPECT_EQ(e.IsEmpty(), r.empty) << r.what;
    }
}

// One 8888 target, the picture archive with an opaque and an alpha picture
// and an overlay, and the two managers.
class ImageObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Pictures and data must be added before Open, because Open packs what has been collected
        // up to then.
        m_archives.AddPicture("opaque.bmp", Ramp(12, 10, false), tools::BmpKind::Rgb24);
        m_archives.AddPicture("alpha.bmp", Ramp(12, 10, true), tools::BmpKind::Rgb24Alpha);
        m_archives.AddPicture("alpha32.bmp", Ramp(7, 5, true), tools::BmpKind::Rgba32);
        tools::Picture overlay(4, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                overlay.SetPixel(x, y, 200, x == 0 ? 255 : 10, 20); // column 0 is pure green
        // The loop leaves column 0 at (200, 255, 20), which is not the key colour. These calls
        // make it exactly (0, 255, 0).
        overlay.SetPixel(0, 0, 0, 255, 0);
        overlay.SetPixel(0, 1, 0, 255, 0);
        overlay.SetPixel(0, 2, 0, 255, 0);
        // One constant alpha for all 4 x 3 pixels makes the overlay's plane easy to recognise
        // after it has been copied onto a picture with a ramp.
        overlay.alpha.assign(12, 77);
        m_archives.AddPicture("overlay.bmp", overlay, tools::BmpKind::Rgb24Alpha);
        m_archives.AddPicture("eyes.bmp", Ramp(8, 4, true), tools::BmpKind::Rgb24Alpha);
        // The two animation frames are the left and right 4 x 4 halves of the 8 x 4 picture.
        m_archives.AddData("blink.ani", tools::EncodeAnime({{0, 0, 4, 4, 0}, {4, 0, 4, 4, 0}}, "eyes.bmp"));
        m_archives.Open();
        ASSERT_EQ(m_target.Create(40, 30, CDirectDrawSurface::kCapsSystemMemory, 8888), 0);
        m_target.Fill(10, 20, 30);
        // The object gets its surface here because the managers are called with it directly. The
        // surface is built from the same file access and animation manager that they use.
        m_object.surface = std::make_unique<CObjectSurface>(m_archives.Files(), m_anime);
    }

    // A target like m_target as it was before anything was drawn.
    std::unique_ptr<CDirectDrawSurface> FreshTarget()
    {
        // Size, format and fill colour must stay the same as those of m_target in SetUp, since
        // tests compare the two kinds of target pixel by pixel.
        auto t = std::make_unique<CDirectDrawSurface>();
        EXPECT_EQ(t->Create(40, 30, CDirectDrawSurface::kCapsSystemMemory, 8888), 0);
        t->Fill(10, 20, 30);
        return t;
    }

    // The object's picture as loaded by itself, for drawing references.
    std::unique_ptr<CDirectDrawSurface> Picture(const char* name)
    {
        auto s = std::make_unique<CDirectDrawSurface>();
        m_archives.Files().LoadSurface(name, s.get());
        // Without this check, a picture that failed to load would give an empty reference and a
        // misleading comparison.
        EXPECT_GT(s->GetWidth(), 0) << name;
        return s;
    }

    // The order of these members matters. Both managers are built from the archives' file access,
    // and m_images also from m_anime, so these must exist first. The object comes last and is
    // therefore destroyed before the things its surface was built from.
    Archives m_archives;
    CAnimeManager m_anime{m_archives.Files()};
    CImageObjectManager m_images{m_archives.Files(), m_anime};
    CDirectDrawSurface m_target;
    ImageObject m_object;
};

TEST_F(ImageObjectTest, DrawChoosesTheBlitByZoomAlphaAndPlane)
{
    struct Row {
        const char* picture;
        int zoom;
        int alpha;
        std::function<void(CDirectDrawSurface& target, CDirectDrawSurface* picture)> expected;
    };
    // The expected sizes round down: 12 x 10 at 33 percent is 3.96 x 3.3, so 3 x 3. The alpha
    // blits take a scale where 1024 is full size: 50 percent is 512, 33 percent is 337 (337.92 cut
    // off) and 150 percent is 1536. The last argument of Blt is 0 for a plain copy and 2 for a
    // blend by the picture's alpha plane. Zoom 0 draws nothing, yet Draw still answers 1.
    const Row rows[] = {
        {"opaque.bmp", 100, 255, [](CDirectDrawSurface& t, CDirectDrawSurface* p) { t.Blt(3, 4, 12, 10, p, 0, 0, 0); }},
        {"alpha.bmp", 100, 255, [](CDirectDrawSurface& t, CDirectDrawSurface* p) { t.Blt(3, 4, 12, 10, p, 0, 0, 2); }},
        {"alpha32.bmp", 100, 255, [](CDirectDrawSurface& t, CDirectDrawSurface* p) { t.Blt(3, 4, 7, 5, p, 0, 0, 2); }},
        {"opaque.bmp", 50, 255,
         [](CDirectDrawSurface& t, CDirectDrawSurface* p) { t.StretchBlt(3, 4, 6, 5, p, 0, 0, 12, 10); }},
        {"opaque.bmp", 33, 255,
         [](CDirectDrawSurface& t, CDirectDrawSurface* p) { t.StretchBlt(3, 4, 3, 3, p, 0, 0, 12, 10); }},
        {"alpha.bmp", 50, 255, [](CDirectDrawSurface& t, CDirectDrawSurface* p) { t.ZoomAlphaBltAccum(3, 4, p, 512); }},
        {"alpha.bmp", 33, 255, [](CDirectDrawSurface& t, CDirectDrawSurface* p) { t.ZoomAlphaBltAccum(3, 4, p, 337); }},
        {"alpha.bmp", 100, 128,
         [](CDirectDrawSurface& t, CDirectDrawSurface* p) { t.ZoomBitBltAlpha(3, 4, p, 0, 0, 12, 10, 1024, 128, 0); }},
        {"alpha.bmp", 150, 40,
         [](CDirectDrawSurface& t, CDirectDrawSurface* p) { t.ZoomBitBltAlpha(3, 4, p, 0, 0, 12, 10, 1536, 40, 0); }},
        {"opaque.bmp", 0, 255, [](CDirectDrawSurface&, CDirectDrawSurface*) {}},
    };
    for (const Row& r : rows) {
        const std::string what = std::string(r.picture) + " zoom " + std::to_string(r.zoom) + " alpha " +
                                 std::to_string(r.alpha);
        auto target = FreshTarget();
        // One object serves all the rows, so picture, position, visibility, zoom, alpha and fade
        // are set again for each of them.
        m_images.Load(&m_object, r.picture);
        m_images.SetPos(&m_object, 3, 4);
        m_images.SetVisible(&m_object, 1);
        m_images.SetZoom(&m_object, r.zoom);
        m_object.alpha = r.alpha;
        // The rows with an alpha below 255 stand for a running fade, and they are the ones that
        // expect ZoomBitBltAlpha.
        m_object.tracks[ImageObject::kFade].active = r.alpha < 255;
        EXPECT_EQ(m_images.Draw(&m_object, target.get()), 1) << what;

        auto expected = FreshTarget();
        // The reference picture is read from the archive again, so nothing done to the object's
        // surface can leak into it. The temporary lives until the call has returned.
        r.expected(*expected, Picture(r.picture).get());
        EXPECT_EQ(SnapVisible(*target), SnapVisible(*expected)) << what << ": " << blittest::FirstDifference(SnapVisible(*target), SnapVisible(*expected));
    }
}

TEST_F(ImageObjectTest, VisibilityAndTheFade)
{
    m_images.Load(&m_object, "opaque.bmp");
    struct Row {
        int visible;
        int fading;
        int drawn;
    };
    // An object is drawn when it is visible or when its fade runs. Only hidden without a fade
    // gives 0.
    const Row rows[] = {{1, 0, 1}, {0, 0, 0}, {0, 1, 1}, {1, 1, 1}};
    for (const Row& r : rows) {
        auto target = FreshTarget();
        m_object.visible = r.visible;
        m_object.tracks[ImageObject::kFade].active = r.fading;
        m_object.alpha = 255; // a fade at 255 draws like a plain blit of an opaque picture
        EXPECT_EQ(m_images.Draw(&m_object, target.get()), r.drawn) << "visible " << r.visible << " fading " << r.fading;
        // The return value has to agree with the pixels: the target differs from a fresh one
        // exactly when Draw reported 1.
        EXPECT_EQ(SnapVisible(*target) == SnapVisible(*FreshTarget()), !r.drawn);
    }
    EXPECT_EQ(m_images.Draw(nullptr, &m_target), 0);
    // The object is made visible with no fade, so the draw mode is the only thing left that can
    // keep the target unchanged.
    m_object.drawMode = 7;
    m_object.visible = 1;
    m_object.tracks[ImageObject::kFade].active = 0;
    auto target = FreshTarget();
    m_images.Draw(&m_object, target.get());
    EXPECT_EQ(SnapVisible(*target), SnapVisible(*FreshTarget())) << "an unknown draw mode draws nothing";
}

TEST_F(ImageObjectTest, EffectsAreBakedNegaThenMonoThenTone)
{
    // The picture with an alpha plane is used so that the comparison also shows whether the plane
    // survives the filters.
    m_images.Load(&m_object, "alpha.bmp");
    m_object.effect.negaPosi = 1;
    m_object.effect.mono = 1;
    m_images.SetTone(&m_object, 200, 100, 50, 90);
    EXPECT_EQ(m_images.ApplyEffect(&m_object, m_object.effect, 0), 1);
    // effectFrame becomes 1 while the baked picture sits at frame index 0, so the field is not
    // itself an index into the frames.
    EXPECT_EQ(m_object.effectFrame, 1);
    CDirectDrawSurface* frame = m_object.surface->GetFrame(0);
    ASSERT_NE(frame, nullptr);

    auto reference = Picture("alpha.bmp");
    reference->NegaPosi();
    reference->MonoTone();
    // ColorBlend takes the amount first and then red, green and blue, whereas SetTone takes the
    // colour first and the amount last. Both calls mean amount 90 of (200, 100, 50).
    reference->ColorBlend(90, 200, 100, 50);
    EXPECT_EQ(SnapVisible(*frame), SnapVisible(*reference)) << blittest::FirstDifference(SnapVisible(*frame), SnapVisible(*reference));

    // If mono before nega gave the same pixels, the comparison above would prove nothing about the
    // order.
    auto otherOrder = Picture("alpha.bmp");
    otherOrder->MonoTone();
    otherOrder->NegaPosi();
    otherOrder->ColorBlend(90, 200, 100, 50);
    EXPECT_NE(SnapVisible(*otherOrder), SnapVisible(*reference)) << "the fixture tells the orders apart";

    // Effects are baked into a frame, which leaves the loaded picture as the source for a later
    // effect.
    auto main = Picture("alpha.bmp");
    EXPECT_EQ(SnapVisible(*m_object.surface->GetSurface()), SnapVisible(*main)) << "the picture itself is untouched";

    // What is drawn is the frame, by the picture's plane.
    auto target = FreshTarget();
    m_object.visible = 1;
    m_images.Draw(&m_object, target.get());
    auto expected = FreshTarget();
    // The object was never moved, so it is expected at (0, 0).
    expected->Blt(0, 0, 12, 10, reference.get(), 0, 0, 2);
    EXPECT_EQ(SnapVisible(*target), SnapVisible(*expected));
}

TEST_F(ImageObjectTest, AReverseOnlyEffectBuildsAnUnfilteredCopy)
{
    // The reverse flag alone makes the effect count as not empty, so a frame is built. Its pixels
    // still equal the loaded picture: baking does not mirror them.
    m_images.Load(&m_object, "opaque.bmp");
    m_object.effect.reverse = 1;
    EXPECT_EQ(m_images.ApplyEffect(&m_object, m_object.effect, 0), 1);
    ASSERT_NE(m_object.surface->GetFrame(0), nullptr);
    EXPECT_EQ(SnapVisible(*m_object.surface->GetFrame(0)), SnapVisible(*Picture("opaque.bmp")));

    // Applying an empty effect answers 0 and also sets effectFrame back to 0, so the earlier frame
    // is no longer selected.
    m_object.effect = ImageEffect{};
    EXPECT_EQ(m_images.ApplyEffect(&m_object, m_object.effect, 0), 0) << "an empty effect";
    EXPECT_EQ(m_object.effectFrame, 0);
}

TEST_F(ImageObjectTest, ResetKeepsMonoAcrossPictureChanges)
{
    // The fields fall into two groups: mono, offsetX, alpha and index outlast a change of picture,
    // while the tone set here with amount 4 does not.
    m_images.Load(&m_object, "opaque.bmp");
    m_object.effect.mono = 1;
    m_object.offsetX = 5;
    m_object.alpha = 99;
    m_object.index = 3;
    m_images.SetTone(&m_object, 1, 2, 3, 4);
    m_images.ApplyEffect(&m_object, m_object.effect, 0);

    m_images.Load(&m_object, "alpha.bmp");
    EXPECT_EQ(m_object.effectFrame, 0) << "a new picture is drawn plain until its effect is baked";
    EXPECT_EQ(m_object.effect.mono, 1);
    EXPECT_EQ(m_object.effect.toneAmount, 0) << "the tone is reset";
    EXPECT_EQ(m_object.offsetX, 5);
    EXPECT_EQ(m_object.alpha, 99);
    EXPECT_EQ(m_object.index, 3);
    EXPECT_EQ(m_images.GetZoom(&m_object), 100);
    EXPECT_EQ(m_object.surface->GetImageName(), "alpha.bmp");

    // The caller has to bake again after a load. Only mono is left in the effect by now, so the
    // reference is a grey picture without any tone.
    m_images.ApplyEffect(&m_object, m_object.effect, 0);
    auto grey = Picture("alpha.bmp");
    grey->MonoTone();
    EXPECT_EQ(SnapVisible(*m_object.surface->GetFrame(0)), SnapVisible(*grey));
}

TEST_F(ImageObjectTest, TheOverlayIsKeyedAndItsPlaneCopiedClipped)
{
    m_images.Load(&m_object, "alpha.bmp");
    // The overlay is 4 x 3 and the picture 12 x 10, so only columns 10 and 11 and rows 8 and 9
    // receive anything.
    m_images.SetEffectImage(&m_object, "overlay.bmp", 10, 8); // runs 2 columns and 1 row past the picture
    CDirectDrawSurface* frame = m_object.surface->GetFrame(0);
    ASSERT_NE(frame, nullptr);

    auto expected = Picture("alpha.bmp");
    auto overlay = Picture("overlay.bmp");
    // Colours are copied with mode 1, which leaves out pure green, but the alpha plane is copied
    // with mode 0, so keyed pixels still take the overlay's alpha.
    expected->Blt(10, 8, 4, 3, overlay.get(), 0, 0, 1);
    expected->GetAlphaPlane().Blt(10, 8, 4, 3, &overlay->GetAlphaPlane(), 0, 0, 0);
    const Pic got = SnapVisible(*frame);
    EXPECT_EQ(got, SnapVisible(*expected)) << blittest::FirstDifference(got, SnapVisible(*expected));
    // Pixel (11, 9) is number 119 in the picture, where the ramp gives 119 * 37 % 256 = 51, so a
    // 77 there can only come from the overlay.
    EXPECT_EQ(got.A(11, 9), 77) << "the overlay's plane";
    // Pixel (10, 9) lies under the overlay's green column. The picture's own green there is 9 * 16
    // + 9 = 153.
    EXPECT_NE(got.At(10, 9)[1], 255) << "pure green is keyed out";

    // The frame is rebuilt from the loaded picture, so the previous overlay is gone even though
    // the new one cannot be found.
    m_images.SetEffectImage(&m_object, "absent.bmp", 0, 0);
    EXPECT_EQ(SnapVisible(*m_object.surface->GetFrame(0)), SnapVisible(*Picture("alpha.bmp"))) << "a missing overlay is skipped";
    m_images.ClearEffectImage(&m_object);
    EXPECT_EQ(m_object.effectFrame, 0);
}

TEST_F(ImageObjectTest, AnEffectOnAnObjectWithoutPictureDrawsNothing)
{
    m_object.effect.mono = 1;
    // Reset keeps mono and asks for its frame, so effectFrame says 1 while GetFrame gives null.
    // Draw has to cope with that pair, and the target must stay as it was.
    m_images.Reset(&m_object); // no picture: the frame cannot be made
    EXPECT_EQ(m_object.effectFrame, 1);
    EXPECT_EQ(m_object.surface->GetFrame(0), nullptr);
    m_object.visible = 1;
    auto target = FreshTarget();
    m_images.Draw(&m_object, target.get());
    EXPECT_EQ(SnapVisible(*target), SnapVisible(*FreshTarget()));
}

TEST_F(ImageObjectTest, FramesOutsideTheListAreNull)
{
    m_images.Load(&m_object, "opaque.bmp");
    // Two frames make 0 and 1 the valid indexes, so -1 and 2 are the nearest ones outside.
    // Sub-frames are not made by this call, which is why index 0 is null there.
    m_object.surface->CreateFrames(2);
    EXPECT_EQ(m_object.surface->GetFrame(-1), nullptr);
    EXPECT_EQ(m_object.surface->GetFrame(2), nullptr);
    EXPECT_EQ(m_object.surface->GetSubFrame(0), nullptr);
    EXPECT_EQ(m_object.surface->DrawFrame(&m_target, 0, 0, 2, 255), 0);
    EXPECT_EQ(m_object.surface->ApplyEffect(5, ImageEffect{}), 0);
}

TEST_F(ImageObjectTest, ASequenceFrameBeyondAnObjectsOwnDrawsNothing)
{
    // The sequence position is shared by all CObjectSurface objects, so counts left by an earlier
    // draw would shift the frames expected below.
    CObjectSurface::ResetSequenceCounters();
    ImageObject longer, shorter;
    longer.surface = std::make_unique<CObjectSurface>(m_archives.Files(), m_anime);
    shorter.surface = std::make_unique<CObjectSurface>(m_archives.Files(), m_anime);
    // Builds a sequence of n entries with one surface for each, and a duration of 1 so that each
    // draw moves on by one frame.
    auto make = [&](int n) {
        std::vector<CObjectSurface::SequenceEntry> entries(static_cast<std::size_t>(n));
        std::vector<std::unique_ptr<CDirectDrawSurface>> surfaces;
        for (int i = 0; i < n; ++i) {
            entries[static_cast<std::size_t>(i)].duration = 1;
            surfaces.push_back(Picture("opaque.bmp"));
        }
        return std::make_pair(std::move(entries), std::move(surfaces));
    };
    auto [le, ls] = make(3);
    longer.surface->SetSequence(std::move(le), std::move(ls));
    longer.surface->SetZoom(100);
    auto [se, ss] = make(1);
    shorter.surface->SetSequence(std::move(se), std::move(ss));
    shorter.surface->SetZoom(100);
    for (ImageObject* o : {&longer, &shorter}) {
        o->drawMode = ImageObject::kDrawSequence;
        o->visible = 1;
    }
    m_images.Draw(&longer, &m_target); // tick 1: frame 1
    m_images.Draw(&longer, &m_target); // frame 2
    // Two draws of the longer object took the shared position from 0 to 2. The shorter object has
    // only index 0 and must handle a position that it did not advance itself.
    EXPECT_EQ(CObjectSurface::GetSequenceFrame(), 2);
    auto target = FreshTarget();
    m_images.Draw(&shorter, target.get()); // frame 2 is past its one entry
    EXPECT_EQ(SnapVisible(*target), SnapVisible(*FreshTarget()));
    // The counters outlive this test, so they are put back for whatever runs next.
    CObjectSurface::ResetSequenceCounters();
}

TEST_F(ImageObjectTest, TheAnimationIsDrawnHiddenAndRestartsAtRandom)
{
    m_images.Load(&m_object, "opaque.bmp");
    m_object.effect.mono = 1;
    m_images.ApplyEffect(&m_object, m_object.effect, 0);
    // The effect is baked before the animation is loaded, and the animation's picture takes on the
    // same mono filter.
    m_images.LoadAnime(&m_object, "blink.ani", 2, 3);
    ASSERT_EQ(m_object.surface->GetAnime().loaded, 1);
    auto grey = Picture("eyes.bmp");
    grey->MonoTone();
    EXPECT_EQ(SnapVisible(*m_object.surface->GetAnimeImage()), SnapVisible(*grey)) << "filtered like the picture";

    m_object.visible = 0;
    m_object.x = 10;
    m_object.y = 5;
    auto target = FreshTarget();
    m_images.DrawAnime(&m_object, target.get());
    auto expected = FreshTarget();
    // The place is 10 + 2 and 5 + 3, and the source is the first 4 x 4 frame, blended by its alpha
    // plane although the object is hidden.
    expected->Blt(12, 8, 4, 4, grey.get(), 0, 0, 2);
    EXPECT_EQ(SnapVisible(*target), SnapVisible(*expected)) << "drawn at the object's place plus the animation's offset";

    // Each draw takes one number of the shared sequence; a multiple of 100
    // puts the animation back to its first frame.
    StdSrand(12345);
    // The numbers are recorded first and the same seed is set again, so that draw i uses
    // numbers[i]. Any other call to StdRand between the second seeding and the loop would shift
    // the two against each other.
    std::vector<int> numbers;
    for (int i = 0; i < 400; ++i)
        numbers.push_back(StdRand());
    StdSrand(12345);
    // The draw above has already moved the animation on, so it is put back to frame 0, where the
    // model below starts.
    m_anime.Reset(m_object.surface->GetAnime());
    int frame = 0, restarts = 0;
    for (int i = 0; i < 400; ++i) {
        m_images.DrawAnime(&m_object, &m_target);
        // Two frames of one step each alternate...
        frame = frame == 0 ? 1 : 0;
        // ...unless the draw's number restarts the animation.
        if (numbers[static_cast<std::size_t>(i)] % 100 == 0) {
            frame = 0;
            ++restarts;
        }
        // The model holds the frame expected after the draw. The test stops at the first
        // difference, because later draws would carry the same error on.
        ASSERT_EQ(m_object.surface->GetAnime().frame, frame) << "draw " << i;
    }
    EXPECT_GT(restarts, 0) << "the seed gives restarts to see";
    m_images.ClearAnime(&m_object);
    EXPECT_EQ(m_object.surface->GetAnime().offsetX, 0);
    EXPECT_EQ(m_object.surface->GetAnime().loaded, 0);
}

TEST_F(ImageObjectTest, NullRecordsAnswerZero)
{
    // The manager's calls accept a null record and answer 0 or a null surface, so callers need no
    // check of their own for these.
    EXPECT_EQ(m_images.Reset(nullptr), 0);
    EXPECT_EQ(m_images.Load(nullptr, "opaque.bmp"), 0);
    EXPECT_EQ(m_images.SetVisible(nullptr, 1), 0);
    EXPECT_EQ(m_images.SetPos(nullptr, 1, 1), 0);
    EXPECT_EQ(m_images.SetTone(nullptr, 1, 1, 1, 1), 0);
    EXPECT_EQ(m_images.ApplyEffect(nullptr, ImageEffect{}, 0), 0);
    EXPECT_EQ(m_images.DrawAnime(nullptr, &m_target), 0);
    EXPECT_EQ(m_images.CreateZoom(nullptr), 0);
    EXPECT_EQ(m_images.DrawZoom(nullptr, &m_target), 0);
    EXPECT_EQ(m_images.GetSurface(nullptr), nullptr);
    EXPECT_EQ(m_images.IsValid(nullptr), 0);
}

// Adds a layer of random pixels for zoom views to take their picture from. The seed is fixed, so a
// failure can be repeated.
class ZoomViewTest : public ImageObjectTest {
protected:
    void SetUp() override
    {
        // The base set-up must run as well, since it opens the archives and prepares the objects
        // that these tests inherit.
        ImageObjectTest::SetUp();
        ASSERT_EQ(m_layers.Create(40, 30, CDirectDrawSurface::kCapsSystemMemory, 8888), 0);
        std::mt19937 rng(7);
        blittest::FillRandom(m_layers, rng);
    }
    CDirectDrawSurface m_layers;
};

TEST_F(ZoomViewTest, AViewStretchesItsSourceWithNegaAndTone)
{
    ZoomObject view;
    ASSERT_EQ(m_images.CreateZoom(&view), 1);
    ASSERT_NE(view.surface, nullptr);
    EXPECT_EQ(view.surface->GetSurface()->GetWidth(), 800);
    EXPECT_EQ(view.inUse, 1);
    EXPECT_EQ(view.visible, 0);
    // The source is 10 x 8 and the destination 20 x 16, so the picture is doubled. DrawZoom fills
    // the view's own surface from its top left corner, and the destination's position (5, 6)
    // matters only in DrawZoomScaled.
    m_images.SetZoomSource(view, 4, 2, 10, 8);
    m_images.SetZoomDest(view, 5, 6, 20, 16);
    view.visible = 1;
    view.effect.negaPosi = 1;
    view.effect.mono = 1; // not applied to views
    view.effect.toneAmount = 60;
    view.effect.toneRed = 255;
    m_images.DrawZoom(&view, &m_layers);

    CDirectDrawSurface expected;
    ASSERT_EQ(expected.Create(800, 600, CDirectDrawSurface::kCapsSystemMemory, 8888), 0);
    expected.StretchBlt(0, 0, 20, 16, &m_layers, 4, 2, 10, 8);
    // The negative covers the whole 800 x 600 surface, including the part outside the 20 x 16
    // picture, unlike the tone after it.
    expected.NegaPosi();
    // The tone goes only where the view shows its picture.
    expected.ColorBlendRect(0, 0, 20, 16, 60, 255, 0, 0);
    Pic got = SnapVisible(*view.surface->GetSurface()), want = SnapVisible(expected);
    // Only the colours are compared here, so the alpha planes are removed from both sides.
    got.alpha.clear();
    want.alpha.clear();
    EXPECT_TRUE(got == want);

    auto target = FreshTarget();
    m_images.DrawZoomScaled(view, target.get());
    auto drawn = FreshTarget();
    drawn->Blt(5, 6, 20, 16, &expected, 0, 0, 0);
    EXPECT_EQ(SnapVisible(*target), SnapVisible(*drawn));
}

TEST_F(ZoomViewTest, ARunningAlphaDrawsEvenAHiddenView)
{
    ZoomObject view;
    m_images.CreateZoom(&view);
    m_images.SetZoomSource(view, 0, 0, 40, 30);
    m_images.SetZoomDest(view, 0, 0, 40, 30);
    view.visible = 1;
    // The view is drawn once while visible, so that its surface holds a picture when it is hidden
    // below.
    m_images.DrawZoom(&view, &m_layers);
    view.visible = 0;
    view.alpha = 100;
    view.tracks[ZoomObject::kAlpha].active = 1;
    auto target = FreshTarget();
    m_images.DrawZoomScaled(view, target.get());
    auto expected = FreshTarget();
    // Source and destination have the same size, so the scale is 1024, and the view's alpha of 100
    // is used.
    expected->ZoomBitBltAlpha(0, 0, view.surface->GetSurface(), 0, 0, 40, 30, 1024, 100, 0);
    EXPECT_EQ(SnapVisible(*target), SnapVisible(*expected));
    // Guards against both targets being untouched, which the comparison above would accept.
    EXPECT_NE(SnapVisible(*target), SnapVisible(*FreshTarget()));

    view.tracks[ZoomObject::kAlpha].active = 0;
    target = FreshTarget();
    m_images.DrawZoomScaled(view, target.get());
    EXPECT_EQ(SnapVisible(*target), SnapVisible(*FreshTarget())) << "hidden and not fading";

    // A view without a surface is skipped quietly: both calls answer 1, even with its alpha track
    // running.
    ZoomObject bare; // never given a picture
    bare.tracks[ZoomObject::kAlpha].active = 1;
    bare.alpha = 200;
    EXPECT_EQ(m_images.DrawZoomScaled(bare, &m_target), 1);
    EXPECT_EQ(m_images.DrawZoom(&bare, &m_layers), 1);
}

} // namespace
