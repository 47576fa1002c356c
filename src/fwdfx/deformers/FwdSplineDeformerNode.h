#pragma once
// "Spline Deformer": bends the object or shape it hangs below along a
// spline through the scene nodes linked to its "Spline Nodes" input. The
// node type pushes the shift, the position deltas and the length mode into
// its embedded run-time deformer.

#include "fwd/deformers/SplineDeformerNode.h"
#include "fwdfx/base/FwdBaseModifier.h"

namespace Tessarine::FXBase {
class Resource;
}

namespace Tessarine::FwdFX {

class FwdSplineDeformerNode : public FwdBaseModifier {
public:
    FwdSplineDeformerNode();
    ~FwdSplineDeformerNode() override;

    // Base values, then the envelopes and settings into the given run-time
    // node when it is a spline deformer, else into this type's own.
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    const char* GetTypeName() const override { return "Spline Deformer"; }

    Fwd::SplineDeformerNode& GetDeformerNode() { return m_node; }

private:
    FXBase::Resource* m_shader = nullptr;
    int m_showSpline = 0;
    int m_subdivisionOrder = 0;
    int m_subdivisionLevel = 100;
    Fwd::SplineDeformerNode m_node;
};

} // namespace Tessarine::FwdFX
