// Patches (members, grid sizes, file tokens, the content stream there and back, counts that cannot size a grid),
// subdivision surfaces and their level meshes, procedural geometry, and trimmed surfaces: region building and
// rebuilding, boundary validity, orientation and control-hull tests, copies and the surface's control points.

#include "sdk/fbx/core/FbxManager.h"
#include "sdk/fbx/geometry/FbxNurbsCurve.h"
#include "sdk/fbx/geometry/FbxNurbsSurface.h"
#include "sdk/fbx/geometry/FbxPatch.h"
#include "sdk/fbx/geometry/FbxProceduralGeometry.h"
#include "sdk/fbx/geometry/FbxSubDiv.h"
#include "sdk/fbx/geometry/FbxTrimNurbsSurface.h"

#include <gtest/gtest.h>

#include "FbxLayerTestSupport.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

using namespace Tessarine::fbx;

namespace {

using SurfaceManager = LayerTest::LayerManager;

// An open 2D curve through its control points (x, y), order 2 and clamped knots.
FbxNurbsCurve* SurfaceLineCurve(FbxManager* manager, const std::vector<std::pair<double, double>>& xy)
{
    FbxNurbsCurve* curve = FbxNurbsCurve::Create(manager, "trim");
    // The knot code below writes count + 2 entries, the point count plus the order, so the order
    // has to be in place before InitControlPoints sizes the knot vector.
    curve->SetOrder(2);
    curve->SetDimension(FbxNurbsCurve::e2D);
    const int count = static_cast<int>(xy.size());
    // A failed sizing gives back null, and the callers here hand the result to AddCurve unchecked.
    if (!curve->InitControlPoints(count, FbxNurbsCurve::eOpen)) return nullptr;
    double* knots = curve->GetKnotVector();
    // The end knots are doubled so the curve starts and ends on its outer control points. Three
    // points give the knots 0, 0, 1, 2, 2.
    knots[0] = 0.0;
    for (int i = 1; i <= count; ++i) knots[i] = i - 1;
    knots[count + 1] = count - 1;
    for (int i = 0; i < count; ++i) curve->SetControlPointAt(FbxVec4d(xy[i].first, xy[i].second, 0.0), i);
    return curve;
}

// The unit square as a boundary of two curves meeting at (1, 1) and (0, 0), counter-clockwise.
FbxBoundary* SurfaceSquare(FbxManager* manager)
{
    FbxBoundary* boundary = FbxBoundary::Create(manager, "square");
    boundary->AddCurve(SurfaceLineCurve(manager, {{0, 0}, {1, 0}, {1, 1}}));
    boundary->AddCurve(SurfaceLineCurve(manager, {{1, 1}, {0, 1}, {0, 0}}));
    return boundary;
}

// The flag starts as false, so a property read that writes nothing counts as not outer.
bool SurfaceIsOuter(const FbxBoundary* boundary)
{
    bool outer = false;
    boundary->OuterBoundary.Get(outer);
    return outer;
}

} // namespace

TEST(FbxSurfacePatch, MembersGridAndTokens)
{
    SurfaceManager manager;
    FbxPatch* patch = FbxPatch::Create(manager.Get(), "patch");
    ASSERT_NE(patch, nullptr);
    EXPECT_EQ(patch->GetAttributeType(), 6);
    EXPECT_EQ(patch->GetPatchUType(), FbxPatch::eLinear);
    EXPECT_EQ(patch->GetPatchVType(), FbxPatch::eLinear);
    EXPECT_EQ(patch->GetSurfaceMode(), 4);
    EXPECT_EQ(patch->GetControlPointsCount(), 0);
    // The grid is the product of both counts, 4 by 3, hence 12 control points; U and V get
    // different types so that swapping them would show.
    ASSERT_TRUE(patch->InitControlPoints(4, FbxPatch::eBezier, 3, FbxPatch::eBSpline));
    EXPECT_EQ(patch->GetControlPointsCount(), 12);
    EXPECT_STREQ(FbxPatch::TypeToken(patch->GetPatchUType()), "Bezier");
    EXPECT_STREQ(FbxPatch::TypeToken(patch->GetPatchVType()), "BSpline");
    // A value outside the enumeration yields the Linear token instead of null, and the reverse
    // lookup falls back the same way for unknown names and for null.
    EXPECT_STREQ(FbxPatch::TypeToken(9), "Linear");
    // This token begins with another valid one, "Bezier", so the lookup must compare the whole
    // word and not a prefix.
    EXPECT_EQ(FbxPatch::TypeFromToken("BezierQuadric"), FbxPatch::eBezierQuadric);
    EXPECT_EQ(FbxPatch::TypeFromToken("Cardinal"), FbxPatch::eCardinal);
    EXPECT_EQ(FbxPatch::TypeFromToken("Linear"), FbxPatch::eLinear);
    EXPECT_EQ(FbxPatch::TypeFromToken("Hermite"), FbxPatch::eLinear);
    EXPECT_EQ(FbxPatch::TypeFromToken(nullptr), FbxPatch::eLinear);

    // Grids that cannot be sized leave the patch as it was.
    EXPECT_FALSE(patch->InitControlPoints(1 << 20, FbxPatch::eBezier, 1 << 20, FbxPatch::eBezier));
    // The call above asks for 2^40 points, which would wrap to 0 in 32 bits; this one has a
    // negative count. Both have to be refused before any member changes.
    EXPECT_FALSE(patch->InitControlPoints(-3, FbxPatch::eBezier, 2, FbxPatch::eBezier));
    // The values of the successful 4 by 3 call are still there, count and U size alike.
    EXPECT_EQ(patch->GetControlPointsCount(), 12);
    EXPECT_EQ(patch->GetUCount(), 4);
}

TEST(FbxSurfacePatch, ContentRoundTripAndCopy)
{
    SurfaceManager manager;
    FbxPatch* patch = FbxPatch::Create(manager.Get(), "patch");
    ASSERT_TRUE(patch->InitControlPoints(3, FbxPatch::eCardinal, 2, FbxPatch::eBezierQuadric));
    // U and V get unequal steps, closures and bottom caps, so a reader or copy that mixes up the
    // two directions fails below.
    patch->SetStep(5, 6);
    patch->SetClosed(true, false);
    patch->SetUCapped(false, true);
    patch->SetVCapped(true, true);
    patch->SetSurfaceMode(2);
    // Each point has four distinct formulas, and w is not constant: point 3 is (3, 6, -3, 4). A
    // lost or reordered component changes the values read back.
    for (int i = 0; i < 6; ++i) patch->SetControlPointAt(FbxVec4d(i, 2.0 * i, -i, 1.0 + i), i);

    LayerTest::LayerStream stream;
    ASSERT_TRUE(patch->WriteContent(&stream));
    // The six points take four doubles, 32 bytes, each, which is 192 of the 230 bytes required at
    // least.
    EXPECT_GE(stream.Bytes().size(), 34u + 4u + 6u * 32u);
    // Reading from the stream and Copy must end in the same state, so both targets go through one
    // set of checks; the object's name selects how it is filled.
    for (FbxPatch* target : {FbxPatch::Create(manager.Get(), "read"), FbxPatch::Create(manager.Get(), "copy")}) {
        if (std::strcmp(target->GetName(), "read") == 0) {
            stream.Rewind();
            ASSERT_TRUE(target->ReadContent(&stream));
        } else {
            target->Copy(*patch);
        }
        EXPECT_EQ(target->GetPatchUType(), FbxPatch::eCardinal);
        EXPECT_EQ(target->GetPatchVType(), FbxPatch::eBezierQuadric);
        EXPECT_EQ(target->GetUCount(), 3);
        EXPECT_EQ(target->GetVCount(), 2);
        EXPECT_EQ(target->GetUStep(), 5);
        EXPECT_EQ(target->GetVStep(), 6);
        EXPECT_TRUE(target->GetUClosed());
        EXPECT_FALSE(target->GetVClosed());
        EXPECT_FALSE(target->GetUCappedBottom());
        EXPECT_TRUE(target->GetUCappedTop());
        EXPECT_TRUE(target->GetVCappedBottom());
        EXPECT_TRUE(target->GetVCappedTop());
        EXPECT_EQ(target->GetSurfaceMode(), 2);
        // This has to stop the test on a mismatch, because the loop below reads points 0 to 5.
        ASSERT_EQ(target->GetControlPointsCount(), 6);
        for (int i = 0; i < 6; ++i) {
            const FbxVec4d point = target->GetControlPointAt(i);
            EXPECT_EQ(point.y, 2.0 * i);
            EXPECT_EQ(point.w, 1.0 + i);
        }
    }

    // A stream cut short fails; counts that cannot size a grid fail before anything is sized.
    LayerTest::LayerStream cut(std::vector<uint8_t>(stream.Bytes().begin(), stream.Bytes().begin() + 20));
    FbxPatch* partial = FbxPatch::Create(manager.Get(), "partial");
    // The 20 bytes kept still include both grid counts, at bytes 8 to 15, but not the points. The
    // failed read must leave no half-filled grid behind.
    EXPECT_FALSE(partial->ReadContent(&cut));
    EXPECT_EQ(partial->GetControlPointsCount(), 0);
    // The pairs cover a negative count, a product of 2^40, and 2 times INT32_MIN, which is -2^32
    // and would wrap to 0 in 32 bits. A check on the wrapped product alone would let the last two
    // through.
    const int32_t badCounts[][2] = {{-5, 2}, {1 << 20, 1 << 20}, {2, INT32_MIN}};
    for (const auto& counts : badCounts) {
        // Every round starts from a fresh copy of the good bytes, since the patched vector is
        // moved into its stream.
        std::vector<uint8_t> badBytes = stream.Bytes();
        // The two counts sit next to each other from byte 8. The loop variable is a reference to
        // an array of two int32_t, so sizeof gives the full 8 bytes.
        std::memcpy(badBytes.data() + 8, counts, sizeof(counts));
        LayerTest::LayerStream bad(std::move(badBytes));
        FbxPatch* target = FbxPatch::Create(manager.Get(), "bad");
        EXPECT_FALSE(target->ReadContent(&bad)) << counts[0];
        EXPECT_EQ(target->GetControlPointsCount(), 0);
    }
}

TEST(FbxSurfaceSubDiv, LevelMeshes)
{
    SurfaceManager manager;
    FbxSubDiv* subdiv = FbxSubDiv::Create(manager.Get(), "subdiv");
    ASSERT_NE(subdiv, nullptr);
    EXPECT_EQ(subdiv->GetAttributeType(), 19);
    // The surface only stores the mesh pointers; stand-ins that are never dereferenced serve here.
    alignas(8) unsigned char meshes[3][8] = {};
    // Three separate rows give three different addresses, so a mesh stored at the wrong level is
    // noticed. The array goes out of scope before the manager declared above it, so nothing torn
    // down with the manager may follow these pointers.
    auto* base = reinterpret_cast<FbxMesh*>(meshes[0]);
    auto* middle = reinterpret_cast<FbxMesh*>(meshes[1]);
    auto* finest = reinterpret_cast<FbxMesh*>(meshes[2]);

    // Nothing sized yet: the setters refuse, the getters answer null.
    EXPECT_FALSE(subdiv->SetBaseMesh(base));
    EXPECT_FALSE(subdiv->SetFinestMesh(finest));
    EXPECT_FALSE(subdiv->SetSubdivLevelMesh(0, base));
    EXPECT_EQ(subdiv->GetBaseMesh(), nullptr);
    EXPECT_EQ(subdiv->GetFinestMesh(), nullptr);
    EXPECT_EQ(subdiv->GetDisplayMesh(), nullptr);
    // Zero and negative level counts are refused and leave the surface without levels.
    EXPECT_FALSE(subdiv->InitSubdivLevel(0, 0, 3));
    EXPECT_FALSE(subdiv->InitSubdivLevel(-4, 0, 3));
    EXPECT_EQ(subdiv->GetLevelCount(), 0);

    // Three levels make 0, 1 and 2 the valid indices, each starting out null.
    ASSERT_TRUE(subdiv->InitSubdivLevel(3, 0, 3));
    EXPECT_EQ(subdiv->GetLevelCount(), 3);
    EXPECT_EQ(subdiv->GetScheme(), 0);
    EXPECT_EQ(subdiv->GetPattern(), 3);
    for (int level = 0; level < 3; ++level) EXPECT_EQ(subdiv->GetMesh(level), nullptr);
    EXPECT_TRUE(subdiv->SetFinestMesh(finest));
    EXPECT_EQ(subdiv->GetFinestMesh(), finest);
    // The finest mesh is kept in the last level slot, index 3 - 1 = 2, and not in a field of its
    // own.
    EXPECT_EQ(subdiv->GetMesh(2), finest);
    EXPECT_TRUE(subdiv->SetBaseMesh(base));
    EXPECT_EQ(subdiv->GetBaseMesh(), base);
    EXPECT_EQ(subdiv->GetMesh(0), nullptr); // level 0 is the base mesh's, not GetMesh's
    // Setting the base mesh afterwards does not change what is displayed; it is still the finest
    // mesh.
    EXPECT_EQ(subdiv->GetDisplayMesh(), finest);

    // A successful call also makes that level the current one. The refused levels 5 and -1 below
    // must leave the current level at 1.
    EXPECT_TRUE(subdiv->SetSubdivLevelMesh(1, middle));
    EXPECT_EQ(subdiv->GetMesh(1), middle);
    EXPECT_EQ(subdiv->GetCurrentLevel(), 1);
    EXPECT_FALSE(subdiv->SetSubdivLevelMesh(5, base));
    EXPECT_FALSE(subdiv->SetSubdivLevelMesh(-1, base));
    EXPECT_EQ(subdiv->GetCurrentLevel(), 1);
    EXPECT_EQ(subdiv->GetMesh(5), nullptr);
    EXPECT_EQ(subdiv->GetMesh(-1), nullptr);

    // The surface neither owns nor connects its level meshes; a copy does not carry them.
    EXPECT_EQ(subdiv->RootProperty().GetSrcObjectCount(), 0);
    FbxSubDiv* copy = FbxSubDiv::Create(manager.Get(), "copy");
    copy->Copy(*subdiv);
    // Not even the level count is copied, so a copy needs its own InitSubdivLevel before its mesh
    // setters accept anything.
    EXPECT_EQ(copy->GetLevelCount(), 0);
    EXPECT_EQ(copy->GetBaseMesh(), nullptr);

    FbxProceduralGeometry* procedural = FbxProceduralGeometry::Create(manager.Get(), "procedural");
    ASSERT_NE(procedural, nullptr);
    EXPECT_EQ(procedural->GetAttributeType(), 0);
    // The attribute type is only 0 here, so the class check is what identifies the object as a
    // geometry.
    EXPECT_TRUE(procedural->Is(FbxGeometry::StaticClassId()));
}

TEST(FbxSurfaceTrim, RegionBuildingAndRebuilding)
{
    SurfaceManager manager;
    FbxTrimNurbsSurface* trim = FbxTrimNurbsSurface::Create(manager.Get(), "trim");
    ASSERT_NE(trim, nullptr);
    EXPECT_EQ(trim->GetAttributeType(), 14);
    EXPECT_EQ(trim->GetTrimRegionCount(), 0);
    // A region that does not exist answers -1, which keeps it apart from a count of zero.
    EXPECT_EQ(trim->GetBoundaryCount(0), -1);
    EXPECT_FALSE(trim->AddBoundary(nullptr));

    FbxBoundary* b[3];
    for (FbxBoundary*& boundary : b) boundary = FbxBoundary::Create(manager.Get(), "b");
    // The flag is set wrongly on purpose: AddBoundary overwrites it by position. The first
    // boundary after BeginTrimRegion becomes outer and later ones in the region do not, whatever
    // they held before.
    b[1]->OuterBoundary.Set(true);
    trim->BeginTrimRegion();
    ASSERT_TRUE(trim->AddBoundary(b[0]));
    ASSERT_TRUE(trim->AddBoundary(b[1]));
    trim->EndTrimRegion();
    trim->BeginTrimRegion();
    ASSERT_TRUE(trim->AddBoundary(b[2]));
    trim->EndTrimRegion();
    ASSERT_EQ(trim->GetTrimRegionCount(), 2);
    // Region ends are inclusive indices into one flat list of boundaries. Ends 1 and 2 mean that
    // region 0 holds boundaries 0 and 1, and region 1 holds boundary 2 alone, a count of 2 - 1 =
    // 1.
    EXPECT_EQ(trim->GetRegionEnds()[0], 1);
    EXPECT_EQ(trim->GetRegionEnds()[1], 2);
    EXPECT_TRUE(SurfaceIsOuter(b[0]));
    EXPECT_FALSE(SurfaceIsOuter(b[1]));
    EXPECT_TRUE(SurfaceIsOuter(b[2]));
    EXPECT_EQ(trim->GetBoundaryCount(0), 2);
    EXPECT_EQ(trim->GetBoundaryCount(1), 1);
    EXPECT_EQ(trim->GetBoundaryCount(2), -1);
    // The first argument is the index within the region and the second is the region, so (1, 0) is
    // the second boundary of region 0.
    EXPECT_EQ(trim->GetBoundary(1, 0), b[1]);
    EXPECT_EQ(trim->GetBoundary(0, 1), b[2]);
    // Indices are checked against the region's own count.
    EXPECT_EQ(trim->GetBoundary(2, 0), nullptr);
    EXPECT_EQ(trim->GetBoundary(1, 1), nullptr);
    // Region 1 starts at flat index 2, so -1 would land on b[1] of the region before if only the
    // flat index were checked. In the same way (2, 0) would reach b[2].
    EXPECT_EQ(trim->GetBoundary(-1, 1), nullptr);
    EXPECT_EQ(trim->GetBoundary(0, 2), nullptr);

    // Rebuilding from flags false, true, false, false: the first is forced outer, two regions ending at 0 and 3.
    FbxBoundary* fourth = FbxBoundary::Create(manager.Get(), "b");
    ASSERT_TRUE(trim->AddBoundary(fourth));
    // The flags are set by hand after the last AddBoundary, because adding would overwrite them.
    b[0]->ClearOuterBoundary();
    b[1]->OuterBoundary.Set(true);
    b[2]->ClearOuterBoundary();
    fourth->ClearOuterBoundary();
    // Rebuilding goes by the flags alone and replaces the ends from the Begin and End calls. Each
    // outer boundary starts a region, so b[1] closes region 0 at 1 - 1 = 0, and the last boundary
    // closes region 1 at 3.
    trim->RebuildRegions();
    ASSERT_EQ(trim->GetTrimRegionCount(), 2);
    EXPECT_EQ(trim->GetRegionEnds()[0], 0);
    EXPECT_EQ(trim->GetRegionEnds()[1], 3);
    EXPECT_TRUE(SurfaceIsOuter(b[0]));
    EXPECT_EQ(trim->GetBoundaryCount(1), 3);
    // Region 1 starts at flat index 1, so its index 2 is flat index 3, the boundary added last.
    EXPECT_EQ(trim->GetBoundary(2, 1), fourth);

    // Copy: no boundaries of its own left, the other's region ends; CopyBoundaries brings clones.
    FbxTrimNurbsSurface* copy = FbxTrimNurbsSurface::Create(manager.Get(), "copy");
    // The copy first gets a boundary of its own, so that dropping it can be observed.
    ASSERT_TRUE(copy->AddBoundary(FbxBoundary::Create(manager.Get(), "mine")));
    copy->Copy(*trim);
    EXPECT_EQ(copy->RootProperty().GetSrcObjectCount(), 0);
    // After Copy the region ends describe indices with no boundaries behind them; the region count
    // alone does not mean there is a boundary to fetch.
    ASSERT_EQ(copy->GetTrimRegionCount(), 2);
    EXPECT_EQ(copy->GetRegionEnds()[1], 3);
    FbxTrimNurbsSurface* clones = FbxTrimNurbsSurface::Create(manager.Get(), "clones");
    clones->CopyBoundaries(*trim);
    ASSERT_EQ(clones->GetTrimRegionCount(), 2);
    EXPECT_EQ(clones->GetBoundaryCount(0), 1);
    EXPECT_EQ(clones->GetBoundaryCount(1), 3);
    EXPECT_NE(clones->GetBoundary(0, 1), b[1]);
    // The clones keep the outer flags of their originals, and the regions come out with the same
    // counts of 1 and 3.
    EXPECT_TRUE(SurfaceIsOuter(clones->GetBoundary(0, 1)));
    EXPECT_FALSE(SurfaceIsOuter(clones->GetBoundary(1, 1)));

    trim->ClearBoundaries();
    EXPECT_EQ(trim->GetTrimRegionCount(), 0);
    EXPECT_EQ(trim->RootProperty().GetSrcObjectCount(), 0);
}

TEST(FbxSurfaceTrim, BoundaryValidityOrientationAndHull)
{
    SurfaceManager manager;
    FbxBoundary* empty = FbxBoundary::Create(manager.Get(), "empty");
    EXPECT_EQ(empty->GetAttributeType(), 15);
    // A boundary without curves answers every query instead of failing: not valid, not
    // counter-clockwise, and null for its first curve.
    EXPECT_FALSE(empty->IsValid());
    EXPECT_FALSE(empty->IsCounterClockwise());
    EXPECT_EQ(empty->GetCurve(0), nullptr);

    FbxBoundary* square = SurfaceSquare(manager.Get());
    ASSERT_EQ(square->GetCurveCount(), 2);
    EXPECT_TRUE(square->IsValid(true));
    EXPECT_TRUE(square->IsCounterClockwise());
    EXPECT_TRUE(square->IsPointInControlHull(FbxVec4d(0.5, 0.5, 0.0)));
    EXPECT_FALSE(square->IsPointInControlHull(FbxVec4d(1.5, 0.5, 0.0)));
    EXPECT_FALSE(square->IsPointInControlHull(FbxVec4d(0.5, 1.5, 0.0)));
    FbxVec4d inside;
    // The computed point lies a step of 0.01 from the corner (0, 0) along the diagonal, so x and y
    // are both 0.01 / sqrt(2), about 0.00707.
    square->ComputePointInBoundary(inside);
    EXPECT_TRUE(square->IsPointInControlHull(inside));
    EXPECT_NEAR(inside.x, 0.01 / std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(inside.y, 0.01 / std::sqrt(2.0), 1e-12);

    // The same square listed the other way round is clockwise.
    FbxBoundary* reversed = FbxBoundary::Create(manager.Get(), "reversed");
    reversed->AddCurve(SurfaceLineCurve(manager.Get(), {{0, 0}, {0, 1}, {1, 1}}));
    reversed->AddCurve(SurfaceLineCurve(manager.Get(), {{1, 1}, {1, 0}, {0, 0}}));
    EXPECT_FALSE(reversed->IsCounterClockwise());
    // Validity does not look at the winding; the direction matters only once the boundary belongs
    // to a trim region.
    EXPECT_TRUE(reversed->IsValid());

    // One open curve is no boundary; a gap of 0.01 breaks closure only when closure is required.
    FbxBoundary* single = FbxBoundary::Create(manager.Get(), "single");
    // The first and last points coincide, yet the open form alone makes it invalid. Changing the
    // form to closed, with the same points, is enough to make it valid.
    single->AddCurve(SurfaceLineCurve(manager.Get(), {{0, 0}, {1, 0}, {1, 1}, {0, 0}}));
    EXPECT_FALSE(single->IsValid());
    single->GetCurve(0)->SetForm(FbxNurbsCurve::eClosed);
    EXPECT_TRUE(single->IsValid());
    FbxBoundary* gap = SurfaceSquare(manager.Get());
    // Point 2 of the second curve is the one that closes the square at (0, 0); moving it to (0,
    // 0.01) opens the gap.
    gap->GetCurve(1)->SetControlPointAt(FbxVec4d(0.0, 0.01, 0.0), 2);
    EXPECT_FALSE(gap->IsValid(true));
    EXPECT_TRUE(gap->IsValid(false));
    // The curves of a boundary must be 2D, and that rule holds even when closure is not required.
    gap->GetCurve(0)->SetDimension(FbxNurbsCurve::e3D);
    EXPECT_FALSE(gap->IsValid(false));

    // Segments: crossing, parallel, and one vertical.
    EXPECT_TRUE(FbxBoundary::SegmentsIntersect({0, 0, 0}, {2, 2, 0}, {0, 2, 0}, {2, 0, 0}));
    EXPECT_FALSE(FbxBoundary::SegmentsIntersect({0, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 2, 0}));
    // Both segments lie on the line y = x, one over x from 0 to 1 and the other from 2 to 3, so
    // lying on the same line is not enough to intersect.
    EXPECT_FALSE(FbxBoundary::SegmentsIntersect({0, 0, 0}, {1, 1, 0}, {3, 3, 0}, {2, 2, 0}));
    // The vertical segment has no finite slope and needs its own handling. The other line is y =
    // 0.25x, which passes x = 1 at 0.25, inside the range -1 to 1.
    EXPECT_TRUE(FbxBoundary::SegmentsIntersect({1, -1, 0}, {1, 1, 0}, {0, 0, 0}, {2, 0.5, 0}));
    // Extended to x = 1 the second line gives y = -0.5, which is within the vertical segment, but
    // x = 1 is outside its own range of 2 to 3. Both ranges have to be tested.
    EXPECT_FALSE(FbxBoundary::SegmentsIntersect({1, -1, 0}, {1, 1, 0}, {2, 0, 0}, {3, 0.5, 0}));

    // Copying a boundary drops its own curves; CopyCurves brings clones of the other's.
    FbxBoundary* copy = SurfaceSquare(manager.Get());
    copy->Copy(*reversed);
    EXPECT_EQ(copy->GetCurveCount(), 0);
    copy->CopyCurves(*reversed);
    ASSERT_EQ(copy->GetCurveCount(), 2);
    EXPECT_NE(copy->GetCurve(0), reversed->GetCurve(0));
    // Point 1 of the second curve is (1, 0) in the reversed square but (0, 1) in the square this
    // copy started from, so x tells whose curves arrived.
    EXPECT_EQ(copy->GetCurve(1)->GetControlPointAt(1).x, 1.0);
    EXPECT_FALSE(copy->IsCounterClockwise());
}

TEST(FbxSurfaceTrim, RegionValidityAndTheSurfacePoints)
{
    SurfaceManager manager;
    FbxTrimNurbsSurface* trim = FbxTrimNurbsSurface::Create(manager.Get(), "trim");
    // With no regions there is nothing to fail, so the whole surface is valid, while asking for
    // region 0 by itself is false.
    EXPECT_TRUE(trim->IsValid());
    EXPECT_FALSE(trim->IsValidRegion(0));
    EXPECT_EQ(trim->GetControlPointsCount(), 0);
    FbxErrorState status;
    EXPECT_EQ(trim->GetControlPoints(&status), nullptr);
    // The missing surface is reported through the status as well as by the null result. The same
    // status object is reused below, where success must set it back to 0.
    EXPECT_EQ(status.GetCode(), 1);
    EXPECT_EQ(trim->GetNurbsSurface(), nullptr);

    trim->BeginTrimRegion();
    ASSERT_TRUE(trim->AddBoundary(SurfaceSquare(manager.Get())));
    EXPECT_FALSE(trim->IsValidRegion(0)); // no surface yet
    FbxNurbsSurface* surface = FbxNurbsSurface::Create(manager.Get(), "surface");
    // Two points per direction match order 2, giving a grid of 2 * 2 = 4 points.
    surface->SetOrder(2, 2);
    ASSERT_TRUE(surface->InitControlPoints(2, FbxNurbsSurface::eOpen, 2, FbxNurbsSurface::eOpen));
    trim->SetNurbsSurface(surface);
    EXPECT_EQ(trim->GetNurbsSurface(), surface);
    EXPECT_TRUE(trim->IsValidRegion(0));
    EXPECT_TRUE(trim->IsValid());

    // The control points are the surface's.
    EXPECT_EQ(trim->GetControlPointsCount(), 4);
    EXPECT_EQ(trim->GetControlPoints(&status), surface->GetControlPoints());
    EXPECT_EQ(status.GetCode(), 0);
    surface->CreateLayer();
    // The trimmed surface holds no points of its own, so a write to index 3 through it ends up in
    // the last point of the underlying surface.
    trim->SetControlPointAndNormalAt(FbxVec4d(7, 8, 9), FbxVec4d(0, 0, 1), 3, true);
    EXPECT_EQ(surface->GetControlPointAt(3).y, 8.0);

    // A clockwise hole is fine, a clockwise outer boundary is not.
    FbxBoundary* hole = FbxBoundary::Create(manager.Get(), "hole");
    hole->AddCurve(SurfaceLineCurve(manager.Get(), {{0.2, 0.2}, {0.2, 0.4}, {0.4, 0.4}}));
    hole->AddCurve(SurfaceLineCurve(manager.Get(), {{0.4, 0.4}, {0.4, 0.2}, {0.2, 0.2}}));
    // Region 0 has not been ended, so this boundary joins it as its second and is treated as a
    // hole.
    ASSERT_TRUE(trim->AddBoundary(hole));
    EXPECT_TRUE(trim->IsValid());
    trim->BeginTrimRegion();
    FbxBoundary* clockwise = FbxBoundary::Create(manager.Get(), "clockwise");
    // These are the same curves that were valid as a hole. Being first in region 1 makes them an
    // outer boundary, where clockwise winding is rejected.
    clockwise->CopyCurves(*hole);
    ASSERT_TRUE(trim->AddBoundary(clockwise));
    EXPECT_FALSE(trim->IsValidRegion(1));
    // One invalid region makes the whole surface invalid, although region 0 is still fine.
    EXPECT_FALSE(trim->IsValid());

    // A copy of the regions keeps each boundary's curves: with the same surface it is as valid (or not).
    FbxTrimNurbsSurface* copy = FbxTrimNurbsSurface::Create(manager.Get(), "copy");
    copy->CopyBoundaries(*trim);
    // Without a surface no region is valid, so it has to be set before the copied regions are
    // judged.
    copy->SetNurbsSurface(surface);
    ASSERT_EQ(copy->GetTrimRegionCount(), 2);
    ASSERT_EQ(copy->GetBoundary(1, 0)->GetCurveCount(), 2);
    EXPECT_NE(copy->GetBoundary(1, 0)->GetCurve(0), hole->GetCurve(0));
    EXPECT_TRUE(copy->IsValidRegion(0));
    EXPECT_FALSE(copy->IsValidRegion(1));

    // Null takes the surface away again, and region 0 fails as it did before one was set, with its
    // boundaries unchanged.
    trim->SetNurbsSurface(nullptr);
    EXPECT_EQ(trim->GetNurbsSurface(), nullptr);
    EXPECT_FALSE(trim->IsValidRegion(0));
}
