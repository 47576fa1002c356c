/*
 * Tests the conversion of NURBS and patch surfaces to triangle meshes by checking counts, corner
 * indices, UVs, positions, normals, skins and blend shapes of the result. A fixture builds small
 * surfaces whose sample grids can be worked out by hand, and each test runs them through its own
 * FbxMeshConversion. Samples are numbered with U fastest, and the index arithmetic in the
 * assertions relies on that order. Where expected values depend on how strongly a control point
 * pulls on a sample, the tests set up an FbxSurfaceEvaluator themselves and read the influence
 * weights from an FbxWeightedMapping. Further tests cover refused input and the attributes left on
 * the node.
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
#include "sdk/fbx/geometry/FbxSurfaceEvaluator.h"
#include "sdk/fbx/geometry/FbxWeightedMap.h"
#include "sdk/fbx/scene/FbxNode.h"
#include "support/FbxOracleRows.h"

#include <cmath>
#include <string>
#include <vector>

using namespace Tessarine::fbx;

namespace {

// Fixture with the surface builders and mesh readers that the tests share. The readers return
// plain vectors, so that an assertion can compare a whole triangle, or address UV entries by cell.
class TessEnv : public MeshTest::MeshEnv {
protected:
    // An open NURBS of the orders and counts with the knots and points given (U fastest).
    FbxNurbs* Nurbs(int32_t uOrder, int32_t vOrder, int32_t uCount, int32_t vCount, FbxNurbs::EType uType,
                    FbxNurbs::EType vType, const std::vector<double>& uKnots, const std::vector<double>& vKnots,
                    int32_t uStep, int32_t vStep)
    {
        // InitControlPoints has to come before the copies below, because the knot arrays get their
        // size from the counts, orders and types set here. Nurbs returns a pointer, so the checks
        // use EXPECT: the ASSERT macros of gtest need a function that returns void.
        FbxNurbs* nurbs = FbxNurbs::Create(manager, "surface");
        nurbs->SetOrder(uOrder, vOrder);
        EXPECT_TRUE(nurbs->InitControlPoints(uCount, uType, vCount, vType));
        // The caller must give exactly as many knots as the surface reports. An open direction
        // takes count + order of them, for example 4 + 4 = 8 for Bicubic.
        EXPECT_EQ(nurbs->UKnotCount(), static_cast<int32_t>(uKnots.size()));
        EXPECT_EQ(nurbs->VKnotCount(), static_cast<int32_t>(vKnots.size()));
        std::copy(uKnots.begin(), uKnots.end(), nurbs->UKnotArray());
        std::copy(vKnots.begin(), vKnots.end(), nurbs->VKnotArray());
        nurbs->SetStep(uStep, vStep);
        // x and y are the column and row of the point and z is a small uneven height, so the
        // surface is not flat. With uCount = 4, point 6 lies at (2, 1, 2), since 6 * 7 = 42 and 42
        // % 5 = 2. w = 1 keeps the surface non-rational.
        for (int32_t i = 0; i < uCount * vCount; ++i)
            nurbs->SetControlPointAt(FbxVec4d(i % uCount, i / uCount, (i * 7) % 5, 1.0), i);
        return nurbs;
    }

    // The bicubic single-span surface on a 4 x 4 grid with step 3.
    FbxNurbs* Bicubic()
    {
        // Order 4 with each end knot repeated four times clamps the surface to its border points
        // and leaves one span, 0 to 1. Step 3 cuts that span into three parts, so each direction
        // has samples at 0, 1/3, 2/3 and 1.
        const std::vector<double> knots = {0, 0, 0, 0, 1, 1, 1, 1};
        return Nurbs(4, 4, 4, 4, FbxNurbs::eOpen, FbxNurbs::eOpen, knots, knots, 3, 3);
    }

    // Returns the UVs of layer 0 in stored order, without going through the index array. The mesh
    // stores four of them per grid cell, in the order A, B, C, D, so cell n starts at entry 4 * n.
    static std::vector<FbxVec2d> UVs(FbxMesh* mesh)
    {
        std::vector<FbxVec2d> out;
        const FbxLayerChannelArray* direct = mesh->GetLayer(0)->GetUVs()->GetDirectArray();
        for (int32_t i = 0; i < direct->GetCount(); ++i) out.push_back(direct->GetVec2dAt(i));
        return out;
    }

    // Keeps the corners in polygon order, so comparisons check the winding and the starting corner
    // as well as the set of vertices.
    static std::vector<int32_t> Triangle(FbxMesh* mesh, int32_t polygon)
    {
        return {mesh->GetPolygonVertex(polygon, 0), mesh->GetPolygonVertex(polygon, 1),
                mesh->GetPolygonVertex(polygon, 2)};
    }
};

// Four samples per direction make 4 * 4 = 16 vertices and 3 * 3 = 9 cells of two triangles each,
// hence 18 polygons.
TEST_F(TessEnv, OpenBicubicNurbsBecomesSixteenSamplesAndEighteenTriangles)
{
    FbxMeshConversion conversion(manager);
    FbxNurbs* nurbs = Bicubic();
    FbxMesh* mesh = conversion.ConvertNurbsToMesh(nurbs);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetControlPointsCount(), 16);
    EXPECT_EQ(mesh->GetPolygonCount(), 18);
    EXPECT_TRUE(mesh->IsTriangleMesh());
    const std::vector<FbxVec2d> uvs = UVs(mesh);
    // Nine cells with four UVs each. Neighbouring cells repeat the UVs on their common edge
    // instead of sharing them, which is why there are more UVs than the 16 vertices.
    ASSERT_EQ(uvs.size(), 36u);
    // Cell (0, 0): A, B, C, D at (0, 0), (1/3, 0), (0, 1/3), (1/3, 1/3); triangles A C B and B C D.
    EXPECT_DOUBLE_EQ(uvs[1].x, 1.0 / 3);
    EXPECT_DOUBLE_EQ(uvs[2].y, 1.0 / 3);
    // Entry 35 is corner D of the last cell, 4 * 8 + 3, and so the far end of the parameter range
    // in both directions.
    EXPECT_DOUBLE_EQ(uvs[35].x, 1.0);
    EXPECT_DOUBLE_EQ(uvs[35].y, 1.0);
    EXPECT_EQ(Triangle(mesh, 0), (std::vector<int32_t>{0, 4, 1}));
    EXPECT_EQ(Triangle(mesh, 1), (std::vector<int32_t>{1, 4, 5}));
    // The third corner of triangle B C D is D, the fourth UV of cell 0. The vertex there is 5 but
    // the UV index is 3, so the two index lists must not be mixed up.
    EXPECT_EQ(mesh->GetTextureUVIndex(1, 2), 3);
    // The corners of a clamped surface are its corner control points; normals are unit with w = 1.
    EXPECT_TRUE(mesh->GetControlPointAt(15).EqualsXYZ(nurbs->GetControlPointAt(15)));
    FbxLayerChannelArray* normals = nullptr;
    ASSERT_TRUE(mesh->NormalDirectArray(&normals));
    // There is one normal per sample, not one per triangle corner, so normal 5 belongs to vertex
    // 5.
    ASSERT_EQ(normals->GetCount(), 16);
    EXPECT_NEAR(normals->GetVec4dAt(5).Length(), 1.0, 1e-12);
    EXPECT_EQ(normals->GetVec4dAt(5).w, 1.0);
    // A null surface gives a null mesh from both conversions.
    EXPECT_EQ(conversion.ConvertNurbsToMesh(nullptr), nullptr);
    EXPECT_EQ(conversion.ConvertPatchToMesh(nullptr), nullptr);
}

// In a closed direction the last sample is joined back to the first by an extra cell. No vertex is
// added for it, so only the cell count grows.
TEST_F(TessEnv, ClosedDirectionsAddClosingAndCornerCells)
{
    FbxMeshConversion conversion(manager);
    // A linear patch of 3 x 3 points closed both ways: three samples per direction, nine cells.
    FbxPatch* patch = FbxPatch::Create(manager, "patch");
    ASSERT_TRUE(patch->InitControlPoints(3, FbxPatch::eLinear, 3, FbxPatch::eLinear));
    // With three samples per direction, closing both ways gives 3 * 3 cells instead of 2 * 2. The
    // closing cell of a row comes last in that row, and the corner cell comes last of all, as
    // triangles 16 and 17.
    patch->SetClosed(true, true);
    patch->SetStep(1, 1);
    for (int32_t i = 0; i < 9; ++i) patch->SetControlPointAt(FbxVec4d(i % 3, i / 3, 0), i);
    FbxMesh* mesh = conversion.ConvertPatchToMesh(patch);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetControlPointsCount(), 9);
    ASSERT_EQ(mesh->GetPolygonCount(), 18);
    // The corner cell joins (2, 2) to (0, 0): A = 8, B = 6, C = 2, D = 0, UVs from 2/3 to 1.
    EXPECT_EQ(Triangle(mesh, 16), (std::vector<int32_t>{8, 2, 6}));
    EXPECT_EQ(Triangle(mesh, 17), (std::vector<int32_t>{6, 2, 0}));
    const std::vector<FbxVec2d> uvs = UVs(mesh);
    // Entries 32 to 35 belong to cell 8. Its UVs run on to 1 although its vertices wrap round to
    // column 0 and row 0; taking the UV of vertex 0 there would run the texture backwards across
    // the whole cell.
    EXPECT_DOUBLE_EQ(uvs[32].x, 2.0 / 3);
    EXPECT_DOUBLE_EQ(uvs[35].x, 1.0);
    EXPECT_DOUBLE_EQ(uvs[35].y, 1.0);
    // The closing cell of the first row: column 2 to column 0.
    EXPECT_EQ(Triangle(mesh, 4), (std::vector<int32_t>{2, 5, 0}));

    // A NURBS closed in U only: nu samples per row and one closing cell per row, no closing row.
    std::vector<double> uKnots;
    // The closed direction takes nine knots for five points of order 3, one more than the count +
    // order of an open one. They are evenly spaced, so the four spans have equal length.
    for (int32_t k = 0; k < 9; ++k) uKnots.push_back(k);
    FbxNurbs* nurbs = Nurbs(3, 2, 5, 3, FbxNurbs::eClosed, FbxNurbs::eOpen, uKnots, {0, 0, 1, 2, 2}, 1, 1);
    FbxMesh* ring = conversion.ConvertNurbsToMesh(nurbs);
    ASSERT_NE(ring, nullptr);
    // Closed: spans 2..5 (count - order + 2 = 4); open V: two spans and the end, three samples.
    EXPECT_EQ(ring->GetControlPointsCount(), 4 * 3);
    // Two rows of four cells, the fourth being the closing one, with two triangles per cell.
    EXPECT_EQ(ring->GetPolygonCount(), 2 * 4 * 2);
    const std::vector<FbxVec2d> ringUVs = UVs(ring);
    // Entry 12 is corner A of cell 3, the closing cell of the first row. It starts at the fourth
    // of four samples, 3/4, and its corner B ends at 1.
    EXPECT_DOUBLE_EQ(ringUVs[12].x, 3.0 / 4);
    EXPECT_DOUBLE_EQ(ringUVs[13].x, 1.0);
}

// Compares converted meshes with rows of expected samples, then checks that the influence weights
// lead to the same positions. The weights matter in their own right, since skins are carried over
// with them.
TEST_F(TessEnv, SamplesFollowDeBoorAndTheMappingRebuildsThem)
{
    FbxMeshConversion conversion(manager);
    int32_t cases = 0;
    for (const std::string& line : FbxOracleRows::Lines("fbx_nurbs_surface.py")) {
        const std::vector<std::string> fields = FbxOracleRows::Fields(line);
        ASSERT_EQ(fields.size(), 5u);
        // The head holds the curve forms, orders, steps and point counts, each as a U and V pair.
        // The other fields are the U knots, the V knots, the points as x, y, z, w and the samples
        // as x, y, z.
        const std::vector<double> head = FbxOracleRows::Numbers(fields[0]);
        const std::vector<double> uKnots = FbxOracleRows::Numbers(fields[1]);
        const std::vector<double> vKnots = FbxOracleRows::Numbers(fields[2]);
        const std::vector<double> points = FbxOracleRows::Numbers(fields[3]);
        const std::vector<double> samples = FbxOracleRows::Numbers(fields[4]);
        SCOPED_TRACE(fields[0]);
        auto type = [](double curveForm) {
            return static_cast<FbxNurbs::EType>(FbxNurbsCurveFormOf(int32_t(curveForm)));
        };
        const auto uCount = static_cast<int32_t>(head[6]);
        const auto vCount = static_cast<int32_t>(head[7]);
        FbxNurbs* nurbs = Nurbs(int32_t(head[2]), int32_t(head[3]), uCount, vCount, type(head[0]), type(head[1]),
                                uKnots, vKnots, int32_t(head[4]), int32_t(head[5]));
        // Replaces the points that Nurbs filled in with those of the row, including their w. This
        // has to happen before the conversion.
        for (int32_t i = 0; i < uCount * vCount; ++i)
            nurbs->SetControlPointAt(FbxVec4d(points[4 * i], points[4 * i + 1], points[4 * i + 2], points[4 * i + 3]),
                                     i);
        FbxMesh* mesh = conversion.ConvertNurbsToMesh(nurbs);
        ASSERT_NE(mesh, nullptr);
        // This must stop the test on a mismatch, because the loops below index the expected
        // samples by vertex.
        ASSERT_EQ(mesh->GetControlPointsCount() * 3, static_cast<int32_t>(samples.size()));
        for (int32_t s = 0; s < mesh->GetControlPointsCount(); ++s) {
            const FbxVec4d p = mesh->GetControlPointAt(s);
            EXPECT_NEAR(p.x, samples[3 * s], 1e-9) << s;
            EXPECT_NEAR(p.y, samples[3 * s + 1], 1e-9) << s;
            EXPECT_NEAR(p.z, samples[3 * s + 2], 1e-9) << s;
        }

        // The influence weights of every sample give the sample back from the control points as stored.
        FbxSurfaceEvaluator* evaluator = FbxSurfaceEvaluator::CreateNurbs(nurbs->GetUOrder(), nurbs->GetVOrder());
        // The evaluator knows only open and closed, so every type other than eOpen counts as
        // closed here.
        evaluator->SetUClosed(nurbs->GetNurbsUType() != FbxNurbs::eOpen);
        evaluator->SetVClosed(nurbs->GetNurbsVType() != FbxNurbs::eOpen);
        evaluator->SetUStep(nurbs->GetUStep());
        evaluator->SetVStep(nurbs->GetVStep());
        evaluator->SetControlPoints(nurbs->GetControlPoints(), uCount, vCount);
        evaluator->SetDoubleArray(FbxSurfaceEvaluator::eUKnots, nurbs->UKnotArray(), nurbs->UKnotCount());
        evaluator->SetDoubleArray(FbxSurfaceEvaluator::eVKnots, nurbs->VKnotArray(), nurbs->VKnotCount());
        // Sources are the control points and destinations the samples. Both sizes must match the
        // grid, as the relations are looked up by these indices.
        FbxWeightedMapping mapping(uCount * vCount, mesh->GetControlPointsCount());
        evaluator->EvaluateWeightedMapping(mapping);
        for (int32_t s = 0; s < mesh->GetControlPointsCount(); ++s) {
            FbxVec4d sum;
            for (int32_t r = 0; r < mapping.GetRelationCount(FbxWeightedMapping::eDestination, s); ++r) {
                const FbxWeightedMapping::Element* e = mapping.GetRelation(FbxWeightedMapping::eDestination, s, r);
                // The sum is not divided by w afterwards. For a rational surface the weights must
                // therefore already contain that division.
                sum += nurbs->GetControlPointAt(e->mIndex) * e->mWeight;
            }
            EXPECT_NEAR(sum.x, samples[3 * s], 1e-9) << s;
            EXPECT_NEAR(sum.z, samples[3 * s + 2], 1e-9) << s;
        }
        // The evaluator is created outside the manager, so the test deletes it itself.
        delete evaluator;
        ++cases;
    }
    // Without this count the test would pass on an empty list of rows, having compared nothing.
    EXPECT_EQ(cases, 4);
}

TEST_F(TessEnv, SkinClustersAreRemappedPerSampleAsTheInfluencesSay)
{
    FbxMeshConversion conversion(manager);
    FbxNurbs* nurbs = Bicubic();
    FbxSkin* skin = FbxSkin::Create(manager, "skin");
    FbxCluster* column = FbxCluster::Create(manager, "column");
    FbxCluster* rest = FbxCluster::Create(manager, "rest");
    column->SetLinkMode(FbxCluster::eNormalize);
    // Control points 0, 4, 8 and 12, the first column in U, go to one cluster and the other twelve
    // to the second. All have weight 0.5, which drops out when the weights are normalized.
    for (int32_t i = 0; i < 16; ++i) (i % 4 == 0 ? column : rest)->AddControlPointIndex(i, 0.5);
    // An index far outside the control points is skipped, not read.
    rest->AddControlPointIndex(1000000000, 1.0);
    skin->AddCluster(column);
    skin->AddCluster(rest);
    nurbs->AttachDeformer(skin);

    FbxMesh* mesh = conversion.ConvertNurbsToMesh(nurbs);
    ASSERT_NE(mesh, nullptr);
    auto* newSkin = static_cast<FbxSkin*>(mesh->GetDeformer(0, FbxDeformer::eSkin));
    ASSERT_NE(newSkin, nullptr);
    // The mesh gets a skin of its own; the one on the surface is not shared.
    ASSERT_NE(newSkin, skin);
    ASSERT_EQ(newSkin->GetClusterCount(), 2);
    const FbxCluster* remapped = newSkin->GetCluster(0);
    // The source cluster uses eNormalize, but the remapped weights are already shares of one, so
    // the new cluster carries eTotalOne.
    EXPECT_EQ(remapped->GetLinkMode(), FbxCluster::eTotalOne);

    // Expected: per sample, the share of its influence weights that falls on column 0.
    FbxSurfaceEvaluator* evaluator = FbxSurfaceEvaluator::CreateNurbs(4, 4);
    evaluator->SetUStep(3);
    evaluator->SetVStep(3);
    evaluator->SetControlPoints(nurbs->GetControlPoints(), 4, 4);
    evaluator->SetDoubleArray(FbxSurfaceEvaluator::eUKnots, nurbs->UKnotArray(), 8);
    evaluator->SetDoubleArray(FbxSurfaceEvaluator::eVKnots, nurbs->VKnotArray(), 8);
    FbxWeightedMapping mapping(16, 16);
    evaluator->EvaluateWeightedMapping(mapping);
    delete evaluator;
    std::vector<double> expected(16, 0.0);
    for (int32_t s = 0; s < 16; ++s) {
        double onColumn = 0.0, all = 0.0;
        for (int32_t r = 0; r < mapping.GetRelationCount(FbxWeightedMapping::eDestination, s); ++r) {
            const FbxWeightedMapping::Element* e = mapping.GetRelation(FbxWeightedMapping::eDestination, s, r);
            all += std::fabs(e->mWeight);
            if (e->mIndex % 4 == 0) onColumn += std::fabs(e->mWeight);
        }
        // The first column weighs (1 - u)^3 in a cubic span. Samples at u = 0, 1/3, 2/3 and 1 thus
        // get shares of 1, 8/27, 1/27 and 0, the same in each row.
        expected[static_cast<size_t>(s)] = onColumn / all;
    }
    // Samples missing from the cluster stay at zero here, which is the share expected for the last
    // column. The 12 entries counted below are the other three columns of four samples.
    std::vector<double> actual(16, 0.0);
    for (int32_t k = 0; k < remapped->GetControlPointIndicesCount(); ++k)
        actual[static_cast<size_t>(remapped->GetControlPointIndices()[k])] = remapped->GetControlPointWeights()[k];
    for (int32_t s = 0; s < 16; ++s)
        EXPECT_NEAR(actual[static_cast<size_t>(s)], expected[static_cast<size_t>(s)], 1e-12);
    // The last column of samples lies beyond the first column's reach.
    EXPECT_EQ(remapped->GetControlPointIndicesCount(), 12);

    // A source without skin takes the destination's away.
    FbxNurbs* bare = Bicubic();
    conversion.TransferSkin(bare, mesh, &mapping);
    EXPECT_EQ(mesh->GetDeformerCount(FbxDeformer::eSkin), 0);
}

TEST_F(TessEnv, TargetShapesAreSampledLikeTheSurface)
{
    FbxMeshConversion conversion(manager);
    FbxNurbs* nurbs = Bicubic();
    FbxShape* lifted = FbxShape::Create(manager, "lifted");
    lifted->InitControlPoints(16);
    // The influence weights of a sample add up to 1, so raising every control point by 1 raises
    // every sample by 1. The added w is 0, which keeps the points at w = 1.
    for (int32_t i = 0; i < 16; ++i) lifted->SetControlPointAt(nurbs->GetControlPointAt(i) + FbxVec4d(0, 0, 1, 0), i);
    // A partial target whose second index lies outside the surface: only the corner moves.
    FbxShape* partial = FbxShape::Create(manager, "partial");
    partial->InitControlPoints(2);
    partial->SetControlPointAt(nurbs->GetControlPointAt(0) + FbxVec4d(0, 2, 0, 0), 0);
    partial->SetControlPointAt(FbxVec4d(9, 9, 9, 1), 1);
    // Indices pair with shape points by position: point 0 of the shape replaces control point 0 of
    // the surface. Control points that are not listed keep their place.
    partial->AddControlPointIndex(0);
    partial->AddControlPointIndex(1000000000);
    FbxBlendShape* blendShape = FbxBlendShape::Create(manager, "morph");
    nurbs->AttachDeformer(blendShape);
    for (const char* name : {"up", "corner"})
        blendShape->AddBlendShapeChannel(FbxBlendShapeChannel::Create(manager, name));
    // Channels are addressed by number, so both are added first: 0 is "up" and 1 is "corner". The
    // same numbers find the sampled shapes on the mesh.
    ASSERT_TRUE(nurbs->AddShape(0, 0, lifted, 100.0));
    ASSERT_TRUE(nurbs->AddShape(0, 1, partial, 50.0));

    FbxMesh* mesh = conversion.ConvertNurbsToMesh(nurbs);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->GetShapeCount(), 2);
    const FbxShape* up = mesh->GetShape(0, 0, 0);
    ASSERT_NE(up, nullptr);
    ASSERT_EQ(up->GetControlPointsCount(), 16);
    for (int32_t s = 0; s < 16; ++s) {
        EXPECT_NEAR(up->GetControlPointAt(s).z, mesh->GetControlPointAt(s).z + 1.0, 1e-12);
        EXPECT_EQ(up->GetControlPointAt(s).w, 1.0);
    }
    const FbxShape* corner = mesh->GetShape(0, 1, 0);
    ASSERT_NE(corner, nullptr);
    // At a clamped corner a single control point has all the influence. Sample 0 therefore takes
    // the full shift of 2, while sample 15 depends on control point 15 alone and stays put.
    EXPECT_NEAR(corner->GetControlPointAt(0).y, mesh->GetControlPointAt(0).y + 2.0, 1e-12);
    EXPECT_TRUE(corner->GetControlPointAt(15).EqualsXYZ(mesh->GetControlPointAt(15)));
    EXPECT_STREQ(static_cast<FbxBlendShape*>(mesh->GetDeformer(0, FbxDeformer::eBlendShape))
                         ->GetBlendShapeChannel(1)
                         ->GetName(),
                 "corner");
}

TEST_F(TessEnv, HugeGridsAndBadArgumentsAreRefused)
{
    FbxMeshConversion conversion(manager);
    FbxNurbs* nurbs = Bicubic();
    // About a million samples per direction would make a grid whose total does not fit into 32
    // bits, so the conversion has to refuse it before building anything.
    nurbs->SetStep(1 << 20, 1 << 20);
    EXPECT_EQ(conversion.ConvertNurbsToMesh(nurbs), nullptr);
    // 4096 x 4096 samples is the largest grid; one more part per span in V is too many.
    nurbs->SetStep(4095, 4095);
    FbxSurfaceEvaluator* evaluator = FbxSurfaceEvaluator::CreateNurbs(4, 4);
    evaluator->SetControlPoints(nurbs->GetControlPoints(), 4, 4);
    evaluator->SetDoubleArray(FbxSurfaceEvaluator::eUKnots, nurbs->UKnotArray(), 8);
    evaluator->SetDoubleArray(FbxSurfaceEvaluator::eVKnots, nurbs->VKnotArray(), 8);
    evaluator->SetUStep(4095);
    evaluator->SetVStep(4095);
    EXPECT_EQ(evaluator->GetUCount(), 4096);
    EXPECT_FALSE(evaluator->IsRefused());
    // 4097 samples in V exceed the limit for the grid as a whole, so the U count falls to 0 as
    // well although U itself has not changed.
    evaluator->SetVStep(4096);
    EXPECT_EQ(evaluator->GetUCount(), 0);
    EXPECT_TRUE(evaluator->IsRefused());
    // Knots missing or fewer points than the grid: no samples.
    evaluator->SetVStep(1);
    // Five knots are too few for order 4 with four points, which need eight. The count is 0 but
    // IsRefused is false: it reports grids that are too large, not incomplete input. It also shows
    // that a smaller step lifts an earlier refusal.
    evaluator->SetDoubleArray(FbxSurfaceEvaluator::eVKnots, nurbs->VKnotArray(), 5);
    EXPECT_EQ(evaluator->GetVCount(), 0);
    EXPECT_FALSE(evaluator->IsRefused());
    delete evaluator;

    FbxNode* node = FbxNode::Create(manager, "node");
    node->SetNodeAttribute(Bicubic());
    EXPECT_FALSE(conversion.AddTessellatedMesh(node, 0));
    EXPECT_FALSE(conversion.AddTessellatedMesh(node, 1 << 30));
    EXPECT_FALSE(conversion.AddTessellatedMesh(nullptr, 1));
    // The refused calls must leave the node as it was, with the surface as its only attribute.
    EXPECT_EQ(node->AttributeCount(), 1);
    FbxNode* meshNode = FbxNode::Create(manager, "meshNode");
    meshNode->SetNodeAttribute(FbxMesh::Create(manager, "m"));
    // The attribute here is already a mesh, so there is no surface to tessellate.
    EXPECT_FALSE(conversion.AddTessellatedMesh(meshNode, 1));
}

TEST_F(TessEnv, TessellatedMeshNextToItsSurfaceCarriesItsSkin)
{
    FbxMeshConversion conversion(manager);
    FbxNurbs* nurbs = Bicubic();
    FbxSkin* skin = FbxSkin::Create(manager, "skin");
    FbxCluster* cluster = FbxCluster::Create(manager, "all");
    for (int32_t i = 0; i < 16; ++i) cluster->AddControlPointIndex(i, 1.0);
    skin->AddCluster(cluster);
    nurbs->AttachDeformer(skin);
    FbxNode* node = FbxNode::Create(manager, "node");
    node->SetNodeAttribute(nurbs);

    ASSERT_TRUE(conversion.AddTessellatedMesh(node, 2));
    ASSERT_EQ(node->AttributeCount(), 2);
    auto* mesh = static_cast<FbxMesh*>(node->GetNodeAttributeByIndex(1));
    // A static_cast checks nothing at run time, so the class is confirmed before any mesh member
    // is used.
    ASSERT_TRUE(mesh->Is(FbxMesh::StaticClassId()));
    // Seven samples per direction mean six parts on the single span, 2 * 3 with the step of 3 from
    // Bicubic.
    EXPECT_EQ(mesh->GetControlPointsCount(), 7 * 7);
    EXPECT_EQ(mesh->GetPolygonCount(), 6 * 6 * 2);
    FbxGeometryWeightedMap* map = mesh->GetSourceGeometryWeightedMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetSourceGeometry(), nurbs);
    ASSERT_NE(map->GetValues(), nullptr);
    // The map keeps a relation list for each of the 49 samples, linking the mesh back to the
    // control points of its surface.
    EXPECT_EQ(map->GetValues()->GetElementCount(FbxWeightedMapping::eDestination), 49);
    auto* copied = static_cast<FbxSkin*>(mesh->GetDeformer(0, FbxDeformer::eSkin));
    ASSERT_NE(copied, nullptr);
    ASSERT_EQ(copied->GetClusterCount(), 1);
    // The one cluster holds all control points, so it reaches every sample, unlike a cluster that
    // covers just one column.
    EXPECT_EQ(copied->GetCluster(0)->GetControlPointIndicesCount(), 49);
    // The same mesh cannot be connected twice.
    EXPECT_FALSE(conversion.ConnectAlternateGeometry(node, nurbs, mesh, nullptr, false));
}

TEST_F(TessEnv, TriangulatingANurbsSurfaceLeavesOneMeshOnItsNode)
{
    FbxMeshConversion conversion(manager);
    // The surface as a reader leaves it: U and V not yet exchanged, so the conversion goes through a transposed copy.
    FbxNurbsSurface* surface = conversion.ConvertNurbsToNurbsSurface(Bicubic());
    ASSERT_NE(surface, nullptr);
    FbxNode* node = FbxNode::Create(manager, "node");
    node->SetNodeAttribute(surface);
    // With true the result takes the place of the surface on the node, so the attribute count
    // stays at 1 instead of growing to 2.
    FbxNodeAttribute* result = conversion.Triangulate(surface, true);
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(node->AttributeCount(), 1);
    EXPECT_EQ(node->GetNodeAttribute(), result);
    auto* mesh = static_cast<FbxMesh*>(result);
    ASSERT_TRUE(mesh->Is(FbxMesh::StaticClassId()));
    // The same counts as when the bicubic surface is converted directly, so the detour through the
    // other surface class keeps the step and the grid size.
    EXPECT_EQ(mesh->GetControlPointsCount(), 16);
    EXPECT_EQ(mesh->GetPolygonCount(), 18);
}

} // namespace
