#pragma once
// An image turned into a slab of a meshing tree: in the node's x-y plane the
// surface lies at |z| = pow(mean(r, g, b) x a, "Power") x "Height Scale",
// moved out by "Distance Offset"; the image repeats or clamps per axis and
// its colour (faded to white by the material colour's alpha) paints the
// surface. The node holds settings and textures; its fragment does the work.
// It keeps a CSG mode and blend weight of its own, which the generator and
// the parameter pass use instead of the base's.

#include "scenegraph/Parameter.h"
#include "fwd/familybase/ImageNodeInput.h"
#include "fwd/meshingbase/MeshingBaseNode.h"

namespace Tessarine::D3D11 {
class Texture;
}

namespace Tessarine::Fwd {

class MeshingHeightMapNode : public Scenegraph::WithParameters<MeshingHeightMapNode, MeshingBaseNode> {
public:
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(MeshingBaseNode::kTypeId, MeshingKindFactor::kHeightMap);
    // The slab's offset while there is no texture: far from everything.
    static constexpr float kAbsentOffset = 1e6f;

    MeshingHeightMapNode();
    ~MeshingHeightMapNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    // "Image", then Node's inputs.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    int32_t GetGeneratorCsgMode() const override { return m_heightMapCsgMode; }
    void FillGeneratorRecord(MeshingNodeRecord& record) const override;
    std::string GenerateFragment(ProceduralShaderGenerator& generator, const MeshingNodeRecord& record,
                                 bool octree) override;
    void SetGeneratorParameters(const MeshingNodeRecord& record, const MeshingParameterFrame& frame) override;

    // The texture of the "Image" input at the context's time, else the
    // node's own; null when neither exists.
    D3D11::Texture* HeightTexture(const RenderContext* context) const;

    ImageNodeInput m_image{"Image", ImageNodeInput::kMaxLinks};
    D3D11::Texture* m_texture = nullptr;       // not owned
    D3D11::Texture* m_colourTexture = nullptr; // not owned
    int32_t m_clampU = 0;                      // 0 repeat, 1 clamp
    int32_t m_clampV = 0;
    int32_t m_heightMapCsgMode = kCsgReplace;
    Scenegraph::Envelope m_heightMapBlendWeight;
    Scenegraph::Envelope m_heightScale;
    Scenegraph::Envelope m_power;
    Scenegraph::Envelope m_distanceOffset;
};

inline constexpr Scenegraph::Parameter<MeshingHeightMapNode> kMeshingHeightMapNodeParameters[] = {
        {&MeshingHeightMapNode::m_heightMapBlendWeight, "CSG Blend Weight", "1"},
        {&MeshingHeightMapNode::m_heightScale, "Height Scale", "1"},
        {&MeshingHeightMapNode::m_distanceOffset, "Distance Offset", "0.1"},
        {&MeshingHeightMapNode::m_power, "Power", "1"},
};
constexpr const auto& ParametersOf(const MeshingHeightMapNode*) { return kMeshingHeightMapNodeParameters; }

} // namespace Tessarine::Fwd
