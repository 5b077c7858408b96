// What presentation tests share: a task host with its manager and
// receiver list (frames run phase by phase, messages dispatched as the
// window would), the engine's mouse, and pictures packed into a picture
// archive that a file access opens.
#pragma once

#include "engine/core/CReceiverList.h"
#include "engine/core/CTaskHost.h"
#include "engine/core/CTaskManager.h"
#include "engine/graphics/CDirectDrawSurface.h"
#include "engine/util/CMouse.h"
#include "game/runtime/files/ArchiveConfig.h"
#include "game/runtime/files/CFileAccess.h"
#include "platform/win/WinMessages.h"
#include "tools/archive/ArcWriter.h"
#include "tools/picture/BmpWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace playtest {

class TestHost : public CTaskHost {
public:
    TestHost()
    {
        SetTaskHost(this);
        CMouse::ResetPos();
        m_mouse.Register();
    }
    ~TestHost() override { tasks.RemoveAll(); }
    CTaskManager& GetTaskManager() override { return tasks; }
    CReceiverList& GetReceiverList() override { return receivers; }

    // One frame as the game loop runs it.
    void Frame()
    {
        tasks.BeginFrame();
        tasks.Run(0);
        tasks.Run(1);
        tasks.EndFrame();
    }
    LRESULT Send(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) { return receivers.Dispatch(nullptr, msg, wParam, lParam); }
    void MoveMouse(int x, int y) { Send(WM_MOUSEMOVE, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y))); }
    void Click(int x, int y)
    {
        MoveMouse(x, y);
        Send(WM_LBUTTONDOWN, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
        Send(WM_LBUTTONUP, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
    }

    CTaskManager tasks;
    CReceiverList receivers;

private:
    CMouse m_mouse;
};

// A picture of one colour, with an alpha plane of one value when alpha >= 0.
inline tools::Picture Solid(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b, int alpha = -1)
{
    tools::Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.SetPixel(x, y, r, g, b);
    if (alpha >= 0)
        p.alpha.assign(static_cast<std::size_t>(w) * h, static_cast<std::uint8_t>(alpha));
    return p;
}

class PictureArchive {
public:
    PictureArchive()
    {
        char pattern[] = "/tmp/moriha2-play-XXXXXX";
        EXPECT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        m_files.SetReportSink([](std::string_view, std::string_view) {});
    }
    ~PictureArchive() { std::filesystem::remove_all(m_dir); }

    void Add(const std::string& name, const tools::Picture& p)
    {
        m_entries.emplace_back(name, tools::EncodeBmp(p, p.alpha.empty() ? tools::BmpKind::Rgb24 : tools::BmpKind::Rgb24Alpha));
    }
    CFileAccess& Open()
    {
        if (m_entries.empty())
            m_entries.emplace_back("placeholder.txt", std::vector<std::uint8_t>{'x'});
        const auto bytes = tools::BuildArchive(m_entries, {true, kDataArchiveKey});
        EXPECT_TRUE(bytes);
        const std::string path = m_dir + "/gra.arc";
        EXPECT_TRUE(tools::WriteFileBytes(path, *bytes));
        EXPECT_EQ(m_files.OpenArchive(kArchivePicture, path, kDataArchiveKey), 1);
        return m_files;
    }
    CFileAccess& Files() { return m_files; }

private:
    std::string m_dir;
    std::vector<tools::ArcEntry> m_entries;
    CFileAccess m_files;
};

} // namespace playtest
