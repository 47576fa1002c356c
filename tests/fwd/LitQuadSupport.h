#pragma once
// A lit, rough quad of one colour for the global-illumination tests: a
// structured-buffer mesh with its render data, material and scene node.
#include "FwdTestSupport.h"

#include "fwd/render/MeshRenderElement.h"
#include "fwd/familybase/MaterialShadingState.h"
#include "scenegraph/Node.h"

#include <array>
#include <vector>

namespace TessTest {

using LitQuadVec3 = std::array<float, 3>;

// Corners a, b, c, d in order round it; one normal for all four.
struct LitQuad {
    TestMesh mesh;
    Fwd::MeshRenderData data;
    Fwd::MaterialShadingState material;
    Tessarine::Scenegraph::Node node;

    LitQuad(const std::array<LitQuadVec3, 4>& c, const LitQuadVec3& n, const LitQuadVec3& colour)
    {
        material.m_lit = 1;
        material.m_roughness = 1.0f;
        material.m_specularity = 0.0f;
        for (int i = 0; i < 3; ++i) material.m_colour[i] = colour[size_t(i)];
        std::vector<float> positions, normals;
        for (const LitQuadVec3& p : c) positions.insert(positions.end(), {p[0], p[1], p[2], 1.0f});
        for (int i = 0; i < 4; ++i) normals.insert(normals.end(), {n[0], n[1], n[2], 0.0f});
        mesh.geometry.m_positions = mesh.Make(positions);
        mesh.geometry.m_normals = mesh.Make(normals);
        mesh.geometry.m_indices = mesh.MakeIndices({0, 1, 2, 0, 2, 3});
        mesh.geometry.m_vertexCount = 4;
        mesh.geometry.m_indexCount = 6;
        data.m_geometry = &mesh.geometry;
        data.m_material = &material;
        node.SetEndTime(100000);
    }
};

} // namespace TessTest
