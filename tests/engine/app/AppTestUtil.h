// What the application tests share: the engine globals, a fake clock and
// memory presenters in place of the screen.
#pragma once

#include "engine/app/CDisplayMode.h"
#include "engine/app/CEngineGlobals.h"
#include "engine/util/CLogFile.h"
#include "platform/display/DisplayMode.h"
#include "platform/display/Presenter.h"
#include "platform/display/ScreenDirectDraw.h"
#include "platform/msgbox/MessageBox.h"
#include "platform/time/Clock.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/SdlInput.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace apptest {

class EngineFixture : public testing::Test {
protected:
    EngineFixture() : m_scope(m_clock)
    {
        platform::SetPresenterFactory([](HWND hwnd, int w, int h, int format) {
            return std::make_unique<platform::MemoryPresenter>(hwnd, w, h, format);
        });
        m_boxes = std::make_unique<platform::ScopedMessageBoxSink>(
            [this](const std::string& title, const std::string& text) { m_boxTexts.push_back(title + "|" + text); });
        platform::ThreadQueue().Clear();
        platform::ResetInputState();
        CDisplayMode::SetMenuHidden(0);
        m_globals = std::make_unique<CEngineGlobals>();
    }
    ~EngineFixture() override
    {
        m_globals.reset();
        platform::RestoreDisplayMode();
        platform::SetDisplayWindow(nullptr);
        platform::SetDisplayPictureSize(0, 0);
        platform::SetPresenterFactory(nullptr);
        platform::ThreadQueue().Clear();
    }

    platform::ManualClock m_clock{1000};
    platform::ScopedClock m_scope;
    std::vector<std::string> m_boxTexts;
    std::unique_ptr<platform::ScopedMessageBoxSink> m_boxes;
    std::unique_ptr<CEngineGlobals> m_globals;
};

// Keeps every line the engine logs (the engine's own log keeps the last).
class RecordingLog : public CLogFile {
public:
    RecordingLog() : m_old(SetEngineLog(this)) {}
    ~RecordingLog() override { SetEngineLog(m_old); }
    void Write(const char* text) override
    {
        lines.push_back(text);
        CLogFile::Write(text);
    }
    // Whether want appears in lines in this order (other lines between).
    bool InOrder(const std::vector<std::string>& want) const
    {
        std::size_t at = 0;
        for (const std::string& line : lines)
            if (at < want.size() && line == want[at])
                ++at;
        return at == want.size();
    }
    std::vector<std::string> lines;

private:
    CLogFile* m_old;
};

} // namespace apptest
