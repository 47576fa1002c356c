#pragma once
// Follows one tracked device of the head-mounted display (the two touch
// controllers, the remote, body trackers): every frame the device's pose
// becomes the node's transform and its buttons and axes the defaults of
// eight envelopes that other nodes read as modifiers. Without a display the
// node keeps its own transform and "Controller Active" is 0.

#include "core/math/Matrix44.h"
#include "fwd/render/BoundingBoxDrawer.h"
#include "scenegraph/Node.h"
#include "scenegraph/Parameter.h"

#include <cstdint>

namespace Tessarine::Core {
class BaseHMD;
}

namespace Tessarine::Fwd {

class VRTouchControllerNode : public Scenegraph::WithParameters<VRTouchControllerNode, Scenegraph::Node> {
public:
    // Ids 0 and 1 the left and right touch controllers, 2 to 9 trackers,
    // 10 the remote.
    static constexpr int32_t kMaxControllerId = 10;

    VRTouchControllerNode();
    ~VRTouchControllerNode() override;

    // The base update, then the camera's pose correction while enabled.
    void Update(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                Scenegraph::BaseRenderManager* manager) override;
    // Scene-level nodes: the camera's correction while in range.
    void ProcessFrame(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    // The base transform, then the controller's pose and values.
    void SetWorldTransform(Scenegraph::RenderContext* context, Scenegraph::BaseNode* parent) override;
    void DrawInViewport(Scenegraph::RenderContext* context) override;

    // Locks and offset from the context's head-mounted camera; cleared
    // locks without one.
    void UpdateCameraOffset(const Scenegraph::RenderContext* context);
    // The pose and values of the controller's record of the display (null:
    // none, "Controller Active" 0 and nothing else changes).
    void ApplyController(const Core::BaseHMD* headset);

    int32_t m_controllerId = 0;
    Scenegraph::Envelope m_buttonA, m_buttonB, m_indexTrigger, m_handTrigger, m_thumbStickX, m_thumbStickY,
            m_thumbPressed, m_controllerActive;
    Core::Matrix44 m_offsetMatrix;
    int32_t m_axisLocks[3] = {0, 0, 0};
    // Set while the last transform came from a controller record.
    bool m_poseApplied = false;
    BoundingBoxDrawer m_boxDrawer;
};

// Listed after the node's own: "Controller Active" first, then the buttons
// and axes.
using VRTouchControllerParameter = Scenegraph::Parameter<VRTouchControllerNode>;
inline constexpr VRTouchControllerParameter kVRTouchControllerNodeParameters[] = {
        {&VRTouchControllerNode::m_controllerActive, "Controller Active"},
        {&VRTouchControllerNode::m_buttonA, "Button A"},
        {&VRTouchControllerNode::m_buttonB, "Button B"},
        {&VRTouchControllerNode::m_indexTrigger, "Index Trigger"},
        {&VRTouchControllerNode::m_handTrigger, "Hand Trigger"},
        {&VRTouchControllerNode::m_thumbStickX, "Thumb Stick X"},
        {&VRTouchControllerNode::m_thumbStickY, "Thumb Stick Y"},
        {&VRTouchControllerNode::m_thumbPressed, "Thumb Pressed"},
};
constexpr const auto& ParametersOf(const VRTouchControllerNode*) { return kVRTouchControllerNodeParameters; }

} // namespace Tessarine::Fwd
