#pragma once
// The group node of a meshing tree: its children are evaluated in its own
// frame, combined among themselves, and the result enters the parent level
// as one distance with the group's CSG mode. It derives from Node, not from
// MeshingBaseNode: it keeps only a CSG mode and a blend weight.

#include "scenegraph/Parameter.h"
#include "fwd/meshingbase/MeshingBaseNode.h"
#include "fwd/meshingbase/MeshingPropertyChoices.h"
#include "scenegraph/NodeTypeDeclaration.h"

namespace Tessarine::Fwd {

class MeshingDummyNode : public Scenegraph::WithParameters<MeshingDummyNode, Scenegraph::Node> {
public:
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::Node::kTypeId, MeshingKindFactor::kGroup);

    MeshingDummyNode();
    ~MeshingDummyNode() override = default;

    uint32_t GetTypeId() const override { return kTypeId; }

    int32_t m_csgMode = kCsgReplace;
    Scenegraph::Envelope m_csgBlendWeight;
};

inline constexpr Scenegraph::Parameter<MeshingDummyNode> kMeshingDummyNodeParameters[] = {
        {&MeshingDummyNode::m_csgBlendWeight, "CSG Blend Weight", "1"},
};
constexpr const auto& ParametersOf(const MeshingDummyNode*) { return kMeshingDummyNodeParameters; }

// "Null": the group's CSG mode (without the smooth subtraction) and blend
// weight.
struct MeshingDummyNodeType : Scenegraph::NodeTypeDeclaration<MeshingDummyNode> {
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"C873C0D3-1F71-4306-B6FC-A06FD143112E",
                                                            "Null",
                                                            "Dummy Meshing Node",
                                                            "Procedural::Generators",
                                                            0x508AFF,
                                                            "FwdMeshingDummyNode"};
    static constexpr const char* kTypeName = "Meshing Dummy";
    static constexpr auto kCsgRows =
            MeshingCsgRows<MeshingDummyNode>("Attributes", kMeshingCsgModesButSmoothSubtract.m_choices);
    static constexpr Row kRows[] = {kCsgRows[0], kCsgRows[1]};
};

} // namespace Tessarine::Fwd
