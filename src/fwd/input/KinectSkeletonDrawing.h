#pragma once
// The debug drawing both Kinect skeleton nodes share: per joint a small
// wire sphere at its position and a bone along the joint matrix's Y axis.

#include <cstdint>

namespace Tessarine::Core {
class Matrix44;
}

namespace Tessarine::Fwd {

class BoundingBoxDrawer;
class RenderContext;

// positions: jointCount x 3 floats; jointMatrices: jointCount matrices.
void DrawKinectSkeleton(BoundingBoxDrawer& drawer, RenderContext* context, int32_t jointCount,
                        const float (*positions)[3], const Core::Matrix44* jointMatrices);

} // namespace Tessarine::Fwd
