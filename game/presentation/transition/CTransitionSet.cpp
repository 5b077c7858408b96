/*
 * Turns script words into transition types and directions, and starts the member object that a
 * request's type selects. The same objects serve every request, so the returned pointer refers
 * into the set and must not be deleted or kept beyond the set's life. The Start results are not
 * looked at; the request's owner and callback are handed on to the chosen transition.
 */
#include "game/presentation/transition/CTransitionSet.h"

#include <climits>
#include <cstring>

UpdateType ParseUpdateType(const char* name)
{
    static const struct {
        const char* name;
        UpdateType type;
    } kTypes[] = {
        {"Cross", UpdateType::Cross},   {"Waip", UpdateType::Waip},           {"Circle", UpdateType::Circle},
        {"Blind", UpdateType::Blind},   {"Water", UpdateType::Water},         {"NoiseC", UpdateType::NoiseC},
        {"ImageCross", UpdateType::ImageCross}, {"ImageBlind", UpdateType::ImageBlind},
        {"Pattern", UpdateType::Pattern},
    };
    if (!name)
        return UpdateType::None;
    // The comparison is case-sensitive, so "cross" falls through to None.
    for (const auto& t : kTypes)
        if (std::strcmp(name, t.name) == 0)
            return t.type;
    return UpdateType::None;
}

int ParseUpdateDirection(const char* word)
{
    // The position in this array is the answer, so the order must stay as it is: "right" is at
    // index 2 and gives 2.
    static const char* const kWords[] = {"left", "top", "right", "bottom"};
    if (!word)
        return -1;
    for (int i = 0; i < 4; ++i)
        if (std::strcmp(word, kWords[i]) == 0)
            return i;
    return -1;
}

CBaseTask* CTransitionSet::StartUpdate(const UpdateRequest& r)
{
    CDirectDrawSurface* const dst = r.destination;
    switch (r.type) {
    case UpdateType::Cross:
        cross.Start(r.ms, dst, r.oldFrame, r.newFrame, nullptr, r.owner, r.callback);
        return &cross;
    case UpdateType::Waip:
    case UpdateType::Circle:
        // Waip and Circle share one object and differ only in the mode argument, 0 or 1.
        circle.Start(r.ms, r.type == UpdateType::Circle ? 1 : 0, dst, r.oldFrame, r.newFrame, r.owner, r.callback);
        return &circle;
    case UpdateType::Blind:
        blind.Start(r.ms, 0, 0, dst, r.oldFrame, r.newFrame, r.work, r.owner, r.callback);
        return &blind;
    case UpdateType::Water:
        water.Start(kWaterMs, dst, r.oldFrame, r.newFrame, r.work, r.owner, r.callback);
        return &water;
    case UpdateType::NoiseC:
        noise.Start(r.ms, dst, r.oldFrame, r.newFrame, r.work, nullptr, r.owner, r.callback);
        return &noise;
    case UpdateType::ImageCross:
        // A direction outside 0 to 3, such as the -1 of ParseUpdateDirection, takes the plain
        // cross-fade below, which is a different object.
        if (r.direction >= 0 && r.direction <= 3) {
            imageCrossDirection.Start(r.ms, r.rule, dst, r.oldFrame, r.newFrame, r.direction, r.owner, r.callback);
            return &imageCrossDirection;
        }
        imageCross.Start(r.ms, r.rule, dst, r.oldFrame, r.newFrame, r.owner, r.callback);
        return &imageCross;
    case UpdateType::ImageBlind:
        imageBlind.Start(r.ms, r.rule, dst, r.oldFrame, r.newFrame, CUpdateImageBlind::kHardEdge, r.owner, r.callback);
        return &imageBlind;
    case UpdateType::Pattern:
    {
        // The script numbers frames from 0; a negative number leaves no
        // frame (the transition then only shows the new picture).
        const int frames = r.frames < 0 ? 0 : r.frames == INT_MAX ? INT_MAX : r.frames + 1;
        // Script frame 0 gives 1 and -1 gives 0; INT_MAX is passed unchanged because adding 1
        // would overflow.
        pattern.Start(r.ms, frames, r.tileWidth, r.tileHeight, dst, r.newFrame, r.strip, r.owner, r.callback);
    }
        return &pattern;
    case UpdateType::None: break;
    }
    // Reached for None and for a value outside the enumeration, with nothing started.
    return nullptr;
}
