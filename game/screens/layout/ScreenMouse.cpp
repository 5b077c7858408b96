/*
 * A link that is set supplies both coordinates, and CMouse is not asked.
 */
#include "game/screens/layout/ScreenMouse.h"

#include "engine/util/CMouse.h"

void ScreenMouse::Read(const Link& link, int& x, int& y)
{
    if (link) {
        link(x, y);
        return;
    }
    x = CMouse::GetX();
    y = CMouse::GetY();
}
