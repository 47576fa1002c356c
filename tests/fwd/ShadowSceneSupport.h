#pragma once
// Meshes of the shadow and transparency tests: a box and a wall facing the
// test camera, as structured-buffer meshes with their render data.
#include "FwdTestSupport.h"

#include "fwd/render/MeshRenderElement.h"

#include <algorithm>

namespace TessTest {

// The box |x|, |y| <= 0.25 between z0 and z1: eight corners, twelve
// triangles, its bounds in the render data.
inline void MakeBox(TestMesh& mesh, Fwd::MeshRenderData& data, float z0, float z1)
{
    std::vector<float> corners;
    for (int i = 0; i < 8; ++i)
        corners.insert(corners.end(), {(i & 1) ? 0.25f : -0.25f, (i & 2) ? 0.25f : -0.25f, (i & 4) ? z1 : z0, 1});
    mesh.geometry.m_positions = mesh.Make(corners);
    mesh.geometry.m_indices = mesh.MakeIndices({0, 1, 2, 2, 1, 3, 4, 6, 5, 5, 6, 7, 0, 2, 4, 4, 2, 6,
                                                1, 5, 3, 3, 5, 7, 0, 4, 1, 1, 4, 5, 2, 3, 6, 6, 3, 7});
    mesh.geometry.m_vertexCount = 8;
    mesh.geometry.m_indexCount = 36;
    data.m_geometry = &mesh.geometry;
    const float bounds[6] = {-0.25f, -0.25f, z0, 0.25f, 0.25f, z1};
    std::copy(bounds, bounds + 6, data.m_bounds);
}

// A wall over (-1, -1)..(1, 1) at depth z.
inline void MakeWall(TestMesh& mesh, Fwd::MeshRenderData& data, float z)
{
    mesh.geometry.m_positions = mesh.Make({-1, 1, z, 1, 1, 1, z, 1, -1, -1, z, 1, 1, -1, z, 1});
    mesh.geometry.m_indices = mesh.MakeIndices({0, 1, 2, 2, 1, 3});
    mesh.geometry.m_vertexCount = 4;
    mesh.geometry.m_indexCount = 6;
    data.m_geometry = &mesh.geometry;
}

} // namespace TessTest
