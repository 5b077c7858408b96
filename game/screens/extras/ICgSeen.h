// Which event pictures the player has seen: the question the CG gallery
// asks of the settings file's CG-seen bits.
#pragma once

#include <string_view>

class ICgSeen {
public:
    virtual ~ICgSeen() = default;
    // 1 when the picture has been seen; 0 for a picture not in the
    // event-CG list.
    virtual int IsCgSeen(std::string_view picture) const = 0;
};
