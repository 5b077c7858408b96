// A small application for the tests: Run brings everything up as the game's
// would, and the main routine is whatever the test gives it.
#pragma once

#include "engine/app/CMAVApp.h"
#include "platform/win/Resources.h"

#include <functional>

namespace apptest {

class TestApp : public CMAVApp {
public:
    TestApp()
    {
        platform::SetStringResource(1, "テストの窓");
        platform::SetStringResource(2, "MORIHA2_TEST_CLASS");
        SetAppInfo(nullptr, nullptr, "", 1, 103, 1, 2);
    }
    std::function<void(TestApp&)> body;
    void MessageLoop() override
    {
        if (body)
            body(*this);
    }
    HWND Handle() { return GetWindow().GetHandle(); }
};

} // namespace apptest
