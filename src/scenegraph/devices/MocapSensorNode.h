#pragma once
// A transformable node turned by an orientation sensor of the motion-capture
// sensor service: its local transform is scale x the sensor's rotation x
// translation (the rotation envelopes are not used). Without the service, or
// while it has no data, the rotation stays as last read (identity at first).

#include "core/math/Quaternion.h"
#include "scenegraph/Node.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Scenegraph {

class MocapSensorNode : public WithParameters<MocapSensorNode, Node> {
public:
    MocapSensorNode();
    ~MocapSensorNode() override = default;

    void Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager) override;
    void ProcessFrame(RenderContext* context, BaseRenderManager* manager) override;
    void SetWorldTransform(RenderContext* context, BaseNode* parent) override;

    void ReadSensor();
    // Copies every sensor's current orientation into the initial pose.
    void SetInitialPose();

    Envelope m_smoothing;
    Envelope m_predictAmount;
    Envelope m_maxStepDistance;
    float m_unused[3] = {0, 0, 0};
    Core::Quaternion m_orientation{0, 0, 0, 1};
    int32_t m_sensorId = 0;
};

using MocapSensorNodeParameter = Parameter<MocapSensorNode>;
inline constexpr MocapSensorNodeParameter kMocapSensorNodeParameters[] = {
        MocapSensorNodeParameter{&MocapSensorNode::m_predictAmount, "Predict Amount", "0"},
        MocapSensorNodeParameter{&MocapSensorNode::m_smoothing, "Smoothing", "0"},
        MocapSensorNodeParameter{&MocapSensorNode::m_maxStepDistance, "Max Step Distance", "1"},
};
constexpr const auto& ParametersOf(const MocapSensorNode*) { return kMocapSensorNodeParameters; }

} // namespace Tessarine::Scenegraph
