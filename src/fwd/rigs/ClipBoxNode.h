#pragma once
// A transformable box (the cube -1..1 of its transform) that clips what
// its subtree draws: while the children render, the context carries the
// inverse of the node's world matrix as the clip matrix, and the shaders
// drop every fragment that it takes outside -1..1. A clip box inside
// another replaces the outer one for its own subtree; the outer one is in
// force again after it. The editor shows the box as a wire cube.

#include "fwd/render/BoundingBoxDrawer.h"
#include "scenegraph/Node.h"
#include "scenegraph/NodeTypeDeclaration.h"

namespace Tessarine::Fwd {

class ClipBoxNode : public Scenegraph::Node {
public:
    ClipBoxNode() = default;
    ~ClipBoxNode() override = default;

    void RenderChildren(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                        Scenegraph::BaseRenderManager* manager) override;
    void DrawInViewport(Scenegraph::RenderContext* context) override;

    BoundingBoxDrawer m_boxDrawer;
};

// The node type supplies nothing but the box's transform.
struct ClipBoxNodeType : Scenegraph::NodeTypeDeclaration<ClipBoxNode> {
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"E3EAF29E-67F1-40F2-80E6-15035597162A", "Clip Box",
                                                            "Clip Box", "Nodes", 0x808080, "FwdClipBoxNode"};
};

} // namespace Tessarine::Fwd
