#pragma once
// "Cloner": clones of its children as an iterative chain, a 3D grid or a
// ring (Fwd::ClonerNode). Declared by its catalogue row and rows
// (ClonerTypeOf); its own steps are the envelopes the run-time node keeps
// in one array and which properties show in which mode (the grid ones in
// grid mode only, the radial ones in radial mode only).

#include "fwd/cloners/ClonerNode.h"
#include "fwdfx/cloners/FwdClonerBaseNode.h"

namespace Tessarine::FwdFX {

// A document-side class for answers of its own (DescribeProperty), values it keeps itself, an apply step of its own.
class FwdCloner : public ClonerTypeOf<FwdCloner, Fwd::ClonerNode, ClonerShaderValues> {
public:
    using Row = FXBase::PropertyRow<Scenegraph::ClonerNode, ClonerShaderValues>;
    static constexpr const char* kClassId = "BD4CF0C6-DC6B-430d-BCA6-919151FADA66";
    // Any cloner takes the values, not only the embedded class's.
    static constexpr uint32_t kApplyTypeId = Scenegraph::ClonerNode::kTypeId;
    static const Row kRows[];

    // The rows, then the older names of two switches.
    FwdCloner();

    // The base's, then the integers, the "Shader" effect and the envelopes
    // into the given run-time node when it is a cloner, else into the
    // embedded one.
    void ApplyProperties(FXBase::RuntimeNode* target) override;
    // Visibility by mode, then the base's answers.
    bool DescribeProperty(FXBase::PropertyRequest& request) override;
    // The clones are drawn afresh each frame unless an effector keeps state
    // by clone (rigid bodies).
    bool DrawsAfreshEachFrame() const override
    {
        return !Scenegraph::ClonerNode::EffectorsKeepCloneState(this->m_node.m_effectors);
    }
};

} // namespace Tessarine::FwdFX
