#pragma once
// The viewport drawing of the mocap skeleton, hot-zone nodes: the run-time
// nodes with a bounding-box drawer that shows their joints, bones and zones
// in the editor view.

#include "scenegraph/devices/EnlivenSkeletonNode.h"
#include "scenegraph/devices/HotZoneNode.h"
#include "scenegraph/devices/PerceptionNeuronSkeletonNode.h"

#include <memory>

namespace Tessarine::Fwd {

class BoundingBoxDrawer;

// Each joint as a small wire sphere and its bone as a bar along the joint's
// bind orientation, scaled to the bone's length. Drawn while the render
// device's manager of the node's kind exists.
class PerceptionNeuronSkeletonNode : public Scenegraph::PerceptionNeuronSkeletonNode {
public:
    PerceptionNeuronSkeletonNode();
    ~PerceptionNeuronSkeletonNode() override;
    void DrawInViewport(Scenegraph::RenderContext* context) override;

private:
    std::unique_ptr<BoundingBoxDrawer> m_drawer;
};

class EnlivenSkeletonNode : public Scenegraph::EnlivenSkeletonNode {
public:
    EnlivenSkeletonNode();
    ~EnlivenSkeletonNode() override;
    void DrawInViewport(Scenegraph::RenderContext* context) override;

private:
    std::unique_ptr<BoundingBoxDrawer> m_drawer;
};

// Each zone's unit shape with the zone's world matrix, the hit zone in the
// hit colour.
class HotZoneNode : public Scenegraph::HotZoneNode {
public:
    HotZoneNode();
    ~HotZoneNode() override;
    void DrawInViewport(Scenegraph::RenderContext* context) override;

private:
    std::unique_ptr<BoundingBoxDrawer> m_drawer;
};

} // namespace Tessarine::Fwd
