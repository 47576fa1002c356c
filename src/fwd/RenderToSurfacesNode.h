#pragma once
// Renders its children for use on the surfaces of the main scene, or, with
// pass-through set, renders them into the main scene as they are, with the
// node's own placement ignored. The node type that owns it writes the
// settings below.
//
// This build renders the pass-through mode; the projected mode (the node's
// own layer, seen from its camera children or in six cube directions and
// projected onto the main layer) is not available yet: the node then draws
// nothing and says so once in the log.

#include "scenegraph/BaseNode.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>

namespace Tessarine::Fwd {

class BaseShader;

class RenderToSurfacesNode : public Scenegraph::BaseNode {
public:
    static constexpr uint32_t kPrime = 1499;
    static constexpr uint32_t kTypeId = Scenegraph::BaseNode::kTypeId * kPrime;
    // The size of each view's tile is clamped to this range every frame.
    static constexpr uint32_t kMinSize = 4;
    static constexpr uint32_t kMaxSize = 8192;

    RenderToSurfacesNode();
    ~RenderToSurfacesNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    void RenderChildren(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                        Scenegraph::BaseRenderManager* manager) override;
    // "Target Surfaces", "Rendered Nodes", "Affecting Lights", "Excluded
    // Lights", then BaseNode's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    // The tile size the node renders at this frame (the settings clamped).
    uint32_t GetRenderWidth() const;
    uint32_t GetRenderHeight() const;

    Scenegraph::NodeInput m_targetSurfaces;
    Scenegraph::NodeInput m_renderedNodes;
    Scenegraph::NodeInput m_affectingLights;
    Scenegraph::NodeInput m_excludedLights;

    uint32_t m_width = 1024;
    uint32_t m_height = 1024;
    int32_t m_passThrough = 0;
    int32_t m_gBufferMode = 0;
    int32_t m_use360 = 0;
    float m_backgroundColour[4] = {0, 0, 0, 0};
    // An effect used in place of the built-in one (not owned; none by default).
    BaseShader* m_overrideEffect = nullptr;

private:
    bool m_unavailableLogged = false;
};

} // namespace Tessarine::Fwd
