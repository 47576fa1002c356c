#pragma once
// The render side of the first-generation Kinect skeleton node: its debug
// drawing shows the joints while the Kinect manager's device 0 runs.

#include "fwd/render/BoundingBoxDrawer.h"
#include "scenegraph/devices/KinectSkeletonNode.h"

namespace Tessarine::Fwd {

class KinectSkeletonNode : public Scenegraph::KinectSkeletonNode {
public:
    KinectSkeletonNode() = default;
    ~KinectSkeletonNode() override = default;

    // The skeleton's update; a missing device 0 is said once.
    void Update(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                Scenegraph::BaseRenderManager* manager) override;
    // The skeleton drawing, with a render device and a running device 0.
    void UpdateCPU(Scenegraph::RenderContext* context) override;

    BoundingBoxDrawer m_drawer;
};

} // namespace Tessarine::Fwd
