#pragma once
// Follows one tracked device of the head-mounted display (the two touch
// controllers, the remote, body trackers): every frame the device's pose
// becomes the node's transform and its buttons and axes the defaults of
// eight envelopes that other nodes read as modifiers. Without a display the
// node keeps its own transform and "Controller Active" is 0.

#include "core/math/Matrix44.h"
#include "fwd/render/BoundingBoxDrawer.h"
#include "scenegraph/Node.h"

#include <cstdint>

namespace Tessarine::Core {
class BaseHMD;
}

namespace Tessarine::Fwd {

class VRTouchControllerNode : public Scenegraph::Node {
public:
    // Ids 0 and 1 the left and right touch controllers, 2 to 9 trackers,
    // 10 the remote.
    static constexpr int32_t kMaxControllerId = 10;

    VRTouchControllerNode();
    ~VRTouchControllerNode() override;

    // The node's own envelopes, then "Controller Active" and the other
    // seven in declaration order.
    int32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;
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
    Scenegraph::Envelope m_buttonA{"Button A"};
    Scenegraph::Envelope m_buttonB{"Button B"};
    Scenegraph::Envelope m_indexTrigger{"Index Trigger"};
    Scenegraph::Envelope m_handTrigger{"Hand Trigger"};
    Scenegraph::Envelope m_thumbStickX{"Thumb Stick X"};
    Scenegraph::Envelope m_thumbStickY{"Thumb Stick Y"};
    Scenegraph::Envelope m_thumbPressed{"Thumb Pressed"};
    Scenegraph::Envelope m_controllerActive{"Controller Active"};
    Core::Matrix44 m_offsetMatrix;
    int32_t m_axisLocks[3] = {0, 0, 0};
    // Set while the last transform came from a controller record.
    bool m_poseApplied = false;
    BoundingBoxDrawer m_boxDrawer;
};

} // namespace Tessarine::Fwd
