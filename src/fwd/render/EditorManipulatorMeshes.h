#pragma once
// The manipulator handles as triangle meshes, one per part id, built in
// code: move arrows and plane squares, rotate rings, scale stems with cube
// ends and plane corners, the uniform-scale cube, and their flat 2D forms.
// Unit gizmo space: axes of length 1 from the origin.
//
// Part ids: 3-5 move X, Y, Z; 6-8 move planes XY, YZ, ZX; 9-11 rotate H
// (about Y), P (about X), B (about Z); 12-14 scale X, Y, Z; 15-17 scale
// planes XY, YZ, ZX; 18 uniform scale; 31-33 2D move X, Y, XY; 34 2D
// rotate; 35-37 2D scale X, Y, XY; 40-41 a bone's move Y, Z; 42-44 a bone's
// rotate H, P, B. The scene objects: 19 camera, 20 its field of view, 21
// spotlight, 22 its cone, 23 point light, 24 area light, 25 directional
// light, 26-27 ranges, 28 null, 29 directional affector, 30 deformer, 45-46
// cameras 2 and 3, 47 360-degree camera, 48 headset camera, 49 vortex.
// Other ids (0-2, 38, 39) have no mesh.

#include <cstdint>
#include <vector>

namespace Tessarine::Fwd {

struct ManipulatorMesh {
    std::vector<float> m_positions;   // x, y, z per vertex
    std::vector<uint32_t> m_indices;  // triangles
    float m_colour[4] = {1, 1, 1, 1}; // the part's own colour
};

// False (mesh left empty) for an id without a part.
bool BuildManipulatorMesh(int32_t part, ManipulatorMesh& out);

} // namespace Tessarine::Fwd
