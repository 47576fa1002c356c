#pragma once
// "Voronoi 2D": the document side of the 2D Voronoi node. Registers the
// node's settings and pushes them into its embedded run-time node (or the
// Voronoi 2D node it is applied to): the eight animatable values drive the
// run-time envelopes, "Shader" and "Render Shader" replace the generator
// and render effects, and the skip count, alpha-cull flag and colour source
// are copied.

#include "fwd/postfx/Voronoi2DNode.h"
#include "fwdfx/base/FwdBaseNode.h"

#include <cstdint>

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdVoronoi2DNode : public FwdBaseNode {
public:
    FwdVoronoi2DNode();
    ~FwdVoronoi2DNode() override;

    void ApplyProperties(FXBase::RuntimeNode* target) override;
    const char* GetTypeName() const override { return "Voronoi 2D"; }

    Fwd::Voronoi2DNode& GetVoronoiNode() { return m_node; }

private:
    FXBase::Resource* m_shader = nullptr;
    FXBase::Resource* m_renderShader = nullptr;
    int32_t m_particlesToSkip = 0;
    Fwd::Voronoi2DNode m_node;
};

} // namespace Tessarine::FwdFX
