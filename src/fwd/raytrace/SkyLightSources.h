#pragma once
// What the sky light reads from the nodes linked to its "Environment Map"
// and "Point Cache" inputs. A node kind that can light the sky implements
// the first (the ray tracers' sky reads it too); one that gathers the
// scene's surface points the second.

#include "core/math/Matrix44.h"

namespace Tessarine::D3D11 {
class StructuredBuffer;
class TextureArray;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class EnvironmentCubeSource {
public:
    virtual ~EnvironmentCubeSource() = default;
    // The environment as six slices (+x, -x, +y, -y, +z, -z); null while
    // the node has none.
    virtual D3D11::TextureArray* GetEnvironmentCubeArray() = 0;
    // The space the cube is in: the node's world matrix.
    virtual const Core::Matrix44& GetEnvironmentCubeWorldMatrix() = 0;
};

class SurfacePointSource {
public:
    virtual ~SurfacePointSource() = default;
    // The points of this frame (16-byte records: grid x | y << 16, grid z |
    // material << 16 | object << 24, 10-bit colour, 10-bit normal; grid
    // values q stand for q x 2 / 65535 - 1) and their count (element 0);
    // null before the first capture.
    virtual D3D11::StructuredBuffer* GetPointBuffer() = 0;
    virtual D3D11::StructuredBuffer* GetPointCountBuffer() = 0;
    // Grid space [-1, 1]^3 to world space.
    virtual const Core::Matrix44& GetGridToWorld() = 0;
};

} // namespace Tessarine::Fwd
