// The only font-dependent pictures of the text: one strip per glyph style
// at 24 pixels and one vertical column, drawn with IPA Gothic through
// FreeType, each composed over a backdrop by its alpha as the game shows a
// text layer. Everything else about glyphs is tested on the box-drawing fake.
//
// After a deliberate change of the rasterising (or a new FreeType),
// regenerate them and look at them:
//
//   MORIHA2_UPDATE_GOLDENS=1 build/tests/game/presentation/text/test_presentation_text_golden
#include "game/presentation/text/CTextRenderer.h"
#include "platform/font/FreeTypeGlyphSource.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/CDirectDrawSurface.h"

namespace {

// Pixels are packed as red, green, blue, row after row without padding, so rgb holds width *
// height * 3 bytes.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
    // Compares the size and every byte, with no tolerance: one channel off by one makes a golden
    // fail.
    bool operator==(const Picture&) const = default;
};

bool WritePng(const std::string& path, const Picture& p)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here with a nonzero value, so this must come before
    // the calls that write.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(p.width), static_cast<png_uint_32>(p.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < p.height; ++y)
        png_write_row(png, const_cast<png_bytep>(&p.rgb[static_cast<std::size_t>(y) * p.width * 3]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered data may reach the disk only now, so a failed close counts as a failed write.
    return std::fclose(file) == 0;
}

bool ReadPng(const std::string& path, Picture* p)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    // Has to be set before the buffer is sized, since PNG_IMAGE_SIZE depends on it; libpng
    // converts the file to this format while reading.
    image.format = PNG_FORMAT_RGB;
    p->width = static_cast<int>(image.width);
    p->height = static_cast<int>(image.height);
    p->rgb.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows, which is how Picture keeps them.
    const bool ok = png_image_finish_read(&image, nullptr, p->rgb.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

// The text layer over a backdrop, blended by its alpha.
Picture Compose(CDirectDrawSurface& s)
{
    const std::uint8_t back[3] = {70, 90, 120};
    Picture p;
    p.width = s.GetWidth();
    p.height = s.GetHeight();
    p.rgb.resize(static_cast<std::size_t>(p.width) * p.height * 3);
    const std::uint8_t* bits = s.Lock();
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            // Rows are stepped by the pitch, which can be larger than width * 4.
            const std::uint8_t* px = bits + static_cast<std::ptrdiff_t>(y) * s.GetPitch() + x * 4;
            // Opacity comes from the surface's separate alpha plane, not from the fourth byte of
            // the pixel.
            const int a = s.GetAlphaPlane().GetLine(y)[x];
            // The surface stores blue first, so the channels are turned round to match the
            // backdrop and the PNG.
            const std::uint8_t channels[3] = {px[2], px[1], px[0]};
            // Alpha 255 gives the text colour and 0 the backdrop. White at alpha 128 over red 70
            // gives (255 * 128 + 70 * 127) / 255 = 162, rounded down.
            for (int k = 0; k < 3; ++k)
                p.rgb[(static_cast<std::size_t>(y) * p.width + x) * 3 + k] =
                    static_cast<std::uint8_t>((channels[k] * a + back[k] * (255 - a)) / 255);
        }
    s.Unlock();
    return p;
}

class TextGoldenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_source = platform::FreeTypeGlyphSource::Create();
        // A skip in SetUp keeps the test body from running, so a machine without the font reports
        // no failure.
        if (!m_source)
            GTEST_SKIP() << "no Japanese font installed";
        ASSERT_EQ(m_renderer.Init(m_source.get()), 1);
    }

    std::unique_ptr<CDirectDrawSurface> Layer(int w, int h)
    {
        auto s = std::make_unique<CDirectDrawSurface>();
        // Create returns 0 on success. EXPECT is used because ASSERT cannot return from a function
        // with a result.
        EXPECT_EQ(s->Create(w, h, CDirectDrawSurface::kCapsSystemMemory, 8888), 0);
        s->Fill(0, 0, 0);
        // Alpha starts at zero, so pixels the text does not touch show the plain backdrop.
        s->GetAlphaPlane().Fill(0);
        return s;
    }

    void Check(const std::string& name, CDirectDrawSurface& layer)
    {
        const Picture got = Compose(layer);
        const std::string path = std::string(MORIHA2_TEXT_GOLDEN_DIR) + "/" + name + ".png";
        // In update mode the picture is written and nothing is compared, so the test passes
        // whatever was drawn.
        if (std::getenv("MORIHA2_UPDATE_GOLDENS")) {
            ASSERT_TRUE(WritePng(path, got)) << path;
            return;
        }
        Picture want;
        ASSERT_TRUE(ReadPng(path, &want)) << path << " (regenerate with MORIHA2_UPDATE_GOLDENS=1)";
        EXPECT_TRUE(got == want) << name << " differs from " << path;
    }

    // Declared before the renderer, which was given its raw pointer, and therefore destroyed after
    // it.
    std::unique_ptr<platform::FreeTypeGlyphSource> m_source;
    CTextRenderer m_renderer;
};

// The page look: weight 1000 as pages are rendered, white text, 24 pixels.
TEST_F(TextGoldenTest, OneStripPerStyle)
{
    // The names double as file names of the goldens, so renaming one means renaming its picture.
    const struct {
        int mode;
        const char* name;
    } styles[] = {{0, "strip_plain"}, {2, "strip_smooth"}, {3, "strip_edge"}, {4, "strip_smooth_edge"}};
    for (const auto& style : styles) {
        auto layer = Layer(440, 36);
        m_renderer.SetFace("ＭＳ ゴシック");
        m_renderer.SetWeight(10);
        m_renderer.SetSize(24, 24);
        m_renderer.SetColor(255, 255, 255);
        m_renderer.SetMode(style.mode);
        m_renderer.SetPos(4, 6);
        ASSERT_TRUE(m_renderer.DrawString(layer.get(), "霧の森に「ＡＢＣ」abc、漢字。ｶﾅ"));
        Check(style.name, *layer);
    }
}

// A column of vertical writing, one character at a time from the top.
TEST_F(TextGoldenTest, VerticalColumn)
{
    auto layer = Layer(36, 400);
    // The leading @ selects the vertical variant of the face, as in Windows font names.
    m_renderer.SetFace("@ＭＳ ゴシック");
    m_renderer.SetEscapement(270);
    m_renderer.SetWeight(10);
    m_renderer.SetSize(24, 24);
    m_renderer.SetColor(255, 255, 255);
    m_renderer.SetMode(4);
    const char* column[] = {"縦", "書", "き", "、", "「", "テ", "ス", "ト", "」", "ー", "。", "a", "b", "ぁ"};
    int y = 4;
    for (const char* c : column) {
        m_renderer.SetPos(6, y);
        ASSERT_TRUE(m_renderer.DrawString(layer.get(), c));
        // A first byte from 0x81 up marks a two-byte character here and moves down 24; 'a' and 'b'
        // move 12. Twelve full and two half steps end at 4 + 288 + 24 = 316, inside the layer's
        // 400.
        y += static_cast<unsigned char>(c[0]) >= 0x81 ? 24 : 12;
    }
    Check("vertical", *layer);
}

} // namespace
