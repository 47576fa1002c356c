#pragma once
// The kill box effector: removes the clones inside its falloff (weight
// above 0.0001). It has no values of its own; the falloff settings every
// effector has decide which clones die. Killed clones keep every field but
// their index, which becomes CLONE_KILLED_INDEX; later effectors leave them
// alone and no matrix is made for them. On the CPU (pieces of a fracture
// node) the records inside the falloff lose their piece, so nothing is
// drawn for them.

#include "fwd/cloners/BaseMoEffectorNode.h"
#include "fwd/cloners/EffectorShape.h"
#include "scenegraph/NodeTypeDeclaration.h"

namespace Tessarine::Scenegraph {

class KillBoxMoEffectorNode : public BaseMoEffectorNode {
public:
    static constexpr uint32_t kPrime = 1873;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(BaseMoEffectorNode::kTypeId, kPrime);

    uint32_t GetTypeId() const override { return kTypeId; }
    // Records whose falloff weight is above 0.0001 get no piece.
    void ApplyToClonesOnCpu(CpuCloneRecord* records, uint32_t count, const Core::Matrix44& parent) override;
};

} // namespace Tessarine::Scenegraph

namespace Tessarine::Fwd {

class KillBoxMoEffectorNode : public Scenegraph::KillBoxMoEffectorNode {
public:
    Scenegraph::BaseNode* CreateClone() override;
    void ApplyToClones(RenderContext* context, D3D11::StructuredBuffer* cloneBuffer,
                       D3D11::StructuredBuffer* countBuffer, D3D11::DrawIndirectArgumentBuffer* dispatchArguments,
                       const Core::Matrix44& clonerTransform) override;
};

// It has only the properties every effector has; any kill box effector
// takes the values.
struct KillBoxMoEffectorNodeType : Scenegraph::NodeTypeDeclaration<KillBoxMoEffectorNode> {
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"7CFC9ABA-CDAF-420D-B26D-2C85F41C81D7",
                                                            "Kill Box Effector",
                                                            "Kill Box Effector",
                                                            "Cloning::Effectors",
                                                            0x7DAA78,
                                                            "FwdKillBoxMoEffectorNode"};
    using ApplyClass = Scenegraph::KillBoxMoEffectorNode;
    static constexpr EffectorShape kShape{.m_applyTo = false, .m_applyModes = false, .m_transformAlias = false};
};

} // namespace Tessarine::Fwd
