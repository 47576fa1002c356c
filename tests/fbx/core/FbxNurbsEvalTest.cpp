// NURBS curve points: the span search and basis functions on small knot
// vectors, a quadratic Bezier against its closed form, the control-index
// wrap of the three curve forms, sums whose weights cancel, every index that
// cannot be read (marker -1), and a sweep of open, closed and periodic curves
// against the recursive Cox-de Boor definition in Python.

#include "sdk/fbx/core/FbxNurbsEval.h"

#include "support/FbxOracleRows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace Tessarine::fbx;

namespace {

::testing::AssertionResult NurbsSamePoint(const FbxVec4d& a, const FbxVec4d& b, double tolerance)
{
    const double da[4] = {a.x, a.y, a.z, a.w};
    const double db[4] = {b.x, b.y, b.z, b.w};
    // The comparison is written as a negated <= so that a NaN in either point fails: a NaN
    // difference is not <= anything. With a > test it would slip through as equal.
    for (int i = 0; i < 4; ++i)
        if (!(std::fabs(da[i] - db[i]) <= tolerance))
            return ::testing::AssertionFailure()
                   << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") is not (" << b.x << ", " << b.y
                   << ", " << b.z << ", " << b.w << ")";
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(FbxNurbsEval, SpanSearchAndBasisFunctions)
{
    const double line[] = {0, 0, 1, 1};
    // u at the end of the range is the last span, whose last basis value is 1.
    EXPECT_EQ(FbxNurbsFindSpan(1, 1, 1.0, line, 4), 1);
    // Starting values that no basis function can have, so an entry left unwritten shows up in the
    // checks below.
    double basis[2] = {-5, -5};
    ASSERT_TRUE(FbxNurbsBasisFunctions(1, kFbxNurbsOpen, 1, 1, 1.0, line, 4, basis));
    EXPECT_EQ(basis[0], 0.0);
    EXPECT_EQ(basis[1], 1.0);

    // Degree 2 with last index n = 5 needs n + p + 2 = 9 knots. The inner knot 2 is doubled, which
    // makes the interval between indices 4 and 5 empty.
    const double knots[] = {0, 0, 0, 1, 2, 2, 3, 3, 3};
    struct Row {
        double u;
        int span;
    };
    // A parameter on a knot belongs to the span that starts there: 1.0 gives 3, and 2.0 skips the
    // empty span 4 and gives 5. The end value 3.0 has no span starting at it and stays in the last
    // one, n = 5.
    for (const Row& row :
         {Row{0.0, 2}, Row{0.5, 2}, Row{1.0, 3}, Row{1.99, 3}, Row{2.0, 5}, Row{2.5, 5}, Row{3.0, 5}}) {
        EXPECT_EQ(FbxNurbsFindSpan(5, 2, row.u, knots, 9), row.span) << row.u;
        double n[3];
        ASSERT_TRUE(FbxNurbsBasisFunctions(5, kFbxNurbsPeriodic, 2, row.span, row.u, knots, 9, n));
        // The basis values of a non-empty span add up to 1. At u = 0.5 in span 2 they are 0.25,
        // 0.625 and 0.125.
        EXPECT_NEAR(n[0] + n[1] + n[2], 1.0, 1e-15) << row.u;
    }
    // Span 4 is the empty interval [2, 2): its zero-length knot differences
    // give terms of 0, not a division by zero.
    double n[3];
    // None of the rows above ends in span 4, so it is passed by hand here.
    ASSERT_TRUE(FbxNurbsBasisFunctions(5, kFbxNurbsPeriodic, 2, 4, 2.0, knots, 9, n));
    for (double v : n) EXPECT_TRUE(std::isfinite(v));
    EXPECT_EQ(n[0] + n[1] + n[2], 0.0);
}

TEST(FbxNurbsEval, BezierClosedForm)
{
    // One span of degree 2: the rational quadratic Bezier
    // (sum B_k P_k.xyz) / (sum B_k w_k) with the coordinates as stored.
    const double knots[] = {0, 0, 0, 1, 1, 1};
    // The fourth number is the weight, and x, y and z are summed without being multiplied by it.
    // At u = 0.5 the basis is 0.25, 0.5, 0.25, so the sums are (1.25, 1, 0.25) over a weight of
    // 1.375.
    const FbxVec4d cps[] = {{0, 0, 0, 1}, {1, 2, 0, 2}, {3, 0, 1, 0.5}};
    for (double u : {0.0, 0.1, 0.25, 0.5, 0.8, 1.0}) {
        const double b[3] = {(1 - u) * (1 - u), 2 * u * (1 - u), u * u};
        double s[4] = {0, 0, 0, 0};
        for (int k = 0; k < 3; ++k) {
            s[0] += b[k] * cps[k].x;
            s[1] += b[k] * cps[k].y;
            s[2] += b[k] * cps[k].z;
            s[3] += b[k] * cps[k].w;
        }
        FbxVec4d point;
        EXPECT_TRUE(FbxNurbsCurvePoint(2, 3, kFbxNurbsOpen, 2, u, knots, 6, cps, point));
        // The weight is divided out of the result too, so a valid point comes back with w = 1.
        EXPECT_TRUE(NurbsSamePoint(point, {s[0] / s[3], s[1] / s[3], s[2] / s[3], 1.0}, 1e-14)) << u;
    }
}

TEST(FbxNurbsEval, ControlIndexWrapOfTheThreeForms)
{
    // Four control points, degree 2, span 5 reads indices 3, 4 and 5: the
    // periodic form reads 3, 0, 1, the closed form 3, 0, 0, the open form
    // 3, 3, 3. Each point is a unit in one coordinate of a 4-digit number.
    const double knots[] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    const FbxVec4d cps[] = {{1, 0, 0, 1}, {10, 0, 0, 1}, {100, 0, 0, 1}, {1000, 0, 0, 1}};
    // The middle of a span of evenly spaced knots, where the quadratic basis is 0.125, 0.75,
    // 0.125. The x values expected below are then 127 for the periodic form, 125.875 for the
    // closed one and 1000 for the open one, far enough apart to tell the wraps from each other.
    const double u = 5.5;
    // The expected rows are built from the basis of span 5, so they mean nothing if the search
    // lands elsewhere.
    ASSERT_EQ(FbxNurbsFindSpan(5, 2, u, knots, 9), 5);
    double n[3];
    ASSERT_TRUE(FbxNurbsBasisFunctions(5, kFbxNurbsOpen, 2, 5, u, knots, 9, n));
    struct Row {
        int form;
        double x;
    };
    for (const Row& row : {Row{kFbxNurbsPeriodic, n[0] * 1000 + n[1] * 1 + n[2] * 10},
                           Row{kFbxNurbsClosed, n[0] * 1000 + n[1] * 1 + n[2] * 1},
                           Row{kFbxNurbsOpen, n[0] * 1000 + n[1] * 1000 + n[2] * 1000}}) {
        FbxVec4d point;
        EXPECT_TRUE(FbxNurbsCurvePoint(5, 4, row.form, 2, u, knots, 9, cps, point));
        EXPECT_TRUE(NurbsSamePoint(point, {row.x, 0, 0, 1}, 1e-12)) << row.form;
    }
}

TEST(FbxNurbsEval, CancellingWeightsGiveRawSumsMarkedInvalid)
{
    const double knots[] = {0, 0, 1, 1};
    // At u = 0.5 both basis values are 0.5 and the weights 1 and -1 sum to 0. Nothing is divided
    // then: the point keeps the sums (0, 6, 3), and w = -1 marks it along with the false result.
    const FbxVec4d cps[] = {{2, 4, 6, 1}, {-2, 8, 0, -1}};
    FbxVec4d point;
    EXPECT_FALSE(FbxNurbsCurvePoint(1, 2, kFbxNurbsOpen, 1, 0.5, knots, 4, cps, point));
    EXPECT_TRUE(NurbsSamePoint(point, {0, 6, 3, -1}, 1e-15));
}

TEST(FbxNurbsEval, UnreadableIndicesGiveTheMarker)
{
    const double knots[] = {0, 0, 0, 1, 2, 2, 2};
    const FbxVec4d cps[] = {{1, 1, 1, 1}, {2, 2, 2, 1}, {3, 3, 3, 1}, {4, 4, 4, 1}};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        const char* name;
        int n, count, form, p;
        double u;
        int knotCount;
        const FbxVec4d* points;
    };
    // Each row after the first breaks one condition. n = 3 and p = 2 need 7 knots, so 6 are too
    // few, and n = 5 would need 9. The wrap rows use u = 1.5, whose span 3 reads points 1, 2 and
    // 3: with one point, taking off the count once still leaves 1 and 2 out of range, and with two
    // points form 3 names no wrap for 2 and 3.
    const Row rows[] = {
            {"valid", 3, 4, kFbxNurbsOpen, 2, 1.5, 7, cps},
            {"n below p", 1, 4, kFbxNurbsOpen, 2, 0.5, 7, cps},
            {"negative n", -1, 4, kFbxNurbsOpen, 0, 0.5, 7, cps},
            {"negative p", 3, 4, kFbxNurbsOpen, -1, 0.5, 7, cps},
            {"short knot vector", 3, 4, kFbxNurbsOpen, 2, 0.5, 6, cps},
            {"n past the knots", 5, 4, kFbxNurbsClosed, 2, 0.5, 7, cps},
            {"no control points", 3, 0, kFbxNurbsOpen, 2, 0.5, 7, cps},
            {"null control points", 3, 4, kFbxNurbsOpen, 2, 0.5, 7, nullptr},
            {"periodic wrap past count", 3, 1, kFbxNurbsPeriodic, 2, 1.5, 7, cps},
            {"unknown form", 3, 2, 3, 2, 1.5, 7, cps},
            {"NaN parameter", 3, 4, kFbxNurbsOpen, 2, nan, 7, cps},
            {"infinite parameter", 3, 4, kFbxNurbsOpen, 2, INFINITY, 7, cps},
    };
    for (const Row& row : rows) {
        // Filled with nines so that a rejected call has to overwrite each coordinate, not just w.
        FbxVec4d point(9, 9, 9, 9);
        const bool valid =
                FbxNurbsCurvePoint(row.n, row.count, row.form, row.p, row.u, knots, row.knotCount, row.points, point);
        // The expectation hangs on the row's name, so renaming the first row turns its check
        // around.
        const bool expectValid = std::string(row.name) == "valid";
        EXPECT_EQ(valid, expectValid) << row.name;
        EXPECT_EQ(point.w, expectValid ? 1.0 : -1.0) << row.name;
        if (!expectValid) {
            EXPECT_TRUE(NurbsSamePoint(point, {0, 0, 0, -1}, 0.0)) << row.name;
        }
    }
    EXPECT_EQ(FbxNurbsFindSpan(1, 2, 0.5, knots, 7), -1);
    EXPECT_EQ(FbxNurbsFindSpan(3, 2, 0.5, knots, 6), -1);
    EXPECT_EQ(FbxNurbsFindSpan(3, 2, 0.5, nullptr, 7), -1);
    // Outside the range the search still lands inside [p, n].
    EXPECT_EQ(FbxNurbsFindSpan(3, 2, -4.0, knots, 7), 2);
    // A parameter past either end is clamped to the nearest usable span, here n = 3.
    EXPECT_EQ(FbxNurbsFindSpan(3, 2, 9.0, knots, 7), 3);
    double n[3] = {7, 7, 7};
    // Usable spans run from p = 2 to n = 3. Span 1 would start reading at point index -1, and span
    // 4 lies past n. The last call has a good span but one knot too few.
    EXPECT_FALSE(FbxNurbsBasisFunctions(3, kFbxNurbsOpen, 2, 1, 0.5, knots, 7, n));
    EXPECT_FALSE(FbxNurbsBasisFunctions(3, kFbxNurbsOpen, 2, 4, 0.5, knots, 7, n));
    EXPECT_FALSE(FbxNurbsBasisFunctions(3, kFbxNurbsOpen, 2, -1, 0.5, knots, 7, n));
    EXPECT_FALSE(FbxNurbsBasisFunctions(3, kFbxNurbsOpen, 2, 3, 0.5, knots, 6, n));
    // A rejected call leaves the output array alone, unlike the curve point, which is overwritten
    // with the marker.
    EXPECT_EQ(n[0], 7.0);
}

TEST(FbxNurbsEval, CurvesAgainstPythonCoxDeBoor)
{
    int cases = 0;
    for (const std::string& line : FbxOracleRows::Lines("fbx_nurbs.py")) {
        const std::vector<std::string> fields = FbxOracleRows::Fields(line);
        ASSERT_EQ(fields.size(), 4u) << line;
        const std::vector<double> head = FbxOracleRows::Numbers(fields[0]);
        const std::vector<double> knots = FbxOracleRows::Numbers(fields[1]);
        const std::vector<double> flat = FbxOracleRows::Numbers(fields[2]);
        const std::vector<double> expected = FbxOracleRows::Numbers(fields[3]);
        // The head holds form, degree, point count, knot count, n and the parameter u, in that
        // order.
        ASSERT_EQ(head.size(), 6u);
        ASSERT_EQ(expected.size(), 4u);
        const int form = static_cast<int>(head[0]), p = static_cast<int>(head[1]);
        const int count = static_cast<int>(head[2]), knotCount = static_cast<int>(head[3]);
        const int n = static_cast<int>(head[4]);
        // The evaluator gets bare pointers with these counts, so a row whose lists are shorter
        // must stop the test before the call.
        ASSERT_EQ(static_cast<int>(knots.size()), knotCount);
        ASSERT_EQ(static_cast<int>(flat.size()), 4 * count);
        std::vector<FbxVec4d> cps;
        for (int i = 0; i < count; ++i)
            cps.emplace_back(flat[4 * i], flat[4 * i + 1], flat[4 * i + 2], flat[4 * i + 3]);
        FbxVec4d point;
        // The returned flag is not compared; the outcome is checked through w, the fourth expected
        // number.
        FbxNurbsCurvePoint(n, count, form, p, head[5], knots.data(), knotCount, cps.data(), point);
        EXPECT_TRUE(NurbsSamePoint(point, {expected[0], expected[1], expected[2], expected[3]}, 1e-9)) << line;
        ++cases;
    }
    // Without rows the loop body does not run and the test would pass having compared nothing.
    EXPECT_GT(cases, 100) << "the Python peer gave no table";
}
