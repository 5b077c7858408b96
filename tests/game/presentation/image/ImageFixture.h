// Pictures and animation files made at test time, packed into a picture
// and a data archive that a file access opens, as the game's are.
#pragma once

#include "engine/graphics/CDirectDrawSurface.h"
#include "game/runtime/files/ArchiveConfig.h"
#include "game/runtime/files/CFileAccess.h"
#include "tools/archive/ArcWriter.h"
#include "tools/picture/BmpWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace imagetest {

// A w x h picture whose pixel (x, y) is (r, g, b) = (x * 16 + 5, y * 16 + 9, 91) and whose alpha
// is a ramp, unless opaque.
inline tools::Picture Ramp(int w, int h, bool alpha)
{
    tools::Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.SetPixel(x, y, static_cast<std::uint8_t>(x * 16 + 5), static_cast<std::uint8_t>(y * 16 + 9), 91);
    if (alpha) {
        p.alpha.resize(static_cast<std::size_t>(w) * h);
        for (std::size_t i = 0; i < p.alpha.size(); ++i)
            p.alpha[i] = static_cast<std::uint8_t>(i * 37 % 256);
    }
    return p;
}

class Archives {
public:
    Archives()
    {
        char pattern[] = "/tmp/moriha2-image-XXXXXX";
        EXPECT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        m_files.SetReportSink([](std::string_view, std::string_view) {});
    }
    ~Archives() { std::filesystem::remove_all(m_dir); }

    void AddPicture(const std::string& name, const tools::Picture& p, tools::BmpKind kind)
    {
        m_pictures.emplace_back(name, tools::EncodeBmp(p, kind));
    }
    void AddData(const std::string& name, std::vector<std::uint8_t> bytes) { m_data.emplace_back(name, std::move(bytes)); }

    CFileAccess& Open(int code = 8888)
    {
        Pack("gra.arc", m_pictures, kArchivePicture);
        Pack("dat.arc", m_data, kArchiveData);
        m_files.SetSurfaceFormat(code);
        return m_files;
    }
    CFileAccess& Files() { return m_files; }

private:
    void Pack(const char* file, std::vector<tools::ArcEntry> entries, int index)
    {
        if (entries.empty())
            entries.emplace_back("placeholder.txt", std::vector<std::uint8_t>{'x'});
        const auto bytes = tools::BuildArchive(entries, {true, kDataArchiveKey});
        ASSERT_TRUE(bytes);
        const std::string path = m_dir + "/" + file;
        ASSERT_TRUE(tools::WriteFileBytes(path, *bytes));
        ASSERT_EQ(m_files.OpenArchive(index, path, kDataArchiveKey), 1);
    }

    std::string m_dir;
    std::vector<tools::ArcEntry> m_pictures, m_data;
    CFileAccess m_files;
};

} // namespace imagetest
