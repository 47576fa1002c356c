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

#include <map>
#include <vector>

using namespace Tessarine::fbx;

namespace {

class GeometryMapEnv : public MeshTest::MeshEnv {
protected:
    // The relations of a destination element as (source, weight).
    static std::map<int32_t, double> Relations(const FbxWeightedMapping& mapping, int32_t destination)
    {
        std::map<int32_t, double> out;
        for (int32_t r = 0; r < mapping.GetRelationCount(FbxWeightedMapping::eDestination, destination); ++r) {
            const FbxWeightedMapping::Element* e =
                    mapping.GetRelation(FbxWeightedMapping::eDestination, destination, r);
            out[e->mIndex] += e->mWeight;
        }
        return out;
    }

    // Two triangles over the unit square in z = 0.
    FbxMesh* Square()
    {
        FbxMesh* mesh = Make(4, {{0, 1, 2}, {0, 2, 3}});
        const FbxVec4d corners[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        for (int32_t i = 0; i < 4; ++i) mesh->SetControlPointAt(corners[i], i);
        return mesh;
    }

    // Points with normals along z (by control point), in quads of four points each.
    FbxMesh* Probe(const std::vector<FbxVec4d>& points, const std::vector<FbxVec4d>& normals)
    {
        FbxMesh* mesh = Make(static_cast<int32_t>(points.size()), {});
        for (size_t i = 0; i < points.size(); ++i) mesh->SetControlPointAt(points[i], static_cast<int32_t>(i));
        for (size_t i = 0; i + 3 < points.size(); i += 4) {
            const auto b = static_cast<int32_t>(i);
            MeshTest::AddPolygons(*mesh, {{b, b + 1, b + 2, b + 3}});
        }
        mesh->ResetNormalElement();
        for (size_t i = 0; i < normals.size(); ++i) mesh->SetControlPointNormalAt(normals[i], static_cast<int32_t>(i));
        return mesh;
    }
};

TEST_F(GeometryMapEnv, MeshPointsAreCastAlongTheirNormalsOntoSourceTriangles)
{
    FbxMeshConversion conversion(manager);
    FbxMesh* source = Square();
    const FbxVec4d up(0, 0, 1);
    // 0: on corner 1 above the plane; 1: inside triangle 0; 2 and 3: outside the square (neighbours of 0 and 1).
    FbxMesh* destination = Probe({{1, 0, 2}, {0.75, 0.25, -1}, {3, 0, 0}, {4, 0, 0}}, {up, up, FbxVec4d(1, 0, 0), up});
    FbxWeightedMapping mapping(4, 4);
    EXPECT_TRUE(conversion.MapMeshToMesh(source, destination, &mapping));
    EXPECT_EQ(Relations(mapping, 0), (std::map<int32_t, double>{{1, 1.0}}));
    const std::map<int32_t, double> inside = Relations(mapping, 1);
    ASSERT_EQ(inside.size(), 3u);
    EXPECT_NEAR(inside.at(0), 0.25, 1e-12);
    EXPECT_NEAR(inside.at(1), 0.5, 1e-12);
    EXPECT_NEAR(inside.at(2), 0.25, 1e-12);
    // Point 2 misses every triangle: it takes the relations of its polygon neighbours 0, 1 (resolved) and 3
    // (resolved after it, so without relations yet), each scaled by its share of the distances.
    const double d0 = FbxVec4d(1, 0, 2).DistanceTo(FbxVec4d(3, 0, 0));
    const double d1 = FbxVec4d(0.75, 0.25, -1).DistanceTo(FbxVec4d(3, 0, 0));
    const double d3 = 1.0;
    const double total = d0 + d1 + d3;
    const std::map<int32_t, double> far = Relations(mapping, 2);
    EXPECT_NEAR(far.at(1), 1.0 * d0 / total + 0.5 * d1 / total, 1e-12);
    EXPECT_NEAR(far.at(0), 0.25 * d1 / total, 1e-12);

    // A quad among the source's polygons fails the whole map.
    FbxMesh* quad = Make(4, {{0, 1, 2, 3}});
    FbxWeightedMapping other(4, 4);
    EXPECT_FALSE(conversion.MapMeshToMesh(quad, destination, &other));
    EXPECT_EQ(other.GetRelationCount(FbxWeightedMapping::eSource, 0), 0);
    // No normals on the destination, no control points, null: false.
    EXPECT_FALSE(conversion.MapMeshToMesh(destination, Square(), &other));
    EXPECT_FALSE(conversion.MapMeshToMesh(Make(0, {}), destination, &other));
    EXPECT_FALSE(conversion.MapMeshToMesh(source, destination, nullptr));
}

TEST_F(GeometryMapEnv, SurfaceUVsPickTheirControlPoints)
{
    FbxMeshConversion conversion(manager);
    // Order 2 x 2 on a 2 x 2 grid: each mesh corner's UV is a surface corner.
    FbxNurbsSurface* surface = FbxNurbsSurface::Create(manager, "surface");
    surface->SetOrder(2, 2);
    ASSERT_TRUE(surface->InitControlPoints(2, FbxNurbsSurface::eOpen, 2, FbxNurbsSurface::eOpen));
    const double knots[] = {0, 0, 1, 1};
    std::copy(knots, knots + 4, surface->UKnotArray());
    std::copy(knots, knots + 4, surface->VKnotArray());
    FbxMesh* mesh = Make(4, {});
    mesh->InitTextureUVIndices(FbxLayerChannel::eByPolygonVertex);
    const FbxVec2d uvs[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const FbxVec2d& uv : uvs) mesh->AddTextureUV(uv);
    mesh->BeginPolygon(-1, -1, -1, false);
    for (int32_t k = 0; k < 4; ++k) mesh->AddPolygon(k, k);
    mesh->EndPolygon();
    FbxWeightedMapping mapping(4, 4);
    ASSERT_TRUE(conversion.MapSurfaceToMesh(surface, mesh, &mapping, true, false));
    const int32_t expected[] = {0, 1, 3, 2};
    for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(Relations(mapping, k), (std::map<int32_t, double>{{expected[k], 1.0}}));
    // Exchanged UVs swap the directions.
    FbxWeightedMapping swapped(4, 4);
    ASSERT_TRUE(conversion.MapSurfaceToMesh(surface, mesh, &swapped, true, true));
    EXPECT_EQ(Relations(swapped, 1), (std::map<int32_t, double>{{2, 1.0}}));
    // Without a UV set the map fails.
    FbxWeightedMapping none(4, 4);
    EXPECT_FALSE(conversion.MapSurfaceToMesh(surface, Square(), &none, true, false));
}

TEST_F(GeometryMapEnv, OpenDirectionsDropInfluencesPastTheirEndAndClosedOnesWrap)
{
    FbxMeshConversion conversion(manager);
    // Order 2 in U over 3 points; V a single order-1 row. The UV u = 2.5 lies in the span past the last point.
    for (const auto form : {FbxNurbsSurface::eOpen, FbxNurbsSurface::eClosed}) {
        SCOPED_TRACE(form);
        FbxNurbsSurface* surface = FbxNurbsSurface::Create(manager, "surface");
        surface->SetOrder(2, 1);
        ASSERT_TRUE(surface->InitControlPoints(3, form, 1, FbxNurbsSurface::eOpen));
        for (int32_t k = 0; k < surface->UKnotCount(); ++k) surface->UKnotArray()[k] = k;
        surface->VKnotArray()[0] = 0;
        surface->VKnotArray()[1] = 1;
        FbxMesh* mesh = Make(1, {});
        mesh->InitTextureUVIndices(FbxLayerChannel::eByPolygonVertex);
        mesh->AddTextureUV(FbxVec2d(3.5, 0.5));
        mesh->BeginPolygon(-1, -1, -1, false);
        mesh->AddPolygon(0, 0);
        mesh->EndPolygon();
        FbxWeightedMapping mapping(3, 1);
        conversion.MapSurfaceToMesh(surface, mesh, &mapping, false, false);
        const std::map<int32_t, double> relations = Relations(mapping, 0);
        if (form == FbxNurbsSurface::eOpen) {
            // Knots 0..4: u = 3.5 is in span 3, points 2 and 3; 3 does not exist.
            EXPECT_EQ(relations, (std::map<int32_t, double>{{2, 0.5}}));
        } else {
            EXPECT_EQ(relations, (std::map<int32_t, double>{{2, 0.5}, {0, 0.5}}));
        }
    }
}

TEST_F(GeometryMapEnv, GeometryMapsCarrySkinsAndShapes)
{
    FbxMeshConversion conversion(manager);
    FbxMesh* source = Square();
    FbxSkin* skin = FbxSkin::Create(manager, "skin");
    FbxCluster* cluster = FbxCluster::Create(manager, "cluster");
    cluster->AddControlPointIndex(1, 1.0);
    cluster->AddControlPointIndex(1000000000, 1.0);
    skin->AddCluster(cluster);
    source->AttachDeformer(skin);
    FbxBlendShape* blendShape = FbxBlendShape::Create(manager, "morph");
    blendShape->AddBlendShapeChannel(FbxBlendShapeChannel::Create(manager, "lift"));
    source->AttachDeformer(blendShape);
    FbxShape* shape = FbxShape::Create(manager, "shape");
    shape->InitControlPoints(4);
    for (int32_t i = 0; i < 4; ++i) shape->SetControlPointAt(source->GetControlPointAt(i) + FbxVec4d(0, 0, 2, 0), i);
    ASSERT_TRUE(source->AddShape(0, 0, shape, 80.0));

    const FbxVec4d up(0, 0, 1);
    FbxMesh* destination = Probe({{1, 0, 5}, {0.75, 0.25, 0}, {0.5, 0.5, 0}, {0, 1, 1}}, {up, up, up, up});
    FbxWeightedMapping mapping(4, 4);
    ASSERT_TRUE(conversion.ComputeGeometryWeightedMap(source, destination, &mapping, false));
    auto* newSkin = static_cast<FbxSkin*>(destination->GetDeformer(0, FbxDeformer::eSkin));
    ASSERT_NE(newSkin, nullptr);
    const FbxCluster* remapped = newSkin->GetCluster(0);
    ASSERT_EQ(remapped->GetControlPointIndicesCount(), 2);
    EXPECT_EQ(remapped->GetControlPointIndices()[0], 0);
    EXPECT_NEAR(remapped->GetControlPointWeights()[0], 1.0, 1e-12);
    EXPECT_NEAR(remapped->GetControlPointWeights()[1], 0.5, 1e-12);
    // The shape lifts every mapped point by 2 (the weights of each point sum to one).
    const FbxShape* carried = destination->GetShape(0, 0, 0);
    ASSERT_NE(carried, nullptr);
    EXPECT_NEAR(carried->GetControlPointAt(1).z, 2.0, 1e-12);
    EXPECT_NEAR(carried->GetControlPointAt(1).x, 0.75, 1e-12);

    // Destinations other than meshes, unknown sources and nulls: false.
    FbxWeightedMapping other(4, 4);
    EXPECT_FALSE(conversion.ComputeGeometryWeightedMap(destination, FbxNurbs::Create(manager, "n"), &other, false));
    EXPECT_FALSE(conversion.ComputeGeometryWeightedMap(FbxShape::Create(manager, "s"), destination, &other, false));
    EXPECT_FALSE(conversion.ComputeGeometryWeightedMap(nullptr, destination, &other, false));
}

TEST_F(GeometryMapEnv, LineAndRayTests)
{
    const FbxVec4d a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    double weights[3];
    double distance = 0.0;
    // The line runs both ways: a point below the plane looking down still hits.
    ASSERT_TRUE(FbxMeshConversion::IntersectRayTriangle(FbxVec4d(0.25, 0.25, -2), FbxVec4d(0, 0, -1), a, b, c, weights,
                                                        distance));
    EXPECT_NEAR(distance, -2.0, 1e-12);
    EXPECT_NEAR(weights[0], 0.5, 1e-12);
    // Parallel to the plane, or outside the triangle: no hit.
    EXPECT_FALSE(
            FbxMeshConversion::IntersectLineTriangle(FbxVec4d(0.25, 0.25, 1), FbxVec4d(1, 0, 0), a, b, c, weights));
    EXPECT_FALSE(
            FbxMeshConversion::IntersectLineTriangle(FbxVec4d(0.75, 0.75, 1), FbxVec4d(0, 0, 1), a, b, c, weights));
}

} // namespace
