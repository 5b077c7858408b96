// The transitions and the timed wait on the fake clock: the steps and
// factors cut from the duration and the real lengths they give (shorter
// than asked once a level saturates early), a click finishing every class,
// a restart from inside the callback, and the starts that cannot run.

#include "tests/game/presentation/transition/TransitionKit.h"

#include "engine/util/CLogFile.h"

using namespace transitiontest;

namespace {

// Starts transitions through a Kit, moves the fake clock and runs frames, then checks the owner's
// call count, the task list and the pixels. Control is expected to take one path: Start links a
// task and returns 0 without calling back, later frames step and draw it, and the frame that
// finishes it calls the owner and drops it from the list. Clicks and key messages show their
// effect in the next frame. The owner, clock and host outlive the single cases of a test, so call
// counts are mostly compared with a value taken just before.
class TimingTest : public TransitionTest {};

TEST_F(TimingTest, StepsAndFactors)
{
    struct Case {
        Kind kind;
        std::uint32_t ms;
        int w, h;
        std::uint32_t step, factor;
    };
    // The numbers fit whole-number division of the duration by the levels, or of the levels by the
    // duration when that is shorter, with 1 as the least. Cross has 256 levels: 1000 / 256 gives
    // step 3, and 256 / 100 gives factor 2. ImageCross has 512. Noise spends half the time on each
    // of two runs of 256, so 2000 ms gives 1000 / 256 = 3.
    const Case cases[] = {
        {Kind::Cross, 0, 8, 8, 1, 256},         {Kind::Cross, 100, 8, 8, 1, 2},
        {Kind::Cross, 500, 8, 8, 1, 1},         {Kind::Cross, 1000, 8, 8, 3, 1},
        {Kind::ImageBlindHard, 1000, 8, 8, 3, 1}, {Kind::ImageCross, 500, 8, 8, 1, 1},
        {Kind::ImageCross, 0, 8, 8, 1, 512},    {Kind::ImageCross, 2000, 8, 8, 3, 1},
        {Kind::Noise, 1000, 8, 8, 1, 1},        {Kind::Noise, 2000, 8, 8, 3, 1},
        {Kind::Noise, 1, 8, 8, 1, 256},         {Kind::Noise, 0, 8, 8, 1, 256},
        {Kind::DirectionLeft, 300, 800, 8, 1, 1}, {Kind::DirectionRight, 1000, 800, 8, 3, 1},
        {Kind::DirectionTop, 1000, 8, 600, 4, 1}, {Kind::DirectionBottom, 100, 8, 600, 1, 2},
        {Kind::BlindColumns, 1000, 800, 8, 15, 1}, {Kind::BlindRowsBlended, 1000, 8, 600, 18, 1},
        {Kind::BlindColumns, 10, 800, 8, 1, 6}, {Kind::Water, 3000, 8, 8, 11, 1},
        {Kind::Water, 0, 8, 8, 1, 256},         {Kind::Pattern, 800, 8, 8, 200, 1},
        {Kind::TimeWait, 1000, 8, 8, 3, 1},     {Kind::TimeWait, 100, 8, 8, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Name(c.kind) + " " + std::to_string(c.ms) + " ms");
        Kit kit(c.w, c.h);
        ASSERT_EQ(kit.Start(c.kind, c.ms, owner), 0u);
        // Task hands back the base type; the reference cast throws if a task is not a CUpdateBase,
        // which the wait has to be as well.
        auto& task = dynamic_cast<CUpdateBase&>(kit.Task(c.kind));
        EXPECT_EQ(task.GetStep(), c.step);
        EXPECT_EQ(task.GetFactor(), c.factor);
        // A duration of 0 is a usable start too, not a refused one.
        EXPECT_EQ(task.IsRefused(), 0);
    }
    Kit wide(800, 8), tall(8, 600);
    wide.Start(Kind::DirectionLeft, 300, owner);
    // The sweep length is three eighths of the side it crosses: 800 * 3 / 8 = 300 and 600 * 3 / 8
    // = 225. That is where the table's steps come from, such as 1000 / 225 = 4 for the 600 high
    // surface.
    EXPECT_EQ(wide.set.imageCrossDirection.GetSweepLength(), 300u);
    tall.Start(Kind::DirectionBottom, 300, owner);
    EXPECT_EQ(tall.set.imageCrossDirection.GetSweepLength(), 225u);
    wide.Start(Kind::BlindColumns, 1000, owner);
    // 66 strips in 1000 ms give the table's step of 15, and the 53 strips below give 18.
    EXPECT_EQ(wide.set.blind.GetStripCount(), 66u);
    tall.Start(Kind::BlindRowsBlended, 1000, owner);
    EXPECT_EQ(tall.set.blind.GetStripCount(), 53u);
}

TEST_F(TimingTest, RealLengths)
{
    struct Case {
        Kind kind;
        std::uint32_t ms;
        int w, h;
        std::uint32_t endsAfter;
    };
    // A run lasts the step times the number of steps to the last level, and what the division
    // dropped is lost. Cross at 1000 ms takes 255 steps of 3 ms, so 765; at 100 ms it climbs 2
    // levels per ms and is past 255 after 128. The blinds take 66 * 15 = 990. The pattern has 4
    // frames of 200 ms and ends after three steps, at 600.
    const Case cases[] = {
        {Kind::Cross, 0, 8, 8, 1},          {Kind::Cross, 1, 8, 8, 1},          {Kind::Cross, 100, 8, 8, 128},
        {Kind::Cross, 255, 8, 8, 255},      {Kind::Cross, 256, 8, 8, 255},      {Kind::Cross, 500, 8, 8, 255},
        {Kind::Cross, 1000, 8, 8, 765},     {Kind::ImageBlindHard, 500, 8, 8, 255},
        {Kind::ImageBlindSoft, 1000, 8, 8, 765}, {Kind::ImageCross, 500, 8, 8, 511},
        {Kind::ImageCross, 1000, 8, 8, 511}, {Kind::ImageCross, 0, 8, 8, 1},
        // Two halves, the second from level 0 again.
        {Kind::Noise, 1000, 8, 8, 510},     {Kind::Noise, 2000, 8, 8, 1530},    {Kind::Noise, 0, 8, 8, 2},
        {Kind::Noise, 1, 8, 8, 2},          {Kind::DirectionLeft, 12, 32, 8, 12},
        {Kind::DirectionTop, 100, 8, 24, 99}, {Kind::DirectionRight, 300, 800, 8, 300},
        {Kind::DirectionBottom, 1000, 8, 600, 900}, {Kind::BlindColumns, 1000, 800, 8, 990},
        {Kind::BlindRowsBlended, 1000, 8, 600, 954}, {Kind::Iris, 1000, 16, 12, 1000},
        {Kind::Iris, 0, 16, 12, 1},         {Kind::Sweep, 1000, 16, 12, 1500},  {Kind::Pattern, 800, 8, 8, 600},
        {Kind::Water, 3000, 8, 8, 2805},    {Kind::Water, 0, 8, 8, 1},          {Kind::Water, 1, 8, 8, 1},
        {Kind::TimeWait, 0, 8, 8, 1},       {Kind::TimeWait, 1, 8, 8, 1},       {Kind::TimeWait, 100, 8, 8, 128},
        {Kind::TimeWait, 200, 8, 8, 255},   {Kind::TimeWait, 256, 8, 8, 255},   {Kind::TimeWait, 500, 8, 8, 255},
        {Kind::TimeWait, 1000, 8, 8, 765},  {Kind::TimeWait, 2000, 8, 8, 1785},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Name(c.kind) + " " + std::to_string(c.ms) + " ms");
        Kit kit(c.w, c.h);
        ASSERT_EQ(kit.Start(c.kind, c.ms, owner), 0u);
        const int before = owner.calls;
        // The limit lies above the longest expected run, 2805 ms, so a task that never calls back
        // shows as a wrong length.
        EXPECT_EQ(RunUntilCalled(4000), c.endsAfter);
        EXPECT_EQ(owner.calls, before + 1);
        // Called back once, and gone from the list after the pass.
        EXPECT_FALSE(host.tasks.Contains(&kit.Task(c.kind)));
        clock.Advance(50);
        Frame();
        EXPECT_EQ(owner.calls, before + 1);
    }
}

// Until the first step has passed, the screen shows the old picture (the
// pattern shows the new one under its first frame, the ripple draws nothing).
TEST_F(TimingTest, BeforeTheFirstStepTheOldPictureShows)
{
    // The clock does not move between start and frame, so no step can have passed. The destination
    // begins in one plain colour, so finding the old picture there proves that the frame drew it.
    for (Kind k : {Kind::Cross, Kind::Noise, Kind::ImageCross, Kind::DirectionLeft, Kind::ImageBlindHard,
                   Kind::BlindColumns}) {
        SCOPED_TRACE(Name(k));
        Kit kit;
        kit.Start(k, 2000, owner);
        Frame();
        EXPECT_TRUE(SamePixels(*kit.dst, *kit.oldPic));
    }
    Kit kit;
    kit.Start(Kind::Pattern, 2000, owner);
    Frame();
    EXPECT_TRUE(SamePixels(*kit.dst, *kit.newPic));
    // The ripple is compared with what the destination held just before it started, since its
    // first frame must leave that alone.
    auto before = Copy(*kit.dst);
    kit.Start(Kind::Water, 2000, owner);
    Frame();
    EXPECT_TRUE(SamePixels(*kit.dst, *before));
}

// What the screen shows after a click: the new picture, but for the circle
// (as it stood) and the pattern (its last frame over the new picture).
TEST_F(TimingTest, AClickFinishesEveryClassOnce)
{
    for (Kind k : kAllKinds) {
        SCOPED_TRACE(Name(k));
        Kit kit;
        ASSERT_EQ(kit.Start(k, 1000, owner), 0u);
        const int before = owner.calls;
        // 120 ms is well short of each run, so this frame may draw but must not call back.
        clock.Advance(120);
        Frame();
        EXPECT_EQ(owner.calls, before);
        // The two circle kinds are held to this copy after the click: finishing them must not
        // change the picture.
        auto shown = Copy(*kit.dst);
        Click();
        Frame();
        EXPECT_EQ(owner.calls, before + 1);
        EXPECT_FALSE(host.tasks.Contains(&kit.Task(k)));
        if (k == Kind::Iris || k == Kind::Sweep) {
            EXPECT_TRUE(SamePixels(*kit.dst, *shown));
        } else if (k == Kind::Pattern) {
            auto want = Copy(*kit.newPic);
            // The last frame begins at 8 * 3 = 24 in the strip, and the 32 x 24 kit takes 4 x 3
            // tiles of it.
            for (int y = 0; y < kit.height; y += kTile)
                for (int x = 0; x < kit.width; x += kTile)
                    want->Blt(x, y, kTile, kTile, kit.strip.get(), kTile * (kPatternFrames - 1), 0, 2);
            EXPECT_TRUE(SamePixels(*kit.dst, *want));
        } else if (k != Kind::TimeWait) {
            // The wait is left out because it is given no surfaces.
            EXPECT_TRUE(SamePixels(*kit.dst, *kit.newPic));
        }
        // Twice the asked duration passes, so a task that was finished by the click but kept its
        // timing would call a second time here.
        clock.Advance(2000);
        Frame();
        EXPECT_EQ(owner.calls, before + 1);
    }
}

// Presses and the release of some other key leave the wait running. Return and both mouse buttons
// end it when they are let go, with the callback in the frame that follows.
TEST_F(TimingTest, OnlyReleasesFinishTheWait)
{
    Kit kit;
    kit.Start(Kind::TimeWait, 2000, owner);
    clock.Advance(10);
    host.receivers.Dispatch(nullptr, WM_KEYDOWN, VK_RETURN, 0);
    host.receivers.Dispatch(nullptr, WM_LBUTTONDOWN, 0, 0);
    host.receivers.Dispatch(nullptr, WM_KEYUP, 'A', 0);
    Frame();
    EXPECT_EQ(owner.calls, 0);
    for (UINT msg : {WM_KEYUP, WM_LBUTTONUP, WM_RBUTTONUP}) {
        // On the first pass the wait from above is still running, so this also restarts a task
        // that is already linked.
        kit.Start(Kind::TimeWait, 2000, owner);
        const int before = owner.calls;
        host.receivers.Dispatch(nullptr, msg, msg == WM_KEYUP ? VK_RETURN : 0, 0);
        Frame();
        EXPECT_EQ(owner.calls, before + 1);
        Frame();
    }
}

// The owner starts the same task again from the callback: it runs again
// and calls back again.
TEST_F(TimingTest, RestartFromInsideTheCallback)
{
    for (Kind k : kAllKinds) {
        SCOPED_TRACE(Name(k));
        Kit kit;
        const int before = owner.calls;
        // The count lets only the first call restart the task; without it each finish would begin
        // another run and the second check for an unlinked task could not hold.
        owner.onResume = [&] {
            if (owner.calls == before + 1) {
                EXPECT_EQ(kit.Start(k, 300, owner), 0u);
            }
        };
        ASSERT_EQ(kit.Start(k, 300, owner), 0u);
        EXPECT_LE(RunUntilCalled(1000), 1000u);
        // A finished task leaves the list in the frame that calls back, so that frame has to
        // notice the new start and keep the task linked.
        EXPECT_TRUE(host.tasks.Contains(&kit.Task(k)));
        EXPECT_LE(RunUntilCalled(1000), 1000u);
        EXPECT_EQ(owner.calls, before + 2);
        EXPECT_FALSE(host.tasks.Contains(&kit.Task(k)));
        if (k != Kind::Pattern && k != Kind::Iris && k != Kind::Sweep && k != Kind::TimeWait) {
            EXPECT_TRUE(SamePixels(*kit.dst, *kit.newPic));
        }
        // The owner outlives the loop body, so its function is cleared before the kit and the
        // count it refers to are gone.
        owner.onResume = nullptr;
    }
}

// Starts that cannot run still link the task, which shows the new picture
// and calls back on its first step, so that an opener that ended itself is
// resumed.
TEST_F(TimingTest, UnusableStartsFinishOnTheFirstStep)
{
    Kit kit;
    // Tables for a surface 4 pixels wider than the kit's, used by the circle case.
    CFxTables otherSize;
    otherSize.Build(kit.width + 4, kit.height, "/nonexistent/cr.dat");
    // Create is not called on this plane, which makes it the empty rule.
    CAlphaPlane empty;
    CDirectDrawSurface *d = kit.dst.get(), *o = kit.oldPic.get(), *n = kit.newPic.get();
    CTransitionSet& set = kit.set;
    // The start is stored as a function because it has to run inside the loop, after the
    // destination is filled and the calls are counted. The task is named separately, as the start
    // returns only a number.
    struct Case {
        const char* what;
        std::function<std::uint32_t()> start;
        CUpdateBase& task;
    };
    const Case cases[] = {
        {"pattern without frames",
         [&] { return set.pattern.Start(500, 0, 8, 8, d, n, kit.strip.get(), &owner, owner.Callback()); },
         set.pattern},
        {"pattern with frames below 0",
         [&] { return set.pattern.Start(500, -3, 8, 8, d, n, kit.strip.get(), &owner, owner.Callback()); },
         set.pattern},
        {"pattern tile width 0",
         [&] { return set.pattern.Start(500, 4, 0, 8, d, n, kit.strip.get(), &owner, owner.Callback()); },
         set.pattern},
        {"pattern tile height below 0",
         [&] { return set.pattern.Start(500, 4, 8, -1, d, n, kit.strip.get(), &owner, owner.Callback()); },
         set.pattern},
        {"sweep direction 4",
         [&] { return set.imageCrossDirection.Start(500, &kit.rule, d, o, n, 4, &owner, owner.Callback()); },
         set.imageCrossDirection},
        {"sweep direction -1",
         [&] { return set.imageCrossDirection.Start(500, &kit.rule, d, o, n, -1, &owner, owner.Callback()); },
         set.imageCrossDirection},
        {"rule cross-fade without rule",
         [&] { return set.imageCross.Start(500, nullptr, d, o, n, &owner, owner.Callback()); }, set.imageCross},
        {"threshold with an empty rule",
         [&] { return set.imageBlind.Start(500, &empty, d, o, n, 0, &owner, owner.Callback()); }, set.imageBlind},
        {"circle with tables of another size",
         [&] {
             // The right tables are back before a frame runs, so the refusal has to be decided at
             // the start and remembered.
             set.circle.SetTables(&otherSize);
             const std::uint32_t r = set.circle.Start(500, 0, d, o, n, &owner, owner.Callback());
             set.circle.SetTables(&kit.tables);
             return r;
         },
         set.circle},
        {"blinds without work surface",
         [&] { return set.blind.Start(500, 0, 0, d, o, n, nullptr, &owner, owner.Callback()); }, set.blind},
        {"ripple without work surface",
         [&] { return set.water.Start(500, d, o, n, nullptr, &owner, owner.Callback()); }, set.water},
        {"noise without noise surface",
         [&] { return set.noise.Start(500, d, o, n, nullptr, nullptr, &owner, owner.Callback()); }, set.noise},
        {"cross-fade without old picture",
         [&] { return set.cross.Start(500, d, nullptr, n, nullptr, &owner, owner.Callback()); }, set.cross},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Wipes out the new picture left by the case before, which would otherwise pass the last
        // check with nothing drawn.
        kit.dst->Fill(9, 9, 9);
        const int before = owner.calls;
        // A refused start returns 0 like a usable one and must not call back from inside Start;
        // IsRefused is what tells the two apart.
        EXPECT_EQ(c.start(), 0u);
        EXPECT_EQ(owner.calls, before);
        EXPECT_TRUE(host.tasks.Contains(&c.task));
        EXPECT_EQ(c.task.IsRefused(), 1);
        Frame();
        EXPECT_EQ(owner.calls, before + 1);
        EXPECT_FALSE(host.tasks.Contains(&c.task));
        EXPECT_TRUE(SamePixels(*kit.dst, *kit.newPic));
    }
    // Without a destination nothing is drawn, but the owner is still resumed.
    const int before = owner.calls;
    set.cross.Start(500, nullptr, o, n, nullptr, &owner, owner.Callback());
    Frame();
    EXPECT_EQ(owner.calls, before + 1);
}

TEST_F(TimingTest, UpdateTypesStartTheirTransitions)
{
    Kit kit;
    struct Case {
        const char* type;
        const char* direction;
        CBaseTask* task;
    };
    // Type names must match in case, so cross gives null just as the unknown Fade does. ImageCross
    // leads to two tasks: left and bottom go to the sweep, none goes to the plain rule cross-fade.
    // Waip and Circle share one task.
    const Case cases[] = {
        {"Cross", "", &kit.set.cross},           {"Waip", "", &kit.set.circle},
        {"Circle", "", &kit.set.circle},         {"Blind", "", &kit.set.blind},
        {"Water", "", &kit.set.water},           {"NoiseC", "", &kit.set.noise},
        {"ImageCross", "left", &kit.set.imageCrossDirection}, {"ImageCross", "bottom", &kit.set.imageCrossDirection},
        {"ImageCross", "none", &kit.set.imageCross}, {"ImageBlind", "", &kit.set.imageBlind},
        {"Pattern", "", &kit.set.pattern},       {"cross", "", nullptr},
        {"Fade", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.direction);
        // The request is filled for all types at once, so the same lines serve each row and only
        // the type and direction decide what starts.
        UpdateRequest r;
        r.type = ParseUpdateType(c.type);
        r.ms = 500;
        r.destination = kit.dst.get();
        r.oldFrame = kit.oldPic.get();
        r.newFrame = kit.newPic.get();
        r.work = kit.work.get();
        r.rule = &kit.rule;
        r.direction = ParseUpdateDirection(c.direction);
        r.strip = kit.strip.get();
        // This is the number of the last frame, not a count: 3 stands for the 4 frames of the
        // strip.
        r.frames = kPatternFrames - 1;
        r.tileWidth = r.tileHeight = kTile;
        r.owner = &owner;
        r.callback = owner.Callback();
        EXPECT_EQ(kit.set.StartUpdate(r), c.task);
        if (!c.task)
            continue;
        EXPECT_TRUE(host.tasks.Contains(c.task));
        EXPECT_EQ(dynamic_cast<CUpdateBase*>(c.task)->IsRefused(), 0);
        // Ends the run early so that the next case, which may use the same task, finds it
        // unlinked.
        Click();
        Frame();
        EXPECT_FALSE(host.tasks.Contains(c.task));
    }
    // Water takes 3,000 ms whatever it is given; the sweep its direction;
    // the pattern one frame more than the script's frame number.
    UpdateRequest r;
    r.type = UpdateType::Water;
    // If this were used the step would be 1; the fixed duration gives 3000 / 256 = 11 instead.
    r.ms = 10;
    r.destination = kit.dst.get();
    r.oldFrame = kit.oldPic.get();
    r.newFrame = kit.newPic.get();
    // The ripple is refused without a work surface.
    r.work = kit.work.get();
    r.owner = &owner;
    r.callback = owner.Callback();
    kit.set.StartUpdate(r);
    EXPECT_EQ(kit.set.water.GetDuration(), 3000u);
    EXPECT_EQ(kit.set.water.GetStep(), 11u);
    Click();
    Frame();
    r.type = UpdateType::Pattern;
    r.ms = 800;
    r.strip = kit.strip.get();
    r.frames = 3;
    r.tileWidth = r.tileHeight = kTile;
    kit.set.StartUpdate(r);
    // 3 + 1 = 4 frames in 800 ms give 200 each; taking 3 as the count would give 266.
    EXPECT_EQ(kit.set.pattern.GetStep(), 200u);
    Click();
    Frame();
}

}  // namespace
