#pragma once
// The group node of a meshing tree: its children are evaluated in its own
// frame, combined among themselves, and the result enters the parent level
// as one distance with the group's CSG mode. It derives from Node, not from
// MeshingBaseNode: it keeps only a CSG mode and a blend weight.

#include "scenegraph/Parameter.h"
#include "fwd/meshing/MeshingBaseNode.h"

namespace Tessarine::Fwd {

class MeshingDummyNode : public Scenegraph::WithParameters<MeshingDummyNode, Scenegraph::Node> {
public:
    static constexpr uint32_t kTypeId = Scenegraph::Node::kTypeId * MeshingKindFactor::kGroup;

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

} // namespace Tessarine::Fwd
