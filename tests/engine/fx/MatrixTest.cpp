/*
 * Checks the matrix and vector arithmetic of the effects code against hand-computed values. Points
 * are treated as row vectors multiplied from the left, so translation sits in the last row and a
 * later operation applies after the earlier ones. Exact comparisons are used where the inputs are
 * small whole numbers, tolerances where results come from the quantised sine table. The sine test
 * builds and frees the shared tables, while the other tests call the matrix code without building
 * them.
 */
#include "engine/fx/CFxTables.h"
#include "engine/fx/CMatrix4.h"
#include "engine/fx/CVector3.h"

#include <gtest/gtest.h>

#include <array>
#include <numbers>

namespace {

// Computes p times m with p as a row, so column c of the result sums p[k] * m(k, c). Row 3
// therefore moves a point only in proportion to p[3], which has to be 1 for positions. Summing in
// double leaves one rounding at the end, in the conversion to float.
std::array<float, 4> Apply(const std::array<float, 4>& p, const CMatrix4& m)
{
    std::array<float, 4> out{};
    for (int c = 0; c < 4; ++c) {
        double sum = 0;
        for (int k = 0; k < 4; ++k)
            sum += double(p[k]) * m.Get(k, c);
        out[c] = static_cast<float>(sum);
    }
    return out;
}

// Expected values are listed row by row: index 7 is row 1, column 3. A tolerance of 0 demands
// equality.
void ExpectMatrix(const CMatrix4& m, const std::array<float, 16>& expected, float tolerance, const char* what)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m.Get(i / 4, i % 4), expected[i], tolerance) << what << " element " << i / 4 << "," << i % 4;
}

TEST(Vector3, ZeroAndNegate)
{
    const CVector3 zero;
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);
    EXPECT_EQ(zero.z, 0.0f);
    const CVector3 v = CVector3(1.5f, -2.0f, 0.0f).Negate();
    EXPECT_EQ(v.x, -1.5f);
    EXPECT_EQ(v.y, 2.0f);
    // Floating-point comparison treats -0 and +0 as equal, so this passes for a zero of either
    // sign.
    EXPECT_EQ(v.z, -0.0f);
}

TEST(Matrix4, IdentityElementsAndSetIdentity)
{
    CMatrix4 m;
    ExpectMatrix(m, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 0, "constructed");
    CMatrix4 g(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    EXPECT_EQ(g.Get(0, 3), 4.0f);
    EXPECT_EQ(g.Get(3, 0), 13.0f);
    g.SetIdentity();
    ExpectMatrix(g, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 0, "reset");
}

TEST(Matrix4, MultiplyIsRowByColumnAndMayWriteOverItsInputs)
{
    const CMatrix4 a(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    const CMatrix4 b(2, 0, 0, 1, 0, 3, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1);
    // Element 0,0 is 1*2 + 2*0 + 3*1 + 4*0 = 5, and element 0,3 is 1*1 + 4*1 = 5.
    const std::array<float, 16> ab = {5, 6, 3, 5, 17, 18, 7, 13, 29, 30, 11, 21, 41, 42, 15, 29};
    CMatrix4 out;
    CMatrix4::Multiply(out, a, b);
    ExpectMatrix(out, ab, 0, "out = a b");
    CMatrix4 x = a;
    // Output and input are the same object here. Storing elements while the input is still being
    // read would spoil the later sums of each row.
    CMatrix4::Multiply(x, x, b);
    ExpectMatrix(x, ab, 0, "a = a b");
    CMatrix4 y = b;
    CMatrix4::Multiply(y, a, y);
    ExpectMatrix(y, ab, 0, "b = a b");
    CMatrix4 z = a;
    CMatrix4::Multiply(z, z, z);
    // 1*1 + 2*5 + 3*9 + 4*13 = 90, and in the far corner 13*4 + 14*8 + 15*12 + 16*16 = 600.
    EXPECT_EQ(z.Get(0, 0), 90.0f);
    EXPECT_EQ(z.Get(3, 3), 600.0f);
}

TEST(Matrix4, TranslateAppendsTheTranslationRow)
{
    CMatrix4 m;
    m.Translate(1, 2, 3);
    ExpectMatrix(m, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}, 0, "translate");
    m.Translate(CVector3(10, 20, 30).Negate());
    ExpectMatrix(m, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -9, -18, -27, 1}, 0, "and back");
    const auto p = Apply({1, 1, 1, 1}, m);
    EXPECT_EQ(p[0], -8.0f);
    EXPECT_EQ(p[2], -26.0f);
}

TEST(Matrix4, AngleIndices)
{
    struct Case {
        float angle;
        int index;
    };
    // A turn has 4096 steps, about 651.9 per radian, and the fraction is dropped toward zero
    // before wrapping. So 0.0015 gives 0.98 and index 0, 0.0016 gives 1.04 and index 1, and -0.01
    // gives -6.5, then -6, which wraps to 4090. An angle of 1e30, far outside the integer range,
    // has to give 0.
    const Case cases[] = {
        {0.0f, 0},
        {-0.01f, 4090},
        {0.001f, 0},
        {-0.0015f, 0},
        {0.0016f, 1},
        {-0.0016f, 4095},
        {float(std::numbers::pi / 2), 1024},
        {6.283184f, 0},
        {-6.283184f, 0},
        {1000.0f, 651898 & 0xFFF},
        {-1000.0f, -651898 & 0xFFF},
        {1e30f, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CMatrix4::AngleIndex(c.angle), c.index) << c.angle;
}

TEST(Matrix4, SinesComeFromTheTableWhetherBuiltOrNot)
{
    // Before the tables are built the same entries are computed.
    const float early = CMatrix4::Sin(0.5f);
    // The path does not exist, yet the sine table must be filled, since the checks below read it.
    FxTables().Build(8, 8, "/nonexistent/cr.dat");
    EXPECT_EQ(CMatrix4::Sin(0.5f), early);
    EXPECT_EQ(CMatrix4::Sin(0.5f), FxTables().GetSineTable()[CMatrix4::AngleIndex(0.5f)]);
    // Cosine is the sine a quarter turn later: 0.5 has index 325, so its cosine is read from entry
    // 1349.
    EXPECT_EQ(CMatrix4::Cos(0.5f), FxTables().GetSineTable()[CMatrix4::AngleIndex(0.5f) + 1024]);
    EXPECT_EQ(CMatrix4::Sin(0.0f), 0.0f);
    EXPECT_EQ(CMatrix4::Cos(0.0f), 1.0f);
    FxTables().Free();
}

TEST(Matrix4, Rotations)
{
    CMatrix4 start(1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 1, 1, 1, 1);
    CMatrix4 same = start;
    same.Rotate(0, 0, 0);
    ExpectMatrix(same, {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 1, 1, 1, 1}, 0, "no rotation");

    const float quarter = float(std::numbers::pi / 2);
    struct Case {
        const char* what;
        CVector3 angles;
        std::array<float, 4> in;
        std::array<float, 4> out;
    };
    // The table's turn is a little short of 2 pi: the results are near the
    // exact ones only.
    const Case cases[] = {
        {"z: x axis to y", {0, 0, quarter}, {1, 0, 0, 1}, {0, 1, 0, 1}},
        {"x: y axis to z", {quarter, 0, 0}, {0, 1, 0, 1}, {0, 0, 1, 1}},
        {"y: x axis to -z", {0, quarter, 0}, {1, 0, 0, 1}, {0, 0, -1, 1}},
        {"y then x then z", {quarter, quarter, quarter}, {1, 0, 0, 1}, {-1, 0, 0, 1}},
        {"y then x then z, second axis", {quarter, quarter, quarter}, {0, 1, 0, 1}, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        CMatrix4 m;
        m.Rotate(c.angles);
        const auto p = Apply(c.in, m);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(p[i], c.out[i], 2e-3f) << c.what << " component " << i;
    }

    // Rotating applies after what the matrix already holds.
    CMatrix4 m;
    m.Translate(5, 0, 0);
    m.Rotate(0, 0, quarter);
    const auto p = Apply({0, 0, 0, 1}, m);
    // The point first moves to x = 5 and is then turned onto y. The tolerance is wider than above
    // because the table's angle error is scaled by that distance.
    EXPECT_NEAR(p[0], 0, 1e-2f);
    EXPECT_NEAR(p[1], 5, 1e-2f);
}

} // namespace
