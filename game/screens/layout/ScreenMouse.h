// Where a screen reads the pointer: through its link when the game around
// it gives one, from the window's mouse otherwise.
#pragma once

#include <functional>

class ScreenMouse {
public:
    using Link = std::function<void(int& x, int& y)>;

    static void Read(const Link& link, int& x, int& y);
};
