/*
 * Copies the picture over the 800x600 screen from phase 1, but only while the flag is exactly 1
 * and both objects exist and hold a surface; otherwise nothing is drawn.
 */
#include "game/screens/panic/CPanicManager.h"

#include "engine/graphics/CDirectDrawSurface.h"

CPanicManager::CPanicManager()
{
    SetNames("CPanicManager", "CPanicManager::【パニックモード】");
    SetPhase(1, &CPanicManager::Draw);
}

void CPanicManager::Start(CDirectDrawSurface* screen, CDirectDrawSurface* picture)
{
    CBaseTask::Start(kPriority);
    m_screen = screen;
    m_picture = picture;
    m_panic = 0;
}

void CPanicManager::Draw()
{
    if (m_panic != 1 || !m_screen || !m_picture || !m_screen->GetSurface() || !m_picture->GetSurface())
        return;
    m_screen->Blt(0, 0, 800, 600, m_picture, 0, 0, 0);
}
