/*
 * Publishes the one CEngineGlobals object to the engine through free functions that answer null
 * outside its lifetime, and stops the sound streams before the members are destroyed.
 */
#include "engine/app/CEngineGlobals.h"

#include "engine/sound/CSoundBuffer.h"
#include "engine/sound/CSoundManager.h"
#include "platform/timer/Timer.h"

#include <cstdio>
#include <cstdlib>

namespace {
CEngineGlobals* g_globals = nullptr;
}

CEngineGlobals::CEngineGlobals()
{
    if (g_globals) {
        std::fputs("CEngineGlobals: built twice\n", stderr);
        std::abort();
    }
    CSurfaceList::Install(&m_surfaces);
    SetEngineLog(&m_log);
    g_globals = this;
}

CEngineGlobals::~CEngineGlobals()
{
    StopSoundTimer();
    // These pointers lead to this object and its members, so they are cleared before the members
    // go.
    g_globals = nullptr;
    SetEngineLog(nullptr);
    CSurfaceList::Install(nullptr);
    // The members go now, in the reverse order of the table above.
}

void CEngineGlobals::StopSoundTimer()
{
    // Counts down from the last stream; testing before the decrement lets the unsigned index reach
    // 0 without wrapping, and an empty list skips the loop.
    for (std::size_t i = CSoundManager::GetStreamCount(); i-- > 0;) {
        CSoundBuffer* stream = CSoundManager::GetStream(i);
        if (!stream)
            continue;
        stream->Stop();
        // Stream buffers arm their refills with themselves as the user value.
        platform::CurrentTimer().KillUser(reinterpret_cast<std::uintptr_t>(stream));
    }
}

CEngineGlobals* EngineGlobals() { return g_globals; }
CDirectDrawManager* EngineDirectDrawManager() { return g_globals ? &g_globals->GetDirectDrawManager() : nullptr; }
CMainMouse* EngineMouse() { return g_globals ? &g_globals->GetMouse() : nullptr; }
CFxTables* EngineFxTables() { return g_globals ? &g_globals->GetFxTables() : nullptr; }
