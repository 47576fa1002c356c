#pragma once
// The render side of the Kinect 2 skeleton node: its bodies come from the
// process's Kinect 2 handler, and its debug drawing shows the joints while
// the manager has a device 0.

#include "fwd/render/BoundingBoxDrawer.h"
#include "scenegraph/devices/Kinect2SkeletonNode.h"

namespace Tessarine::Fwd {

class Kinect2SkeletonNode : public Scenegraph::Kinect2SkeletonNode {
public:
    Kinect2SkeletonNode() = default;
    ~Kinect2SkeletonNode() override = default;

    // Null without a Kinect 2 handler; else the handler's body picked by
    // SelectBody.
    const Core::Kinect2Body* GetBody() override;
    // The skeleton's update; a missing device is said once.
    void Update(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                Scenegraph::BaseRenderManager* manager) override;
    // The skeleton drawing, with a render device and a device 0 only.
    void UpdateCPU(Scenegraph::RenderContext* context) override;

    BoundingBoxDrawer m_drawer;
};

} // namespace Tessarine::Fwd
