/*
 * Builds the application and its play, lets the caller adjust the application, and runs it only if
 * the instance check and the registry settings both pass.
 */
#include "game/runtime/app/CAdvApp.h"
#include "game/runtime/interpreter/CGamePlay.h"

#include "platform/win/Resources.h"
#include "platform/win/WinMessages.h"

int AdvAppMain(const std::function<void(CAdvApp&)>& prepare)
{
    CAdvApp app;
    // Declared after app, so it is destroyed first, while app still exists.
    CGamePlay play(app);
    app.SetPlayServices(&play);
    if (prepare)
        prepare(app);
    if (app.CheckMultipleBoot() && app.ReadRegistry()) {
        platform::SetStringResource(CAdvApp::kStringTitle, CAdvApp::kTitle);
        platform::SetStringResource(CAdvApp::kStringClassName, CAdvApp::kClassName);
        CMAVApp::SetAppInfo(nullptr, nullptr, "", SW_SHOW, CAdvApp::kIconId, CAdvApp::kStringTitle,
                            CAdvApp::kStringClassName);
        app.Run(CAdvApp::kWidth, CAdvApp::kHeight, CDirectDrawSurface::kCapsSystemMemory, 0);
    }
    return 0;
}
