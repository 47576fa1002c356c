#pragma once
// The distance volume of a linked field simulation as a shape of a meshing
// tree: the first channel of the field's output volume (a field node) or of
// its level-set volume (a level-set node), sampled in the node's [-1, 1]
// cube and clamped at its faces.

#include "fwd/meshingbase/MeshingBaseNode.h"
#include "scenegraph/NodeInput.h"

namespace Tessarine::D3D11 {
class VolumeTexture;
}

namespace Tessarine::Fwd {

class MeshingFieldNode : public MeshingBaseNode {
public:
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(MeshingBaseNode::kTypeId, MeshingKindFactor::kField);

    MeshingFieldNode();
    ~MeshingFieldNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    // "Field Source", then Node's inputs.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    std::string GenerateFragment(ProceduralShaderGenerator& generator, const MeshingNodeRecord& record,
                                 bool octree) override;
    void SetGeneratorParameters(const MeshingNodeRecord& record, const MeshingParameterFrame& frame) override;

    // The volume the fragment samples: null without a link or when the
    // linked node is disabled; a field node's output volume; a level-set
    // node's distance volume; null for any other node.
    D3D11::VolumeTexture* GetFieldTexture() const;

    Scenegraph::NodeInput m_fieldSource{"Field Source", 1};
};

} // namespace Tessarine::Fwd
