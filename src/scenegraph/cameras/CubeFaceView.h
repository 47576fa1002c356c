#pragma once
// The rotation-only view matrix of one cube-map face, in the usual cube-map
// face order: +X, -X, +Y, -Y, +Z, -Z (any other index: +Z). Cameras whose
// image is assembled from six square renders use it once per face.

#include <cstdint>

namespace Tessarine::Core {
struct Matrix44;
}

namespace Tessarine::Scenegraph {

Core::Matrix44 CubeFaceView(int32_t face);

} // namespace Tessarine::Scenegraph
