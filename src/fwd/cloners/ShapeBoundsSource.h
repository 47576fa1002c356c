#pragma once
// A shape that knows its bounds: the 3D primitives and the texts, which the
// cloners fill with voxels.

namespace Tessarine::Fwd {

class ShapeBoundsSource {
public:
    virtual ~ShapeBoundsSource() = default;
    // Minimum x, y, z, then maximum.
    virtual void GetShapeBounds(float bounds[6]) const = 0;
};

} // namespace Tessarine::Fwd
