#pragma once
// A cache of lit surface points that the light propagation splats: the point
// caches.

#include "core/math/Matrix44.h"

namespace Tessarine::D3D11 {
class RawBuffer;
class StructuredBuffer;
class Texture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

// What a point cache hands the nodes that splat its points: its points,
// their count and lit colours, the hierarchy texture and the points'
// transform.
struct PointCacheView {
    D3D11::StructuredBuffer* pointBuffer = nullptr;
    D3D11::RawBuffer* pointCountBuffer = nullptr;
    D3D11::StructuredBuffer* lightResultBuffer = nullptr;
    D3D11::Texture* hierarchyTexture = nullptr;
    Core::Matrix44 transform;
};

class PointCacheSource {
public:
    virtual ~PointCacheSource() = default;
    virtual void DescribePointCache(PointCacheView& view) const = 0;
};

} // namespace Tessarine::Fwd
