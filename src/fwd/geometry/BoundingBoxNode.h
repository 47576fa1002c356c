#pragma once
// The run-time node of the document's bounding-box node: a transformable
// node whose transform other nodes use as a box region; in the editor view
// it shows the unit cube (corners at +-1) of its transform as white edges.

#include "fwd/render/BoundingBoxDrawer.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeTypeDeclaration.h"

namespace Tessarine::Fwd {

class BoundingBoxNode : public Scenegraph::Node {
public:
    BoundingBoxNode();
    ~BoundingBoxNode() override;

    void DrawInViewport(Scenegraph::RenderContext* context) override;

    BoundingBoxDrawer m_boundingBoxDrawer;
};

// "Bounding Box": its catalogue row alone (no properties of its own).
struct BoundingBoxNodeType : Scenegraph::NodeTypeDeclaration<BoundingBoxNode> {
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"62A24CBC-E95C-484a-BDA0-4360ADBB904B",
                                                            "Bounding Box",
                                                            "Bounding Box",
                                                            "Geometry",
                                                            0x1122F0,
                                                            "FwdBoundingBoxNode"};
};

} // namespace Tessarine::Fwd
