#pragma once
// A node that leaves a trail the cloners can take as a path: the node trails.

#include <cstdint>

namespace Tessarine::Core {
struct Matrix44;
}

namespace Tessarine::D3D11 {
class StructuredBuffer;
}

namespace Tessarine::Fwd {

class TrailPathSource {
public:
    virtual ~TrailPathSource() = default;
    // The trail's world-space points, their count and the node's matrix.
    virtual void GetTrailPath(D3D11::StructuredBuffer*& points, uint32_t& count, const Core::Matrix44*& world) = 0;
};

} // namespace Tessarine::Fwd
