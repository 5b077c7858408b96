// The engine's global objects, built at one explicit point (the top of the
// program's main, or a test's fixture) in a fixed order and destroyed in
// the reverse order:
//   1 the timer resolution, 2 the effect tables, 3 the mouse, 4 the
//   DirectDraw manager, 5-6 the sound manager's stream list and its lock
//   (kept by CSoundManager itself for the whole process), 7 the surface
//   list, 8 the engine log ("errorlog.txt").
// Before anything goes, the sound timer is stopped: no stream refill may
// run while the objects it touches are torn down.
#pragma once

#include "engine/app/CDirectDrawManager.h"
#include "engine/fx/CFxTables.h"
#include "engine/util/CLogFile.h"
#include "engine/util/CMouse.h"
#include "engine/util/CTimerResolution.h"

class CEngineGlobals {
public:
    CEngineGlobals();
    ~CEngineGlobals();
    CEngineGlobals(const CEngineGlobals&) = delete;
    CEngineGlobals& operator=(const CEngineGlobals&) = delete;

    CTimerResolution& GetTimerResolution() { return m_timerResolution; }
    CFxTables& GetFxTables() { return m_fxTables; }
    CMainMouse& GetMouse() { return m_mouse; }
    CDirectDrawManager& GetDirectDrawManager() { return m_directDrawManager; }
    CSurfaceList& GetSurfaceList() { return m_surfaces; }
    CLogFile& GetLog() { return m_log; }

    // Stops every stream buffer and waits for a refill that is running.
    static void StopSoundTimer();

private:
    CTimerResolution m_timerResolution;
    CFxTables m_fxTables;
    CMainMouse m_mouse;
    CDirectDrawManager m_directDrawManager;
    CSurfaceList m_surfaces;
    CLogFile m_log{"errorlog.txt"};
};

// The globals while they exist, else null.
CEngineGlobals* EngineGlobals();
CDirectDrawManager* EngineDirectDrawManager();
CMainMouse* EngineMouse();
CFxTables* EngineFxTables();
