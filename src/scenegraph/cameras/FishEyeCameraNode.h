#pragma once
// A fish-eye camera of up to a full sphere ("Angle" degrees), assembled by
// the renderer from six square 90-degree cube-face renders.

#include "scenegraph/cameras/CameraNode.h"

namespace Tessarine::Scenegraph {

class FishEyeCameraNode : public CameraNode {
public:
    static constexpr uint32_t kPrime = 2099;
    static constexpr uint32_t kTypeId = BaseCameraNode::kTypeId * kPrime;

    FishEyeCameraNode();
    ~FishEyeCameraNode() override;

    uint32_t GetTypeId() const override;
    // CameraNode's envelopes, then "Angle".
    int32_t GetEnvelopes(EnvelopeList& out) override;
    bool UsesViewportAspect() override;
    float GetFieldOfViewDegrees() override;

    static Core::Matrix44 GetCubeFaceView(int32_t face);

    int32_t m_cubeFaceResolution = 1024;
    Envelope m_angle;
};

} // namespace Tessarine::Scenegraph
