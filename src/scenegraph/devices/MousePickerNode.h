#pragma once
// A transformable node that places itself where the mouse ray meets a plane
// (a local axis plane at "Plane Offset", or a plane at that distance in
// front of the camera), turns towards its direction of movement when asked,
// and reports a decaying speed through "Speed Output" and to the envelopes
// it is linked into. The owner writes the mouse position (normalised device
// coordinates) into m_mouse and raises m_newMousePosition.

#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Scenegraph {

class MousePickerNode : public WithParameters<MousePickerNode, Node> {
public:
    enum PositionPlane : int32_t {
        kLocalXPlane = 0,
        kLocalYPlane = 1,
        kLocalZPlane = 2,
        kCameraViewPlane = 3,
    };

    MousePickerNode();
    ~MousePickerNode() override;

    void Update(BaseNode* parent, RenderContext* context, BaseRenderManager* manager) override;
    bool GetValueOutput(float& value) const override;

    // The defaults of "Left Button" and "Right Button" become 1 or 0.
    void SetButtons(bool left, bool right);

    Envelope m_leftButton;
    Envelope m_rightButton;
    Envelope m_planeOffset;
    Envelope m_speedOutputEnvelope;
    Envelope m_directionSmoothing;
    int32_t m_positionPlane = kCameraViewPlane;
    float m_mouse[2] = {0, 0};
    float m_delta[3] = {0, 0, 0};
    float m_smoothedDirection[3] = {0, 0, 0};
    float m_speed = 0.0f;
    float m_speedOutput = 0.0f;
    uint8_t m_newMousePosition = 0;
    uint8_t m_useDirectionAsRotation = 0;
    float m_hitPoint[3] = {0, 0, 0};
    float m_previousHitPoint[3] = {0, 0, 0};

private:
    // The point under the mouse in the parent's space; false without one.
    bool PickPoint(const BaseNode* parent, const RenderContext* context, Core::Vector3& out);
    void SetRotationFromDirection();
};

using MousePickerNodeParameter = Parameter<MousePickerNode>;
inline constexpr MousePickerNodeParameter kMousePickerNodeParameters[] = {
        MousePickerNodeParameter{&MousePickerNode::m_leftButton, "Left Button", "0"},
        MousePickerNodeParameter{&MousePickerNode::m_rightButton, "Right Button", "0"},
        MousePickerNodeParameter{&MousePickerNode::m_planeOffset, "Plane Offset", "0"},
        MousePickerNodeParameter{&MousePickerNode::m_speedOutputEnvelope, "Speed Output", "0"},
        MousePickerNodeParameter{&MousePickerNode::m_directionSmoothing, "Direction Smoothing", "0"},
};
constexpr const auto& ParametersOf(const MousePickerNode*) { return kMousePickerNodeParameters; }

} // namespace Tessarine::Scenegraph
