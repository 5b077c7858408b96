// Every transition of the set started the same way on one set of small
// 8888 surfaces, so that the timing, click and restart tests can run over
// all of them from one table.
#pragma once

#include "engine/fx/CFxTables.h"
#include "game/presentation/transition/CTransitionSet.h"
#include "tests/game/presentation/transition/TransitionTestSupport.h"

#include <string>

namespace transitiontest {

// Lets one table drive all transitions, by giving each way of starting one a value of its own. A
// Kind stands for a task together with its options: Start turns it into the matching call on the
// kit's surfaces, and Task returns the object that call started, which several kinds may share.
// The order of the values matters, because Name uses them as an index and Start gets the sweep
// direction by subtraction.
enum class Kind {
    Cross,
    Noise,
    ImageCross,
    DirectionLeft,
    DirectionTop,
    DirectionRight,
    DirectionBottom,
    ImageBlindHard,
    ImageBlindSoft,
    BlindColumns,
    BlindRowsBlended,
    Iris,
    Sweep,
    Pattern,
    Water,
    TimeWait,
};

// Listed by hand, so a new Kind joins the click and restart tests only once it is added here too.
inline const Kind kAllKinds[] = {Kind::Cross,          Kind::Noise,           Kind::ImageCross,
                                 Kind::DirectionLeft,  Kind::DirectionTop,    Kind::DirectionRight,
                                 Kind::DirectionBottom, Kind::ImageBlindHard, Kind::ImageBlindSoft,
                                 Kind::BlindColumns,   Kind::BlindRowsBlended, Kind::Iris,
                                 Kind::Sweep,          Kind::Pattern,         Kind::Water,
                                 Kind::TimeWait};

inline std::string Name(Kind k)
{
    // The names must stay in the order of the enum, whose value is the index.
    static const char* const names[] = {"Cross",          "Noise",          "ImageCross",   "DirectionLeft",
                                        "DirectionTop",   "DirectionRight", "DirectionBottom", "ImageBlindHard",
                                        "ImageBlindSoft", "BlindColumns",   "BlindRowsBlended", "Iris",
                                        "Sweep",          "Pattern",        "Water",        "TimeWait"};
    return names[static_cast<int>(k)];
}

// The pattern strip of the kit: kPatternFrames frames of kTile x kTile.
inline constexpr int kPatternFrames = 4;
// The default 32 x 24 kit divides evenly into these tiles, 4 across and 3 down.
inline constexpr int kTile = 8;

struct Kit {
    explicit Kit(int w = 32, int h = 24, int code = 8888) : width(w), height(h)
    {
        // The fixed seed gives the same pictures on each run. Strip and rule draw from the same
        // generator, so changing the order of these calls changes their contents.
        std::mt19937 rng(7);
        oldPic = blittest::MakeSurface(code, w, h, rng);
        newPic = blittest::MakeSurface(code, w, h, rng);
        // A plain colour, so a comparison with one of the random pictures cannot pass before
        // something is drawn.
        dst = Solid(code, w, h, 1, 2, 3);
        work = Solid(code, w, h, 0, 0, 0);
        strip = blittest::MakeSurface(code, kTile * kPatternFrames, kTile, rng);
        rule.Create(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                rule.GetLine(y)[x] = static_cast<std::uint8_t>(rng());
        tables.Build(w, h, "/nonexistent/cr.dat");
        // The circle's Start takes no tables, so they have to be built and handed over before it
        // is used.
        set.circle.SetTables(&tables);
    }

    // Left, top, right and bottom share one object, so starting one of them while another runs
    // restarts the same task. The same holds for the paired threshold, blind and circle kinds.
    CBaseTask& Task(Kind k)
    {
        switch (k) {
        case Kind::Cross: return set.cross;
        case Kind::Noise: return set.noise;
        case Kind::ImageCross: return set.imageCross;
        case Kind::DirectionLeft:
        case Kind::DirectionTop:
        case Kind::DirectionRight:
        case Kind::DirectionBottom: return set.imageCrossDirection;
        case Kind::ImageBlindHard:
        case Kind::ImageBlindSoft: return set.imageBlind;
        case Kind::BlindColumns:
        case Kind::BlindRowsBlended: return set.blind;
        case Kind::Iris:
        case Kind::Sweep: return set.circle;
        case Kind::Pattern: return set.pattern;
        case Kind::Water: return set.water;
        case Kind::TimeWait: return set.timeWait;
        }
        return set.cross;
    }

    std::uint32_t Start(Kind k, std::uint32_t ms, Owner& owner)
    {
        CDirectDrawSurface *d = dst.get(), *o = oldPic.get(), *n = newPic.get();
        auto cb = owner.Callback();
        switch (k) {
        case Kind::Cross: return set.cross.Start(ms, d, o, n, nullptr, &owner, cb);
        // The work surface is passed as the noise surface, without which the start would be
        // refused.
        case Kind::Noise: return set.noise.Start(ms, d, o, n, work.get(), nullptr, &owner, cb);
        case Kind::ImageCross: return set.imageCross.Start(ms, &rule, d, o, n, &owner, cb);
        case Kind::DirectionLeft:
        case Kind::DirectionTop:
        case Kind::DirectionRight:
        case Kind::DirectionBottom:
            // Gives 0 for left, 1 for top, 2 for right and 3 for bottom, so these four must stay
            // together and in this order in the enum.
            return set.imageCrossDirection.Start(ms, &rule, d, o, n,
                                                 static_cast<int>(k) - static_cast<int>(Kind::DirectionLeft), &owner,
                                                 cb);
        case Kind::ImageBlindHard: return set.imageBlind.Start(ms, &rule, d, o, n, 0, &owner, cb);
        case Kind::ImageBlindSoft: return set.imageBlind.Start(ms, &rule, d, o, n, 1, &owner, cb);
        case Kind::BlindColumns: return set.blind.Start(ms, 0, 0, d, o, n, work.get(), &owner, cb);
        case Kind::BlindRowsBlended: return set.blind.Start(ms, 1, 1, d, o, n, work.get(), &owner, cb);
        case Kind::Iris: return set.circle.Start(ms, 0, d, o, n, &owner, cb);
        case Kind::Sweep: return set.circle.Start(ms, 1, d, o, n, &owner, cb);
        case Kind::Pattern:
            // Here the frames are a count, 4, while an UpdateRequest carries the last frame's
            // number, 3.
            return set.pattern.Start(ms, kPatternFrames, kTile, kTile, d, n, strip.get(), &owner, cb);
        case Kind::Water: return set.water.Start(ms, d, o, n, work.get(), &owner, cb);
        case Kind::TimeWait: return set.timeWait.Start(ms, &owner, cb);
        }
        // Differs from the 0 that the tests expect, so a value outside the enum fails their check.
        return 1;
    }

    int width, height;
    std::unique_ptr<CDirectDrawSurface> oldPic, newPic, dst, work, strip;
    CAlphaPlane rule;
    CFxTables tables;
    // Declared last and so destroyed first: the tasks go before the surfaces, rule and tables
    // whose addresses they were given.
    CTransitionSet set;
};

}  // namespace transitiontest
