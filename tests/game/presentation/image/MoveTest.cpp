/*
 * Checks the arithmetic of moves with fixed times, so no task has to run. Positions are computed
 * from elapsed time, total time, start and end, with each axis eased on its own and results cut
 * toward zero.
 */
#include "game/presentation/image/CMoveManager.h"

#include <gtest/gtest.h>

namespace {

TEST(MoveManager, EasedPositionsHalfWay)
{
    struct Row {
        int easing;
        POINT at;
    };
    // Half way, easing 1 covers 0.5 squared, a quarter of the distance, and easing 2 covers three
    // quarters: -50 gives -12.5 and -37.5, cut to -12 and -37.
    const Row rows[] = {{0, {50, -25}}, {1, {25, -12}}, {2, {75, -37}}};
    for (const Row& r : rows) {
        POINT p{-1, -1};
        CMoveManager::GetMovePos(&p, 5, 10, 0, 0, 100, -50, r.easing, r.easing);
        EXPECT_EQ(p, r.at) << "easing " << r.easing;
    }
    POINT mixed{};
    CMoveManager::GetMovePos(&mixed, 5, 10, 10, 20, 110, -30, 1, 2);
    EXPECT_EQ(mixed, (POINT{35, -17})) << "each axis by its own easing, from the start";
}

TEST(MoveManager, AFinishedOrEmptyTrackGivesTheOrigin)
{
    // A finished track gives (0, 0) and not its end point, so the caller must set the final
    // position itself.
    const int cases[][2] = {{10, 10}, {11, 10}, {0, 0}, {5, 0}, {-1, 0}, {-3, -2}};
    for (const auto& c : cases) {
        POINT p{7, 7};
        CMoveManager::GetMovePos(&p, c[0], c[1], 3, 4, 100, 200, 2, 1);
        EXPECT_EQ(p, POINT{}) << "t " << c[0] << " T " << c[1];
        POINT q{7, 7};
        CMoveManager::GetLinearPos(&q, c[0], c[1], 3, 4, 100, 200);
        EXPECT_EQ(q, POINT{}) << "linear, t " << c[0] << " T " << c[1];
    }
}

TEST(MoveManager, EasingFormulas)
{
    EXPECT_DOUBLE_EQ(CMoveManager::EaseIn(5, 10, -50), -12.5) << "truncated toward zero by the caller";
    EXPECT_DOUBLE_EQ(CMoveManager::EaseOut(5, 10, 100), 75.0);
    EXPECT_DOUBLE_EQ(CMoveManager::EaseIn(10, 10, 33), 33.0);
    EXPECT_DOUBLE_EQ(CMoveManager::EaseOut(12, 10, 33), 33.0);
    POINT p{};
    CMoveManager::GetLinearPos(&p, 1, 3, 0, 0, -10, 10);
    EXPECT_EQ(p, (POINT{-3, 3})) << "integer division toward zero";
}

TEST(MoveManager, LongTracksDoNotOverflow)
{
    // 50,000 squared and 40,000 x 800 are past 32 bits.
    POINT p{};
    // At 0.8 of the time, easing in gives 0.64 * 800 = 512 and easing out 0.96 * 600 = 576.
    CMoveManager::GetMovePos(&p, 40000, 50000, 0, 0, 800, 600, 1, 2);
    EXPECT_EQ(p, (POINT{512, 576}));
    CMoveManager::GetMovePos(&p, 40000, 50000, 0, 0, 800000, -600000, 0, 0);
    EXPECT_EQ(p, (POINT{640000, -480000}));
}

TEST(MoveManager, IsATaskThatIsNeverStarted)
{
    CMoveManager move;
    EXPECT_EQ(move.CTask::GetName(), "CMoveManager::【移動管理クラス】");
    EXPECT_FALSE(move.IsLinked());
}

} // namespace
