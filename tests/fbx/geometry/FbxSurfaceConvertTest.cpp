/*
 * Converts patches to NURBS and NURBS surfaces, copies NURBS with U and V exchanged, and swaps
 * converted geometry in on the nodes that use it. The fixture builds small grids whose point
 * coordinates encode their index, so a misplaced point shows up directly. Patch conversions keep U
 * and V as they are, while conversions between the two NURBS classes exchange them unless the
 * surface is flagged as already exchanged. Deformers and shapes hang on the source geometry and
 * have to follow the grid through a conversion.
 */
#include <gtest/gtest.h>

#include "FbxMeshTestSupport.h"
#include "sdk/fbx/geometry/FbxBlendShape.h"
#include "sdk/fbx/geometry/FbxCluster.h"
#include "sdk/fbx/geometry/FbxGeometryValueTypes.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxMeshConversion.h"
#include "sdk/fbx/geometry/FbxNurbs.h"
#include "sdk/fbx/geometry/FbxNurbsSurface.h"
#include "sdk/fbx/geometry/FbxPatch.h"
#include "sdk/fbx/geometry/FbxShape.h"
#include "sdk/fbx/geometry/FbxSkin.h"
#include "sdk/fbx/geometry/FbxWeightedMap.h"
#include "sdk/fbx/scene/FbxNode.h"

#include <vector>

using namespace Tessarine::fbx;

namespace {

// Builds the source geometry for the tests below; the manager comes from the base environment.
class SurfaceConvertEnv : public MeshTest::MeshEnv {
protected:
    FbxPatch* Patch(int32_t uCount, FbxPatch::EType uType, int32_t vCount, FbxPatch::EType vType)
    {
        FbxPatch* patch = FbxPatch::Create(manager, "patch");
        // The helper returns a pointer, so it must use EXPECT: the ASSERT macros return without a
        // value and compile only in void functions.
        EXPECT_TRUE(patch->InitControlPoints(uCount, uType, vCount, vType));
        // The weight is 0 on purpose, so that a test can see the conversion turn it into 1.
        for (int32_t i = 0; i < uCount * vCount; ++i) patch->SetControlPointAt(FbxVec4d(i, 2 * i, 3 * i, 0.0), i);
        // The steps differ between U and V, which makes an accidental exchange visible.
        patch->SetStep(2, 3);
        return patch;
    }

    static std::vector<double> Knots(const double* knots, int32_t count)
    {
        return std::vector<double>(knots, knots + count);
    }

    // A 3 x 2 open NURBS of order 2 x 2 with a skin and a blend shape.
    FbxNurbs* SmallNurbs()
    {
        FbxNurbs* nurbs = FbxNurbs::Create(manager, "small");
        // The order comes before the control points, as it sets the knot counts: 3 + 2 = 5 along U
        // and 2 + 2 = 4 along V, exactly what the two copies below write.
        nurbs->SetOrder(2, 2);
        EXPECT_TRUE(nurbs->InitControlPoints(3, FbxNurbs::eOpen, 2, FbxNurbs::eOpen));
        const double uKnots[] = {0, 0, 1, 2, 2};
        const double vKnots[] = {0, 0, 5, 5};
        std::copy(uKnots, uKnots + 5, nurbs->UKnotArray());
        std::copy(vKnots, vKnots + 4, nurbs->VKnotArray());
        nurbs->SetStep(4, 7);
        // U runs fastest: index i is u = i % 3, v = i / 3, and z repeats the index itself.
        for (int32_t i = 0; i < 6; ++i) nurbs->SetControlPointAt(FbxVec4d(i % 3, i / 3, i, 1.0), i);
        FbxSkin* skin = FbxSkin::Create(manager, "skin");
        FbxCluster* cluster = FbxCluster::Create(manager, "cluster");
        // Index 5 is the last point of the grid, 1 changes place when transposed, and 1000000000
        // lies far outside, where computing a new position would make no sense.
        for (int32_t index : {5, 1, 1000000000}) cluster->AddControlPointIndex(index, 1.0);
        skin->AddCluster(cluster);
        nurbs->AttachDeformer(skin);
        FbxBlendShape* blendShape = FbxBlendShape::Create(manager, "morph");
        // The shape is added below to blend shape 0, channel 0, so both have to exist by then.
        blendShape->AddBlendShapeChannel(FbxBlendShapeChannel::Create(manager, "channel"));
        nurbs->AttachDeformer(blendShape);
        FbxShape* shape = FbxShape::Create(manager, "shape");
        shape->InitControlPoints(6);
        // x = 10 + index tells which source point a transposed shape point came from.
        for (int32_t i = 0; i < 6; ++i) shape->SetControlPointAt(FbxVec4d(10 + i, 0, 0, 1.0), i);
        EXPECT_TRUE(nurbs->AddShape(0, 0, shape));
        return nurbs;
    }
};

TEST_F(SurfaceConvertEnv, PatchesBecomeNurbsWithDefaultKnots)
{
    FbxMeshConversion conversion(manager);
    // B-spline closed in U (periodic, 4 + 7 knots), open in V (4 + 4 knots): knots 0, 1, ..., m - 1.
    FbxPatch* bspline = Patch(4, FbxPatch::eBSpline, 4, FbxPatch::eBSpline);
    // Closing U is what makes the converted direction periodic; V stays open.
    bspline->SetClosed(true, false);
    FbxNurbs* nurbs = conversion.ConvertPatchToNurbs(bspline);
    ASSERT_NE(nurbs, nullptr);
    EXPECT_EQ(nurbs->GetUOrder(), 4);
    EXPECT_EQ(nurbs->GetVOrder(), 4);
    EXPECT_EQ(nurbs->GetNurbsUType(), FbxNurbs::ePeriodic);
    EXPECT_EQ(nurbs->GetNurbsVType(), FbxNurbs::eOpen);
    // Four periodic points of order 4 give 4 + 2 * 4 - 1 = 11 knots.
    EXPECT_EQ(Knots(nurbs->UKnotArray(), nurbs->UKnotCount()), (std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(Knots(nurbs->VKnotArray(), nurbs->VKnotCount()), (std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(nurbs->GetUStep(), 2);
    EXPECT_EQ(nurbs->GetVStep(), 3);
    // The coordinates of point 5 are unchanged, but its weight of 0 has become 1.
    EXPECT_EQ(nurbs->GetControlPointAt(5), FbxVec4d(5, 10, 15, 1.0));

    // Bezier 4 x 7 as a surface: 0 0 0 0 1 1 1 1 in U, 0 0 0 0 1 2 3 4 4 4 4 in V; linear: two ends doubled.
    FbxNurbsSurface* surface = conversion.ConvertPatchToNurbsSurface(Patch(4, FbxPatch::eBezier, 7, FbxPatch::eBezier));
    ASSERT_NE(surface, nullptr);
    // The four-point direction is still U here: going from a patch straight to a surface does not
    // exchange the directions.
    EXPECT_EQ(Knots(surface->UKnotArray(), surface->UKnotCount()), (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
    // Seven points of order 4 need 11 knots: four at either end, and 1, 2, 3 in between.
    EXPECT_EQ(Knots(surface->VKnotArray(), surface->VKnotCount()),
              (std::vector<double>{0, 0, 0, 0, 1, 2, 3, 4, 4, 4, 4}));
    FbxNurbs* linear = conversion.ConvertPatchToNurbs(Patch(4, FbxPatch::eLinear, 2, FbxPatch::eLinear));
    ASSERT_NE(linear, nullptr);
    EXPECT_EQ(linear->GetUOrder(), 2);
    // Order 2 with four points gives six knots, with 0 and 3 doubled as the ends.
    EXPECT_EQ(Knots(linear->UKnotArray(), linear->UKnotCount()), (std::vector<double>{0, 0, 1, 2, 3, 3}));

    // Unconvertible: cardinal and quadratic bases, a Bezier direction of three points (seven knots), null.
    EXPECT_EQ(conversion.ConvertPatchToNurbs(Patch(4, FbxPatch::eCardinal, 4, FbxPatch::eBezier)), nullptr);
    // Here just V has an unsupported basis; one such direction is enough to refuse the whole
    // patch.
    EXPECT_EQ(conversion.ConvertPatchToNurbsSurface(Patch(4, FbxPatch::eBezier, 3, FbxPatch::eBezierQuadric)), nullptr);
    // Three Bezier points are refused along U here and along V on the next line, so both
    // directions are checked.
    EXPECT_EQ(conversion.ConvertPatchToNurbs(Patch(3, FbxPatch::eBezier, 4, FbxPatch::eBezier)), nullptr);
    EXPECT_EQ(conversion.ConvertPatchToNurbsSurface(Patch(4, FbxPatch::eBezier, 3, FbxPatch::eBezier)), nullptr);
    EXPECT_EQ(conversion.ConvertPatchToNurbs(nullptr), nullptr);
}

TEST_F(SurfaceConvertEnv, ShapeWeightsOfZeroBecomeOne)
{
    FbxMeshConversion conversion(manager);
    FbxPatch* patch = Patch(4, FbxPatch::eBezier, 4, FbxPatch::eBezier);
    FbxBlendShape* blendShape = FbxBlendShape::Create(manager, "morph");
    blendShape->AddBlendShapeChannel(FbxBlendShapeChannel::Create(manager, "channel"));
    patch->AttachDeformer(blendShape);
    FbxShape* shape = FbxShape::Create(manager, "shape");
    shape->InitControlPoints(16);
    // One weight of 0 and one of 0.5: the first must become 1 and the second must survive, so the
    // conversion may not simply overwrite the weights.
    shape->SetControlPointAt(FbxVec4d(1, 2, 3, 0.0), 3);
    shape->SetControlPointAt(FbxVec4d(1, 2, 3, 0.5), 4);
    ASSERT_TRUE(patch->AddShape(0, 0, shape));
    FbxNurbs* nurbs = conversion.ConvertPatchToNurbs(patch);
    ASSERT_NE(nurbs, nullptr);
    // The shape reaches the result through the converted blend shape; the assertion guards the
    // read at index 0.
    ASSERT_EQ(nurbs->GetShapeCount(), 1);
    const FbxShape* copied = nurbs->GetShapeAtGlobalIndex(0);
    EXPECT_EQ(copied->GetControlPointAt(3).w, 1.0);
    EXPECT_EQ(copied->GetControlPointAt(4).w, 0.5);
}

TEST_F(SurfaceConvertEnv, TransposedCopiesExchangeUAndV)
{
    FbxMeshConversion conversion(manager);
    FbxNurbs* nurbs = SmallNurbs();
    FbxNurbs* copy = conversion.CopyNurbsTransposed(nurbs, true, true);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetUCount(), 2);
    EXPECT_EQ(copy->GetVCount(), 3);
    // Steps and knots change sides together with the counts: 4 and 7 become 7 and 4.
    EXPECT_EQ(copy->GetUStep(), 7);
    EXPECT_EQ(copy->GetVStep(), 4);
    EXPECT_EQ(Knots(copy->UKnotArray(), copy->UKnotCount()), (std::vector<double>{0, 0, 5, 5}));
    EXPECT_EQ(Knots(copy->VKnotArray(), copy->VKnotCount()), (std::vector<double>{0, 0, 1, 2, 2}));
    // Point (u, v) of the copy is the source's (v, u): (1, 2) <- (2, 1).
    EXPECT_EQ(copy->GetControlPointAt(2 * 2 + 1), nurbs->GetControlPointAt(1 * 3 + 2));
    // Index 1 of the copy is (1, 0) in a grid two wide, taken from (0, 1) of the source, which is
    // index 3 in a grid three wide.
    EXPECT_EQ(copy->GetControlPointAt(1), nurbs->GetControlPointAt(3));
    // Cluster indices follow: 5 -> 5, 1 -> 2; an index outside the grid is left as it was.
    const auto* skin = static_cast<const FbxSkin*>(copy->GetDeformer(0, FbxDeformer::eSkin));
    ASSERT_NE(skin, nullptr);
    const FbxCluster* cluster = skin->GetCluster(0);
    ASSERT_EQ(cluster->GetControlPointIndicesCount(), 3);
    // Source index 5 is (2, 1), which becomes (1, 2), or 2 * 2 + 1 = 5 again.
    EXPECT_EQ(cluster->GetControlPointIndices()[0], 5);
    // Source index 1 is (1, 0), which becomes (0, 1), or 1 * 2 + 0 = 2.
    EXPECT_EQ(cluster->GetControlPointIndices()[1], 2);
    EXPECT_EQ(cluster->GetControlPointIndices()[2], 1000000000);
    // The target shape is transposed like the grid.
    EXPECT_EQ(copy->GetShapeAtGlobalIndex(0)->GetControlPointAt(1).x, 13.0);
    // The source is untouched; without either flag the copy is plain.
    EXPECT_EQ(nurbs->GetUCount(), 3);
    FbxNurbs* plain = conversion.CopyNurbsTransposed(nurbs, false, false);
    EXPECT_EQ(plain->GetUCount(), 3);
    EXPECT_EQ(plain->GetControlPointAt(1), nurbs->GetControlPointAt(1));

    // NURBS to surface and back: two transpositions give the source's grid again.
    FbxNurbsSurface* surface = conversion.ConvertNurbsToNurbsSurface(nurbs);
    ASSERT_NE(surface, nullptr);
    EXPECT_STREQ(surface->GetName(), "small");
    // The conversion to a surface transposes, so the source's two V points are now along U.
    EXPECT_EQ(surface->GetUCount(), 2);
    FbxNurbs* back = conversion.ConvertNurbsSurfaceToNurbs(surface);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetUCount(), 3);
    // Exact equality is fair here, since transposing moves points without computing new
    // coordinates.
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(back->GetControlPointAt(i), nurbs->GetControlPointAt(i)) << i;
    EXPECT_EQ(Knots(back->UKnotArray(), back->UKnotCount()), (std::vector<double>{0, 0, 1, 2, 2}));
    // A surface flagged as already exchanged is copied as it stands.
    surface->SetApplyFlipUV(true);
    FbxNurbs* straight = conversion.ConvertNurbsSurfaceToNurbs(surface);
    // With the flag set the grid keeps the surface's two U points, where the same call gave 3
    // before.
    EXPECT_EQ(straight->GetUCount(), 2);
}

TEST_F(SurfaceConvertEnv, InPlaceConversionsReplaceTheAttributeOnEveryNode)
{
    FbxMeshConversion conversion(manager);
    FbxPatch* patch = Patch(4, FbxPatch::eBezier, 4, FbxPatch::eBezier);
    std::vector<FbxNode*> nodes;
    for (const char* name : {"a", "b", "c"}) {
        nodes.push_back(FbxNode::Create(manager, name));
        nodes.back()->SetNodeAttribute(patch);
    }
    // One patch is shared by three nodes, which is what makes the replacement below more than a
    // change to a single node.
    ASSERT_EQ(patch->GetNodeCount(), 3);
    ASSERT_TRUE(conversion.ConvertPatchToNurbsInPlace(nodes[1]));
    FbxNodeAttribute* replaced = nodes[0]->GetNodeAttribute();
    ASSERT_NE(replaced, nullptr);
    EXPECT_TRUE(replaced->Is(FbxNurbs::StaticClassId()));
    // Converting through nodes[1] put the same new attribute on the other two nodes as well, so
    // they go on sharing one geometry.
    for (FbxNode* node : nodes) EXPECT_EQ(node->GetNodeAttribute(), replaced);

    // Wrong geometry for the conversion, or no node: false, nothing changed.
    EXPECT_FALSE(conversion.ConvertPatchToNurbsSurfaceInPlace(nodes[0]));
    // The nodes now hold an FbxNurbs, which is neither the patch nor the surface these two
    // conversions expect.
    EXPECT_FALSE(conversion.ConvertNurbsSurfaceToNurbsInPlace(nodes[0]));
    EXPECT_FALSE(conversion.ConvertPatchToNurbsInPlace(nullptr));
    // The NURBS left by the first conversion is a valid source here. It is converted through
    // nodes[2] and checked through nodes[0].
    ASSERT_TRUE(conversion.ConvertNurbsToNurbsSurfaceInPlace(nodes[2]));
    EXPECT_TRUE(nodes[0]->GetNodeAttribute()->Is(FbxNurbsSurface::StaticClassId()));
}

} // namespace
