// NURBS surfaces and curves: knot and span counts of the three forms in both numberings, Bezier and clamped knot
// vectors, knot validity and weights, copies (knots, multiplicities, curves on the surface), counts and orders
// from files that cannot size anything, and curve tessellation against an independent de Boor evaluator in
// Python, down to the line the tessellation builds.

#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/geometry/FbxNurbs.h"
#include "sdk/fbx/geometry/FbxNurbsCurve.h"
#include "sdk/fbx/geometry/FbxNurbsSurface.h"
#include "sdk/fbx/scene/FbxLine.h"
#include "sdk/fbx/scene/FbxNode.h"

#include "support/FbxOracleRows.h"

#include "FbxLayerTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace Tessarine::fbx;

namespace {

using NurbsManager = LayerTest::LayerManager;

// A curve of an order and form with its knots and control points (x, y, z, w per point).
FbxNurbsCurve* NurbsMakeCurve(FbxManager* manager, int order, FbxNurbsCurve::EType form,
                              const std::vector<double>& knots, const std::vector<double>& flat)
{
    FbxNurbsCurve* curve = FbxNurbsCurve::Create(manager, "curve");
    if (curve == nullptr) return nullptr;
    // The order goes in first because InitControlPoints sizes the knot vector from it together
    // with the point count and the form.
    curve->SetOrder(order);
    const int count = static_cast<int>(flat.size() / 4);
    // The knot count the curve settles on must match the supplied vector, since the copy below
    // writes knots.size() doubles into the curve's own array. A mismatch gives null, which callers
    // assert on, instead of a write past the end.
    if (!curve->InitControlPoints(count, form) || curve->GetKnotCount() != static_cast<int>(knots.size())) {
        return nullptr;
    }
    std::memcpy(curve->GetKnotVector(), knots.data(), knots.size() * sizeof(double));
    for (int i = 0; i < count; ++i)
        curve->SetControlPointAt(FbxVec4d(flat[4 * i], flat[4 * i + 1], flat[4 * i + 2], flat[4 * i + 3]), i);
    return curve;
}

} // namespace

// Runs the same order, point counts and form through FbxNurbsSurface and FbxNurbs, then checks the
// curve class, whose enumeration has different numbers for the same forms.
TEST(FbxNurbsKnots, CountsAndSpansOfTheThreeForms)
{
    NurbsManager manager;
    // Surfaces number their forms 0 periodic, 2 open; order 4 and 4 points along U (and 5 along V, order 3).
    struct SurfaceRow {
        int form;
        int uKnots, uSpans, vKnots, vSpans;
    };
    // Open directions have points + order knots, closed ones one more, periodic ones points + 2 *
    // order - 1. For U, with 4 points of order 4, that is 8, 9 and 11; for V, with 5 points of
    // order 3, it is 8, 9 and 10. Spans are points - order + 1 when open, one more when closed,
    // and the point count when periodic.
    const SurfaceRow surfaceRows[] = {
            {FbxNurbsSurface::eOpen, 8, 1, 8, 3},
            {FbxNurbsSurface::eClosed, 9, 2, 9, 4},
            {FbxNurbsSurface::ePeriodic, 11, 4, 10, 5},
    };
    for (const SurfaceRow& row : surfaceRows) {
        FbxNurbsSurface* surface = FbxNurbsSurface::Create(manager.Get(), "surface");
        FbxNurbs* nurbs = FbxNurbs::Create(manager.Get(), "nurbs");
        ASSERT_NE(surface, nullptr);
        ASSERT_NE(nurbs, nullptr);
        // Before an order and control points are set there is nothing to count, and the span
        // queries answer -1 rather than 0.
        EXPECT_EQ(surface->GetUSpanCount(), -1);
        EXPECT_EQ(nurbs->GetVSpanCount(), -1);
        surface->SetOrder(4, 3);
        nurbs->SetOrder(4, 3);
        const auto type = static_cast<FbxNurbsSurface::EType>(row.form);
        ASSERT_TRUE(surface->InitControlPoints(4, type, 5, type));
        // The two surface classes have separate EType enumerations with the same numbering, so one
        // stored integer is cast to both.
        ASSERT_TRUE(nurbs->InitControlPoints(4, static_cast<FbxNurbs::EType>(row.form), 5,
                                             static_cast<FbxNurbs::EType>(row.form)));
        // Both surfaces are reduced to the same five numbers, in the order the binding names them,
        // so that one set of expectations covers both classes. The order of the array entries must
        // follow the binding, as the compiler would accept two swapped ints.
        for (const auto& [uKnots, vKnots, uSpans, vSpans, points] :
             {std::array<int, 5>{surface->UKnotCount(), surface->VKnotCount(), surface->GetUSpanCount(),
                                 surface->GetVSpanCount(), surface->GetControlPointsCount()},
              std::array<int, 5>{nurbs->UKnotCount(), nurbs->VKnotCount(), nurbs->GetUSpanCount(),
                                 nurbs->GetVSpanCount(), nurbs->GetControlPointsCount()}}) {
            EXPECT_EQ(uKnots, row.uKnots) << row.form;
            EXPECT_EQ(vKnots, row.vKnots) << row.form;
            EXPECT_EQ(uSpans, row.uSpans) << row.form;
            EXPECT_EQ(vSpans, row.vSpans) << row.form;
            EXPECT_EQ(points, 20);
        }
        ASSERT_NE(nurbs->GetUMultiplicityVector(), nullptr);
        // The multiplicity vector has an entry per control point of its direction, not per knot: 5
        // along V, each starting at 1.
        for (int i = 0; i < 5; ++i) EXPECT_EQ(nurbs->GetVMultiplicityVector()[i], 1);
    }

    // Curves number them the other way round: order 3 and 5 points.
    FbxNurbsCurve* curve = FbxNurbsCurve::Create(manager.Get(), "curve");
    ASSERT_NE(curve, nullptr);
    // State of a fresh curve: no order yet (-1), but already three-dimensional, open and flagged
    // rational.
    EXPECT_EQ(curve->GetOrder(), -1);
    EXPECT_EQ(curve->GetDimension(), FbxNurbsCurve::e3D);
    EXPECT_EQ(curve->GetType(), FbxNurbsCurve::eOpen);
    EXPECT_TRUE(curve->GetRationalFlag());
    EXPECT_EQ(curve->GetSpanCount(), -1);
    curve->SetOrder(3);
    struct CurveRow {
        FbxNurbsCurve::EType form;
        int knots, spans;
    };
    // The surface formulas hold here too: 5 points of order 3 give 5 + 3 = 8 knots open, 9 closed
    // and 5 + 6 - 1 = 10 periodic. The one curve is initialised again for each form, so a new form
    // must resize the knot vector.
    for (const CurveRow& row : {CurveRow{FbxNurbsCurve::eOpen, 8, 3}, CurveRow{FbxNurbsCurve::eClosed, 9, 4},
                                CurveRow{FbxNurbsCurve::ePeriodic, 10, 5}}) {
        ASSERT_TRUE(curve->InitControlPoints(5, row.form));
        EXPECT_EQ(curve->GetKnotCount(), row.knots) << row.form;
        EXPECT_EQ(curve->GetSpanCount(), row.spans) << row.form;
        EXPECT_NE(curve->GetKnotVector(), nullptr);
    }
    EXPECT_EQ(curve->GetAttributeType(), 13);
    EXPECT_EQ(FbxNurbsSurface::Create(manager.Get(), "s")->GetAttributeType(), 16);
    EXPECT_EQ(FbxNurbs::Create(manager.Get(), "n")->GetAttributeType(), 5);
}

// Checks the shape queries on the knots of a curve of order 4, then the validity and rationality
// of a surface whose U knots are replaced row by row.
TEST(FbxNurbsKnots, BezierClampedValidAndRational)
{
    NurbsManager manager;
    struct Row {
        std::vector<double> knots;
        bool bezier, clamped;
    };
    // At order 4 a Bezier vector is clamped at both ends and its knots between the first and the
    // last come in threes. The first row leaves nine, 0 0 0, 1 1 1 and 2 2 2, so it passes; the
    // second is clamped but leaves seven, and the third is not even clamped.
    const Row rows[] = {
            {{0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2}, true, true},
            {{0, 0, 0, 0, 0.5, 1, 1, 1, 1}, false, true},
            {{0, 1, 2, 3, 4, 5, 6, 7, 8}, false, false},
            {{0, 0, 0, 0, 1, 1, 2, 2, 2, 2}, false, true}, // eight inner knots make no groups of three
    };
    for (const Row& row : rows) {
        // An open curve of order 4 has four knots more than points, so 11 knots call for 7 points.
        // Filling with 1.0 also sets the weights to 1, which makes the curve non-rational at
        // first.
        std::vector<double> flat((row.knots.size() - 4) * 4, 1.0);
        FbxNurbsCurve* curve = NurbsMakeCurve(manager.Get(), 4, FbxNurbsCurve::eOpen, row.knots, flat);
        ASSERT_NE(curve, nullptr);
        EXPECT_EQ(curve->IsBezier(), row.bezier) << row.knots.size();
        EXPECT_EQ(curve->IsClamped(), row.clamped) << row.knots.size();
        EXPECT_FALSE(curve->IsRational());
        // A weight 2e-6 away from the others is already enough to make the curve rational, so the
        // tolerance of the comparison is smaller than that.
        curve->SetControlPointAt(FbxVec4d(1, 1, 1, 1.0 + 2e-6), 1);
        EXPECT_TRUE(curve->IsRational());
        // An order below 2 has no Bezier segments; below 1 nothing is clamped.
        curve->SetOrder(1);
        EXPECT_FALSE(curve->IsBezier());
        curve->SetOrder(-3);
        EXPECT_FALSE(curve->IsClamped());
    }

    // Knot windows: at most `order` knots equal (within 1e-6) to the window's first, and never decreasing.
    FbxNurbsSurface* surface = FbxNurbsSurface::Create(manager.Get(), "surface");
    surface->SetOrder(3, 2);
    ASSERT_TRUE(surface->InitControlPoints(4, FbxNurbsSurface::eOpen, 2, FbxNurbsSurface::eOpen));
    // Four open points of order 3 along U need seven knots, and two of order 2 along V need four.
    // The V knots are valid and stay put, so the results below depend on the U row alone.
    const double good[] = {0, 0, 0, 1, 2, 2, 2};
    const double vKnots[] = {0, 0, 1, 1};
    std::memcpy(surface->VKnotArray(), vKnots, sizeof(vKnots));
    struct KnotRow {
        std::vector<double> u;
        bool valid;
    };
    // The second row has four equal knots where order 3 allows three. The third fails for the same
    // reason, because 1e-7 counts as equal to 0, and the fourth steps down from 2 to 1.
    for (const KnotRow& row : {KnotRow{{good, good + 7}, true}, KnotRow{{0, 0, 0, 0, 1, 1, 1}, false},
                               KnotRow{{0, 0, 0, 1e-7, 1, 1, 1}, false}, KnotRow{{0, 0, 0, 2, 1, 3, 3}, false}}) {
        std::memcpy(surface->UKnotArray(), row.u.data(), 7 * sizeof(double));
        EXPECT_EQ(surface->IsValidKnots(), row.valid) << row.u[3];
    }
    // Weights are set to 1 first so that the single 0.5 written afterwards is what turns the
    // surface rational.
    for (int i = 0; i < surface->GetControlPointsCount(); ++i) surface->SetControlPointAt(FbxVec4d(i, 0, 0, 1), i);
    EXPECT_FALSE(surface->IsRational());
    surface->SetControlPointAt(FbxVec4d(0, 0, 0, 0.5), 3);
    EXPECT_TRUE(surface->IsRational());
}

// Covers what Copy has to carry beyond the control points, and that it replaces the destination's
// curves on the surface instead of adding to them.
TEST(FbxNurbsCopy, KnotsMultiplicitiesAndCurvesOnTheSurface)
{
    NurbsManager manager;
    FbxNurbs* source = FbxNurbs::Create(manager.Get(), "source");
    source->SetOrder(2, 2);
    source->SetStep(3, 5);
    source->SetSurfaceMode(1);
    source->SetApplyFlipUV(true);
    ASSERT_TRUE(source->InitControlPoints(2, FbxNurbs::eOpen, 3, FbxNurbs::eClosed));
    // U and V get different step sizes, so a copy that mixed up the two directions would show in
    // the values.
    for (int i = 0; i < source->UKnotCount(); ++i) source->UKnotArray()[i] = i * 0.5;
    for (int i = 0; i < source->VKnotCount(); ++i) source->VKnotArray()[i] = i * 2.0;
    source->GetVMultiplicityVector()[2] = 3;
    source->SetControlPointAt(FbxVec4d(1, 2, 3, 4), 5);

    FbxNurbs* copy = FbxNurbs::Create(manager.Get(), "copy");
    copy->Copy(*source);
    EXPECT_EQ(copy->GetUStep(), 3);
    EXPECT_EQ(copy->GetVStep(), 5);
    EXPECT_EQ(copy->GetSurfaceMode(), 1);
    EXPECT_TRUE(copy->GetApplyFlipUV());
    EXPECT_EQ(copy->GetNurbsVType(), FbxNurbs::eClosed);
    // Three closed points of order 2 give 3 + 2 + 1 = 6 knots. The assertion also guards the loop
    // that reads six entries.
    ASSERT_EQ(copy->VKnotCount(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(copy->VKnotArray()[i], i * 2.0);
    EXPECT_EQ(copy->UKnotArray()[3], 1.5);
    EXPECT_EQ(copy->GetVMultiplicityVector()[2], 3);
    EXPECT_EQ(copy->GetControlPointAt(5).w, 4.0);

    // The copy's curves on the surface become clones of the other's two.
    FbxNurbsSurface* from = FbxNurbsSurface::Create(manager.Get(), "from");
    FbxNurbsSurface* onto = FbxNurbsSurface::Create(manager.Get(), "onto");
    FbxNode* kept[2] = {FbxNode::Create(manager.Get(), "a"), FbxNode::Create(manager.Get(), "b")};
    for (FbxNode* node : kept) ASSERT_TRUE(from->AddCurveOnSurface(node));
    // Adding a node that is already listed reports success but makes no second entry; the count of
    // 2 after the copy below depends on it.
    EXPECT_TRUE(from->AddCurveOnSurface(kept[0]));
    // The destination starts with more curves than the source, so a Copy that appended, or only
    // overwrote the first two, would not end at 2.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(onto->AddCurveOnSurface(FbxNode::Create(manager.Get(), "old")));
    from->SetFlipNormals(true);
    onto->Copy(*from);
    ASSERT_EQ(onto->GetCurveOnSurfaceCount(), 2);
    EXPECT_TRUE(onto->GetFlipNormals());
    for (int i = 0; i < 2; ++i) {
        // Same names but different nodes: the destination gets its own clones, and the source
        // keeps its nodes.
        EXPECT_NE(onto->GetCurveOnSurface(i), kept[i]);
        EXPECT_STREQ(onto->GetCurveOnSurface(i)->GetName(), kept[i]->GetName());
    }
    EXPECT_TRUE(onto->RemoveCurveOnSurface(onto->GetCurveOnSurface(0)));
    EXPECT_EQ(onto->GetCurveOnSurfaceCount(), 1);
    // A copy from another class changes nothing.
    onto->Copy(*source);
    EXPECT_EQ(onto->GetCurveOnSurfaceCount(), 1);
}

TEST(FbxNurbsCopy, CurveKeepsKnotsFormAndOrder)
{
    NurbsManager manager;
    // Three points (12 doubles) of order 2 in closed form need exactly the six knots given,
    // otherwise the helper would return null.
    FbxNurbsCurve* source =
            NurbsMakeCurve(manager.Get(), 2, FbxNurbsCurve::eClosed, {0, 1, 2, 3, 4, 5}, std::vector<double>(12, 2.0));
    ASSERT_NE(source, nullptr);
    source->SetDimension(FbxNurbsCurve::e2D);
    source->SetResolution(7);
    FbxNurbsCurve* copy = FbxNurbsCurve::Create(manager.Get(), "copy");
    copy->Copy(*source);
    EXPECT_EQ(copy->GetOrder(), 2);
    EXPECT_EQ(copy->GetType(), FbxNurbsCurve::eClosed);
    EXPECT_EQ(copy->GetDimension(), FbxNurbsCurve::e2D);
    EXPECT_EQ(copy->GetResolution(), 7);
    ASSERT_EQ(copy->GetKnotCount(), 6);
    EXPECT_EQ(copy->GetKnotVector()[4], 4.0);
    EXPECT_EQ(copy->GetControlPointAt(2).x, 2.0);
}

// Refused calls must leave the object as it was, so the counts are read again after each group of
// failures. An order is accepted as it comes, even a negative one, and it is the sizing and the
// queries that have to cope with it.
TEST(FbxNurbsBadInput, CountsAndOrdersThatCannotSizeAnything)
{
    NurbsManager manager;
    // A 2^20 x 2^20 grid, negative counts and knot counts past 32 bits are refused before anything is sized.
    FbxNurbsSurface* surface = FbxNurbsSurface::Create(manager.Get(), "surface");
    FbxNurbs* nurbs = FbxNurbs::Create(manager.Get(), "nurbs");
    surface->SetOrder(4, 4);
    nurbs->SetOrder(4, 4);
    ASSERT_TRUE(surface->InitControlPoints(2, FbxNurbsSurface::eOpen, 3, FbxNurbsSurface::eOpen));
    const int big = 1 << 20;
    EXPECT_FALSE(surface->InitControlPoints(big, FbxNurbsSurface::eOpen, big, FbxNurbsSurface::eOpen));
    EXPECT_FALSE(surface->InitControlPoints(-1, FbxNurbsSurface::eOpen, 3, FbxNurbsSurface::eOpen));
    EXPECT_FALSE(nurbs->InitControlPoints(big, FbxNurbs::eOpen, big, FbxNurbs::ePeriodic));
    EXPECT_FALSE(nurbs->InitControlPoints(3, FbxNurbs::eOpen, -7, FbxNurbs::eOpen));
    // A periodic direction needs points + 2 * order - 1 knots, here twice INT_MAX, which does not
    // fit in an int even though there is just one point.
    surface->SetOrder(INT_MAX, 4);
    EXPECT_FALSE(surface->InitControlPoints(1, FbxNurbsSurface::ePeriodic, 1, FbxNurbsSurface::eOpen));
    // The 2 x 3 grid from the last successful call is still there, while the FbxNurbs never had
    // one and stays at 0.
    EXPECT_EQ(surface->GetControlPointsCount(), 6);
    EXPECT_EQ(surface->GetUCount(), 2);
    EXPECT_EQ(nurbs->GetControlPointsCount(), 0);

    // Order -3 from a file: no knots rather than a negative array, spans still counted, no tessellation.
    FbxNurbsCurve* curve = FbxNurbsCurve::Create(manager.Get(), "curve");
    curve->SetOrder(-3);
    ASSERT_TRUE(curve->InitControlPoints(4, FbxNurbsCurve::ePeriodic));
    // The periodic formula would give 4 - 6 - 1 = -3 knots, which becomes an empty vector with a
    // null pointer.
    EXPECT_EQ(curve->GetKnotCount(), 0);
    EXPECT_EQ(curve->GetKnotVector(), nullptr);
    EXPECT_FALSE(curve->IsBezier());
    EXPECT_FALSE(curve->IsClamped());
    FbxDynArray<FbxVec4d> points;
    // TessellateCurve comes in two forms: one fills an array and returns the number of points, the
    // other returns a new FbxLine. With nothing to tessellate they answer 0 and null.
    EXPECT_EQ(curve->TessellateCurve(points, 4), 0);
    EXPECT_EQ(curve->TessellateCurve(4), nullptr);
    surface->SetOrder(-3, -3);
    ASSERT_TRUE(surface->InitControlPoints(3, FbxNurbsSurface::ePeriodic, 2, FbxNurbsSurface::eOpen));
    EXPECT_EQ(surface->UKnotCount(), 0);
    EXPECT_EQ(surface->UKnotArray(), nullptr);
    EXPECT_FALSE(surface->IsValidKnots());

    curve->SetOrder(4);
    // INT_MAX - 2 points fit in an int, but adding the order 4 for the knot count does not.
    EXPECT_FALSE(curve->InitControlPoints(INT_MAX - 2, FbxNurbsCurve::eOpen));
    EXPECT_FALSE(curve->InitControlPoints(-1, FbxNurbsCurve::eOpen));
    // Form values outside the enumeration are refused as well, for curves and for surfaces.
    EXPECT_FALSE(curve->InitControlPoints(3, static_cast<FbxNurbsCurve::EType>(7)));
    EXPECT_FALSE(nurbs->InitControlPoints(2, FbxNurbs::eOpen, 2, static_cast<FbxNurbs::EType>(-1)));
    // Still the four points from the order -3 setup, as the three failed calls changed nothing.
    EXPECT_EQ(curve->GetControlPointsCount(), 4);
    // An order raised after the knot vector was sized asks for knots the vector does not hold: nothing reads
    // past it (the sanitizer build checks), and the queries answer as for missing knots.
    curve->SetOrder(2);
    ASSERT_TRUE(curve->InitControlPoints(4, FbxNurbsCurve::eOpen));
    // Fills in 0 0 1 2 3 3, a clamped vector for four points of order 2.
    for (int i = 0; i < 6; ++i) curve->GetKnotVector()[i] = i < 2 ? 0.0 : i > 3 ? 3.0 : i - 1.0;
    for (int i = 0; i < 4; ++i) curve->SetControlPointAt(FbxVec4d(i, 0.0, 0.0), i);
    EXPECT_TRUE(curve->IsClamped());
    // Three spans with two samples each, plus the end point, make 3 * 2 + 1 = 7.
    EXPECT_EQ(curve->TessellateCurve(points, 2), 7);
    // Order 5 would need 4 + 5 = 9 knots while the vector still holds six, because SetOrder does
    // not resize it. InitControlPoints has to run again after a change of order.
    curve->SetOrder(5);
    EXPECT_FALSE(curve->IsClamped());
    EXPECT_FALSE(curve->IsBezier());
    EXPECT_EQ(curve->TessellateCurve(points, 2), 0);
    surface->SetOrder(2, 2);
    ASSERT_TRUE(surface->InitControlPoints(3, FbxNurbsSurface::eOpen, 2, FbxNurbsSurface::eOpen));
    // The same for a surface: U was sized for 3 + 2 = 5 knots, and order 6 asks for 9.
    surface->SetOrder(6, 2);
    EXPECT_FALSE(surface->IsValidKnots());
}

TEST(FbxNurbsTessellation, CurvesAgainstPythonDeBoor)
{
    NurbsManager manager;
    int cases = 0;
    for (const std::string& line : FbxOracleRows::Lines("fbx_deboor.py")) {
        const std::vector<std::string> fields = FbxOracleRows::Fields(line);
        // A row has four fields: form, order and resolution; the knots; the control points as x,
        // y, z, w; and the expected points as x, y, z.
        ASSERT_EQ(fields.size(), 4u) << line;
        const std::vector<double> head = FbxOracleRows::Numbers(fields[0]);
        const std::vector<double> expected = FbxOracleRows::Numbers(fields[3]);
        ASSERT_EQ(head.size(), 3u);
        // The form is stored as the number of the curve enumeration, which differs from the
        // surface one.
        const auto form = static_cast<FbxNurbsCurve::EType>(head[0]);
        const int resolution = static_cast<int>(head[2]);
        FbxNurbsCurve* curve = NurbsMakeCurve(manager.Get(), static_cast<int>(head[1]), form,
                                              FbxOracleRows::Numbers(fields[1]), FbxOracleRows::Numbers(fields[2]));
        ASSERT_NE(curve, nullptr) << line;
        FbxDynArray<FbxVec4d> points;
        const int count = curve->TessellateCurve(points, resolution);
        // Expected points carry no weight, hence three numbers per point. The count must match
        // before the loop, which indexes both arrays.
        ASSERT_EQ(count * 3, static_cast<int>(expected.size())) << line;
        for (int i = 0; i < count; ++i) {
            const double got[3] = {points[i].x, points[i].y, points[i].z};
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(got[c], expected[3 * i + c], 1e-9) << "case " << cases << " point " << i;
        }

        // The line through the same points: point i at index i, one polyline ending at the last.
        FbxLine* polyline = curve->TessellateCurve(resolution);
        // The second overload must agree with the first for the same resolution, and the line
        // takes over the name of the curve.
        ASSERT_NE(polyline, nullptr);
        EXPECT_STREQ(polyline->GetName(), curve->GetName());
        ASSERT_EQ(polyline->GetControlPointsCount(), count);
        ASSERT_EQ(polyline->GetIndexArraySize(), count);
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(polyline->GetPointIndexAt(i), i);
            EXPECT_EQ(polyline->GetControlPointAt(i).x, points[i].x);
        }
        ASSERT_EQ(polyline->GetEndPointCount(), 1);
        // End points are positions in the index array, so the single polyline ends at count - 1.
        EXPECT_EQ(polyline->GetEndPointAt(0), count - 1);
        ++cases;
    }
    // Without a lower limit the test would pass when no rows are read, since the loop would then
    // check nothing.
    EXPECT_GE(cases, 20);
}

TEST(FbxNurbsTessellation, NothingToTessellate)
{
    NurbsManager manager;
    // A straight segment of order 2 from (0, 0, 0) to (2, 4, 6), whose end weights have opposite
    // signs.
    FbxNurbsCurve* curve =
            NurbsMakeCurve(manager.Get(), 2, FbxNurbsCurve::eOpen, {0, 0, 1, 1}, {0, 0, 0, 1, 2, 4, 6, -1});
    ASSERT_NE(curve, nullptr);
    FbxDynArray<FbxVec4d> points;
    for (int resolution : {0, -1, INT_MIN}) EXPECT_EQ(curve->TessellateCurve(points, resolution), 0) << resolution;
    EXPECT_EQ(curve->TessellateCurve(0), nullptr);
    // Weights 1 and -1 cancel half-way: that point is dropped, the two ends stay.
    ASSERT_EQ(curve->TessellateCurve(points, 2), 2);
    // Three samples are taken at resolution 2. The middle one has weight 0.5 * 1 + 0.5 * -1 = 0
    // and cannot be divided, so the result holds two points and index 1 is already the far end.
    EXPECT_EQ(points[0].x, 0.0);
    // The coordinates are not multiplied by the weight before the division: 2 / -1 = -2, whereas
    // weighting them first would give 2 again.
    EXPECT_EQ(points[1].x, -2.0); // the last point alone, divided by its weight -1
    curve->SetOrder(0);
    EXPECT_EQ(curve->TessellateCurve(points, 4), 0);
}

// A line keeps two lists: indices into its control points, and end points, which are positions in
// that index list. The calls build on each other, so their order matters.
TEST(FbxLineClass, PointIndicesAndEndPoints)
{
    NurbsManager manager;
    FbxLine* line = FbxLine::Create(manager.Get(), "line");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetAttributeType(), 21);
    // Starts as true so that the false below can only come from the property.
    bool renderable = true;
    ASSERT_TRUE(line->Renderable.Get(renderable));
    EXPECT_FALSE(renderable);
    // Four control points make 0 to 3 the valid indices; 4 and -1 are refused next.
    line->InitControlPoints(4);
    EXPECT_FALSE(line->AddPointIndex(4, false));
    EXPECT_FALSE(line->AddPointIndex(-1, false));
    EXPECT_TRUE(line->AddPointIndex(0, true));
    // The true flag recorded position 0 as an end point, which is why adding 0 again on the next
    // line fails.
    EXPECT_EQ(line->GetEndPointAt(0), 0);
    EXPECT_FALSE(line->AddEndPointIndex(0));
    EXPECT_EQ(line->GetPointIndexAt(10), -1);
    EXPECT_EQ(line->GetPointIndexAt(-1), -1);
    EXPECT_FALSE(line->SetPointIndexAt(1, 0, true)); // stored, but 0 is no new end point
    EXPECT_EQ(line->GetPointIndexAt(0), 1);
    EXPECT_TRUE(line->AddPointIndex(3, false));
    // Position 1, the entry that holds point 3, becomes the second end point.
    EXPECT_TRUE(line->AddEndPointIndex(1));
    // The list has two entries, so position 5 cannot be set, although 2 is a valid point index.
    EXPECT_FALSE(line->SetPointIndexAt(2, 5, false));
    EXPECT_FALSE(line->SetIndexArraySize(-1));
    EXPECT_EQ(line->GetEndPointAt(2), -1);

    FbxLine* copy = FbxLine::Create(manager.Get(), "copy");
    copy->Copy(*line);
    ASSERT_EQ(copy->GetIndexArraySize(), 2);
    EXPECT_EQ(copy->GetPointIndexAt(1), 3);
    ASSERT_EQ(copy->GetEndPointCount(), 2);
    EXPECT_EQ(copy->GetEndPointAt(1), 1);
    EXPECT_EQ(copy->GetControlPointsCount(), 4);
    // Reset drops the control points along with both lists.
    copy->Reset();
    EXPECT_EQ(copy->GetIndexArraySize(), 0);
    EXPECT_EQ(copy->GetEndPointCount(), 0);
    EXPECT_EQ(copy->GetControlPointsCount(), 0);
}
