#pragma once
// A fish-eye camera of up to a full sphere ("Angle" degrees), assembled by
// the renderer from six square 90-degree cube-face renders.

#include "scenegraph/cameras/CameraNode.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Scenegraph {

class FishEyeCameraNode : public WithParameters<FishEyeCameraNode, CameraNode> {
public:
    static constexpr uint32_t kPrime = 2099;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(BaseCameraNode::kTypeId, kPrime);

    FishEyeCameraNode();
    ~FishEyeCameraNode() override;

    uint32_t GetTypeId() const override;
    bool UsesViewportAspect() override;
    float GetFieldOfViewDegrees() override;

    static Core::Matrix44 GetCubeFaceView(int32_t face);

    int32_t m_cubeFaceResolution = 1024;
    Envelope m_angle;
};

using FishEyeCameraNodeParameter = Parameter<FishEyeCameraNode>;
inline constexpr FishEyeCameraNodeParameter kFishEyeCameraNodeParameters[] = {
        FishEyeCameraNodeParameter{&FishEyeCameraNode::m_angle, "Angle", "180"},
};
constexpr const auto& ParametersOf(const FishEyeCameraNode*) { return kFishEyeCameraNodeParameters; }

} // namespace Tessarine::Scenegraph
