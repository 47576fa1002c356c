#pragma once
// A node that holds a tracked face's landmark positions, which the facial
// tracking deformer follows: the facial-tracking geometry.

namespace Tessarine::D3D11 {
class StructuredBuffer;
}

namespace Tessarine::Fwd {

class FaceLandmarkSource {
public:
    virtual ~FaceLandmarkSource() = default;
    // The landmark positions; null before the first landmarks.
    virtual D3D11::StructuredBuffer* GetLandmarkPositions() const = 0;
};

} // namespace Tessarine::Fwd
