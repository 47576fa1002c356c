#pragma once
// The run-time node of the document's bounding-box node: a transformable
// node whose transform other nodes use as a box region; in the editor view
// it shows the unit cube (corners at +-1) of its transform as white edges.

#include "fwd/render/BoundingBoxDrawer.h"
#include "scenegraph/Node.h"

namespace Tessarine::Fwd {

class BoundingBoxNode : public Scenegraph::Node {
public:
    BoundingBoxNode();
    ~BoundingBoxNode() override;

    void DrawInViewport(Scenegraph::RenderContext* context) override;

    BoundingBoxDrawer m_boundingBoxDrawer;
};

} // namespace Tessarine::Fwd
