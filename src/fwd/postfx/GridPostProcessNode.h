#pragma once
// "Grid": darkens the surface colour of chosen objects along the lines of a
// 3D grid fixed in world space, or in the space of the node linked to
// "Grid Transform" (so scaling that node by 2 doubles the cells). It works
// on the deferred layer's G-buffer colour target, from the node's own job
// among the post jobs of the G-buffer pass (type -5) at priority 1000:
// after the G-buffer is filled and before the lights, which then see the
// grid as part of the surface. "Line Width" is the share of a cell's half
// width that a line covers (0 or less: no lines), "Contrast" how dark the
// lines get. Frames without a G-buffer pass get no grid. Every instance
// shares the effect "GridShader".

#include "core/math/Matrix44.h"
#include "fwd/objectbase/ObjectNodeInput.h"
#include "fwd/familybase/BasePostProcessNode.h"
#include "fwd/postfxbase/ClassEffectHolder.h"
#include "scenegraph/NodeTypeDeclaration.h"

namespace Tessarine::Fwd {

class GridPostProcessNode : public Scenegraph::WithParameters<GridPostProcessNode, BasePostProcessNode> {
public:
    static constexpr const char* kEffectName = "GridShader.fx";
    static constexpr const char* kTechnique = "Grid";
    static constexpr int32_t kPriority = 1000;

    GridPostProcessNode();
    ~GridPostProcessNode() override;

    // Queues the node's job on the G-buffer pass (no post-process
    // registration).
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void ApplyPostProcess(RenderContext* context, RenderManager* manager) override;

    // World space into the grid's space: the identity, or the inverse of
    // the first "Grid Transform" link's world matrix.
    Core::Matrix44 GetGridTransform() const;

    BaseShader* GetOwnEffect() const { return m_ownEffect.Get(); }

    ObjectNodeInput m_affectedObjects{"Affected Objects", 1000};
    Scenegraph::NodeInput m_gridTransform{"Grid Transform", 1000};
    Scenegraph::Envelope m_lineWidth, m_contrast;

private:
    ClassEffectHolder m_ownEffect;
};

using GridPostProcessNodeParameter = Scenegraph::Parameter<GridPostProcessNode>;
inline constexpr GridPostProcessNodeParameter kGridPostProcessNodeParameters[] = {
        GridPostProcessNodeParameter{&GridPostProcessNode::m_lineWidth, "Line Width", "0.1"}.Feeds("GRIDLINEWIDTH"),
        GridPostProcessNodeParameter{&GridPostProcessNode::m_contrast, "Contrast", "0.5"}.Feeds("CONTRAST"),
};
constexpr const auto& ParametersOf(const GridPostProcessNode*) { return kGridPostProcessNodeParameters; }

struct GridPostProcessNodeType : Scenegraph::NodeTypeDeclaration<GridPostProcessNode> {
    using N = GridPostProcessNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"BAF45FD3-607D-4199-AC52-09FCCC6816A5",
                                                            "Grid",
                                                            "Grid",
                                                            "Post-FX::Generators",
                                                            0x808080,
                                                            "FwdGridPostProcessNode"};
    static constexpr Row kRows[] = {
            Row::Of("Attributes", kGridPostProcessNodeParameters, &N::m_lineWidth),
            Row::Of("Attributes", kGridPostProcessNodeParameters, &N::m_contrast),
    };
};

} // namespace Tessarine::Fwd
