/*
 * Tests the conversions between per-edge smoothing flags and per-polygon group masks, and the
 * derivation of edge flags from normals. The fixture builds small meshes and writes a smoothing
 * element into layer 0; a test then runs a conversion, which on success rewrites that element's
 * mapping mode and values in place, so the result is read through the pointer already held.
 * Deriving flags from normals stores a new element instead, so that test fetches it from the layer
 * again. Edge flags follow the mesh's edge order, so the edge array has to be built before they
 * are written.
 */
#include <gtest/gtest.h>

#include "FbxMeshTestSupport.h"
#include "sdk/fbx/geometry/FbxLayer.h"
#include "sdk/fbx/geometry/FbxLayerElement.h"
#include "sdk/fbx/geometry/FbxLayerElementArray.h"
#include "sdk/fbx/geometry/FbxMesh.h"
#include "sdk/fbx/geometry/FbxMeshConversion.h"

#include <string>
#include <vector>

using namespace Tessarine::fbx;

namespace {

class SmoothingEnv : public MeshTest::MeshEnv {
protected:
    // A grid of cols x rows quads (polygon r * cols + c), control points (cols + 1) x (rows + 1).
    FbxMesh* Grid(int32_t cols, int32_t rows)
    {
        FbxMesh* mesh = Make((cols + 1) * (rows + 1), {});
        for (int32_t r = 0; r < rows; ++r) {
            for (int32_t c = 0; c < cols; ++c) {
                // Rows are cols + 1 points apart, so a + cols + 1 is the point one row on and a +
                // cols + 2 the corner diagonal to a. For a 2 x 1 grid the quads are {0, 1, 4, 3}
                // and {1, 2, 5, 4}, sharing edge 1-4.
                const int32_t a = r * (cols + 1) + c;
                MeshTest::AddPolygons(*mesh, {{a, a + 1, a + cols + 2, a + cols + 1}});
            }
        }
        // Built after the last polygon is in, since the helpers below size their data by
        // EdgeCount().
        mesh->BuildEdgeArray();
        return mesh;
    }

    // A by-edge Direct smoothing element in layer 0: an edge is smooth when every polygon on it has the same
    // label (border edges are smooth).
    static FbxIntChannel* SetEdgeSmoothingByLabels(FbxMesh* mesh, const std::vector<int32_t>& labels)
    {
        // The polygons on edge e are values[offsets[e]] up to, but not including, values[offsets[e
        // + 1]].
        FbxMeshAdjacency edgeToPolygons, polygonToEdges;
        mesh->BuildEdgeAdjacency(edgeToPolygons, polygonToEdges);
        std::vector<int32_t> values;
        for (int32_t e = 0; e < mesh->EdgeCount(); ++e) {
            int32_t smooth = 1;
            // Every polygon is compared with the first one on the edge. A border edge has just
            // that one, which matches itself, so the flag stays 1. More than two polygons on an
            // edge work too, as the triangle fan further down needs.
            for (int32_t k = edgeToPolygons.offsets[e]; k < edgeToPolygons.offsets[e + 1]; ++k)
                if (labels[static_cast<size_t>(edgeToPolygons.values[k])]
                    != labels[static_cast<size_t>(edgeToPolygons.values[edgeToPolygons.offsets[e]])])
                    smooth = 0;
            values.push_back(smooth);
        }
        return SetSmoothing(mesh, FbxLayerChannel::eByEdge, values);
    }

    // Writes values into the smoothing element of layer 0, creating the layer and the element when
    // they are missing. An element already there is reused, so pointers from an earlier call keep
    // referring to the current data. The number of values is not checked against the mapping: the
    // caller supplies one per edge or one per polygon.
    static FbxIntChannel* SetSmoothing(FbxMesh* mesh, FbxLayerChannel::MappingInformationType mapping,
                                       const std::vector<int32_t>& values)
    {
        if (mesh->GetLayerCount() == 0) mesh->CreateLayer();
        FbxIntChannel* element = mesh->GetLayer(0)->SmoothingElement();
        if (element == nullptr) {
            element = CreateSmoothingChannel(mesh, "");
            mesh->GetLayer(0)->StoreSmoothingElement(element);
        }
        element->SetMappingMode(mapping);
        element->SetReferenceMode(FbxLayerChannel::eDirect);
        FbxLayerChannelArray* direct = element->GetDirectArray();
        // Emptied first, otherwise a second call would append to the old values.
        direct->Clear();
        for (int32_t v : values) direct->Add(&v, 10);
        return element;
    }

    // Reads the direct array alone and ignores the reference mode, so the stored values can still
    // be compared after a test switches the element to eIndexToDirect.
    static std::vector<int32_t> Values(const FbxLayerChannel* element)
    {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < element->GetDirectArray()->GetCount(); ++i)
            out.push_back(element->GetDirectArray()->GetIntAt(i));
        return out;
    }
};

TEST_F(SmoothingEnv, EdgeFlagsBecomeGroupMasksAndBack)
{
    struct Case {
        const char* name;
        int32_t cols, rows;
        // A list of length one is the marker for the all-hard case; the other cases need one label
        // per polygon.
        std::vector<int32_t> labels; // region of each polygon; -1 everywhere: every edge hard
        // Expected group bits per polygon. Regions that meet at a hard edge must share no bit: in
        // the 4 x 2 case each of the three regions touches the other two, so three separate bits
        // 1, 2 and 4 are needed.
        std::vector<int32_t> masks;
    };
    const std::vector<Case> cases = {
            {"all smooth", 3, 2, {0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1}},
            {"all hard", 3, 2, {-1}, {0, 0, 0, 0, 0, 0}},
            // Two regions split by a hard edge on the top row, the bottom row touching both.
            {"regions 1, 2, 4", 4, 2, {0, 0, 1, 1, 2, 2, 2, 2}, {1, 1, 2, 2, 4, 4, 4, 4}},
            {"two regions", 2, 1, {0, 1}, {1, 2}},
    };
    FbxMeshConversion conversion(manager);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FbxMesh* mesh = Grid(c.cols, c.rows);
        FbxIntChannel* element;
        if (c.labels.size() == 1) {
            // Border edges are 0 here as well, unlike with labels. The polygons then get mask 0,
            // and the way back must give 0 for the borders too.
            element = SetSmoothing(mesh, FbxLayerChannel::eByEdge, std::vector<int32_t>(mesh->EdgeCount(), 0));
        } else {
            element = SetEdgeSmoothingByLabels(mesh, c.labels);
        }
        // Copied before converting, because the conversion overwrites this same element with
        // polygon masks.
        const std::vector<int32_t> edges = Values(element);
        ASSERT_TRUE(conversion.ComputePolygonSmoothingFromEdgeSmoothing(mesh, 0));
        EXPECT_EQ(element->GetMappingMode(), FbxLayerChannel::eByPolygon);
        EXPECT_EQ(Values(element), c.masks);
        // Back to edges: the same flags.
        ASSERT_TRUE(conversion.ComputeEdgeSmoothingFromPolygonSmoothing(mesh, 0));
        EXPECT_EQ(element->GetMappingMode(), FbxLayerChannel::eByEdge);
        EXPECT_EQ(Values(element), edges);
        mesh->Destroy();
    }
}

TEST_F(SmoothingEnv, ARingTouchingItselfAcrossAHardEdgeSharesAGroupWithALaterRegion)
{
    // Four quads around a tube; every edge between them smooth except the one closing the ring (q3 | q0).
    FbxMesh* mesh = Make(8, {{0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}});
    mesh->BuildEdgeArray();
    std::vector<int32_t> values;
    for (int32_t e = 0; e < mesh->EdgeCount(); ++e) {
        int32_t a, b;
        mesh->EdgeVertices(e, a, b);
        // The test accepts either direction, so it does not depend on which end of the edge comes
        // first.
        const bool closing = (a == 0 && b == 4) || (a == 4 && b == 0);
        values.push_back(closing ? 0 : 1);
    }
    FbxIntChannel* element = SetSmoothing(mesh, FbxLayerChannel::eByEdge, values);
    FbxMeshConversion conversion(manager);
    ASSERT_TRUE(conversion.ComputePolygonSmoothingFromEdgeSmoothing(mesh, 0));
    // Neighbours across a smooth edge share a bit: q0 & q1 = 1, q1 & q2 = 1 & 3 = 1, q2 & q3 = 3 &
    // 2 = 2. Across the closing edge q3 & q0 = 2 & 1 = 0, which keeps it hard. One bit for the
    // whole ring would make that edge smooth.
    EXPECT_EQ(Values(element), (std::vector<int32_t>{1, 1, 3, 2}));
    ASSERT_TRUE(conversion.ComputeEdgeSmoothingFromPolygonSmoothing(mesh, 0));
    EXPECT_EQ(Values(element), values);
}

TEST_F(SmoothingEnv, PolygonMasksGiveEdgeFlagsByTheirCommonBits)
{
    FbxMeshConversion conversion(manager);
    // The first quad has mask 1. With 3 on the second, 1 & 3 = 1 and the shared edge is smooth;
    // with 2, 1 & 2 = 0 and it is hard.
    for (const auto& [second, shared] : std::vector<std::pair<int32_t, int32_t>>{{3, 1}, {2, 0}}) {
        FbxMesh* mesh = Grid(2, 1);
        FbxIntChannel* element = SetSmoothing(mesh, FbxLayerChannel::eByPolygon, {1, second});
        ASSERT_TRUE(conversion.ComputeEdgeSmoothingFromPolygonSmoothing(mesh, 0));
        const std::vector<int32_t> flags = Values(element);
        ASSERT_EQ(static_cast<int32_t>(flags.size()), mesh->EdgeCount());
        for (int32_t e = 0; e < mesh->EdgeCount(); ++e) {
            int32_t a, b;
            mesh->EdgeVertices(e, a, b);
            // Edge 1-4 is the one both quads use. The others are borders with a single polygon of
            // non-zero mask, and come out as 1.
            const bool middle = (a == 1 && b == 4) || (a == 4 && b == 1);
            EXPECT_EQ(flags[static_cast<size_t>(e)], middle ? shared : 1) << "edge " << a << "-" << b;
        }
        mesh->Destroy();
    }
}

TEST_F(SmoothingEnv, WrongModesMissingElementsAndTooManyGroupsChangeNothing)
{
    FbxMeshConversion conversion(manager);
    FbxMesh* mesh = Grid(2, 1);
    // Grid has stored no smoothing element or normals at this point, so there is no input to
    // convert.
    EXPECT_FALSE(conversion.ComputePolygonSmoothingFromEdgeSmoothing(mesh, 0));
    EXPECT_FALSE(conversion.ComputeEdgeSmoothingFromPolygonSmoothing(mesh, 0));
    EXPECT_FALSE(conversion.ComputeEdgeSmoothingFromNormals(mesh));
    EXPECT_FALSE(conversion.ComputePolygonSmoothingFromEdgeSmoothing(nullptr, 0));

    FbxIntChannel* element = SetSmoothing(mesh, FbxLayerChannel::eByPolygon, {1, 2});
    // The masks are by polygon already, which is the wrong input for this direction.
    EXPECT_FALSE(conversion.ComputePolygonSmoothingFromEdgeSmoothing(mesh, 0));
    // Layer 1 has no smoothing element; SetSmoothing writes to layer 0.
    EXPECT_FALSE(conversion.ComputePolygonSmoothingFromEdgeSmoothing(mesh, 1));
    // Just the mode changes, the two values stay. Each direction must refuse on the modes alone,
    // and the final check shows that none of the refusals touched the data.
    element->SetMappingMode(FbxLayerChannel::eByEdge);
    EXPECT_FALSE(conversion.ComputeEdgeSmoothingFromPolygonSmoothing(mesh, 0));
    element->SetReferenceMode(FbxLayerChannel::eIndexToDirect);
    EXPECT_FALSE(conversion.ComputePolygonSmoothingFromEdgeSmoothing(mesh, 0));
    EXPECT_EQ(Values(element), (std::vector<int32_t>{1, 2}));

    // n triangles on one shared hard edge, each with smooth borders: triangle k needs a bit no earlier one has.
    for (const int32_t n : {32, 33}) {
        SCOPED_TRACE(n);
        // Points 0 and 1 are the shared edge and each triangle adds one tip, hence n + 2 points.
        FbxMesh* fan = Make(n + 2, {});
        for (int32_t k = 0; k < n; ++k) MeshTest::AddPolygons(*fan, {{0, 1, 2 + k}});
        fan->BuildEdgeArray();
        std::vector<int32_t> labels(static_cast<size_t>(n));
        // A label of its own for each triangle makes edge 0-1 hard, while the tip edges have one
        // polygon and stay smooth.
        for (int32_t k = 0; k < n; ++k) labels[static_cast<size_t>(k)] = k;
        FbxIntChannel* fanElement = SetEdgeSmoothingByLabels(fan, labels);
        const std::vector<int32_t> before = Values(fanElement);
        const bool done = conversion.ComputePolygonSmoothingFromEdgeSmoothing(fan, 0);
        // A mask has 32 bits, so 32 mutually separate triangles just fit and the 33rd finds no
        // free bit.
        EXPECT_EQ(done, n == 32);
        if (done) {
            // Triangle 31 gets bit 31, which is negative as int32_t, hence the cast before
            // comparing.
            EXPECT_EQ(static_cast<uint32_t>(Values(fanElement).back()), 0x80000000u);
        } else {
            EXPECT_EQ(fanElement->GetMappingMode(), FbxLayerChannel::eByEdge);
            EXPECT_EQ(Values(fanElement), before);
        }
    }
}

TEST_F(SmoothingEnv, EdgeFlagsFromCubeNormals)
{
    FbxMeshConversion conversion(manager);
    struct Case {
        const char* name;
        FbxLayerChannel::MappingInformationType mapping;
        FbxLayerChannel::ReferenceInformationType reference;
        // The flag expected on every edge. It also picks the data: 0 means one normal per face, 1
        // means normals that depend on the control point alone.
        int32_t expected;
    };
    const Case cases[] = {
            {"per-face normals by polygon vertex", FbxLayerChannel::eByPolygonVertex, FbxLayerChannel::eDirect, 0},
            {"per-face normals through indices", FbxLayerChannel::eByPolygonVertex, FbxLayerChannel::eIndexToDirect, 0},
            {"shared normals by control point", FbxLayerChannel::eByVertice, FbxLayerChannel::eDirect, 1},
            {"shared normals by polygon vertex", FbxLayerChannel::eByPolygonVertex, FbxLayerChannel::eDirect, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FbxMesh* cube = FbxMesh::CreateTestMesh(manager);
        ASSERT_TRUE(cube->ResetNormalElement());
        FbxVec4dChannel* normals = cube->GetLayer(0)->GetNormals();
        normals->SetMappingMode(c.mapping);
        normals->SetReferenceMode(c.reference);
        FbxLayerChannelArray* direct = normals->GetDirectArray();
        direct->Clear();
        const bool perFace = c.expected == 0;
        if (c.mapping == FbxLayerChannel::eByVertice) {
            for (int32_t i = 0; i < 8; ++i) {
                // One normal per control point: two faces meeting at an edge read the same value
                // at both of its ends, so the edge is smooth.
                FbxVec4d n(i, 1, 0, 1);
                direct->Add(&n, 15);
            }
        } else if (c.reference == FbxLayerChannel::eIndexToDirect) {
            for (int32_t f = 0; f < 6; ++f) {
                // The face number in x makes the normals of any two faces differ, so each edge
                // comes out hard.
                FbxVec4d n(f, 0, 1, 1);
                direct->Add(&n, 15);
            }
            for (int32_t v = 0; v < 24; ++v) {
                // Four polygon vertices per face, so vertices 0..3 use normal 0, 4..7 normal 1, up
                // to 20..23 with normal 5.
                int32_t face = v / 4;
                normals->GetIndexArray()->Add(&face, 10);
            }
        } else {
            for (int32_t v = 0; v < 24; ++v) {
                const int32_t cp = cube->GetPolygonVertices()[v];
                // Both variants store 24 values. Keyed by face, the two sides of an edge disagree;
                // keyed by control point, they agree although every polygon vertex has its own
                // entry.
                FbxVec4d n = perFace ? FbxVec4d(v / 4, 0, 1, 1) : FbxVec4d(cp, 2, 0, 1);
                direct->Add(&n, 15);
            }
        }
        // An existing smoothing element is emptied and replaced.
        FbxIntChannel* old = CreateSmoothingChannel(cube, "old");
        cube->GetLayer(0)->StoreSmoothingElement(old);
        ASSERT_TRUE(conversion.ComputeEdgeSmoothingFromNormals(cube));
        FbxIntChannel* element = cube->GetLayer(0)->SmoothingElement();
        ASSERT_NE(element, old);
        EXPECT_EQ(element->GetMappingMode(), FbxLayerChannel::eByEdge);
        // A cube has 12 edges, and one flag is expected for each.
        EXPECT_EQ(Values(element), std::vector<int32_t>(12, c.expected));
        cube->Destroy();
    }
}

} // namespace
