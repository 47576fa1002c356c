#pragma once
// Voronoi cells of a meshing tree, around the live particles of a linked GPU
// particle system or around a grid of random points that the node makes
// once on the GPU (effect "MeshingVoronoiPointGenerator", technique
// "GeneratePoints": per cell of a 256^3 volume a point inside the cell and a
// solid flag, from a random volume that every Voronoi node shares). About
// half of the cells are solid; the surface runs along the walls between
// solid and empty cells. A node with neither particles nor points is left
// out of the generated code, so a root prepares it once before the code that
// uses its points is generated. In the particle form a root that shatters
// selects one cell per pass (m_keepSelectedCell).

#include "fwd/meshingbase/MeshingBaseNode.h"
#include "fwd/meshingbase/MeshingPassSupport.h"
#include "scenegraph/NodeInput.h"

namespace Tessarine::D3D11 {
class VolumeTexture;
}

namespace Tessarine::Fwd {


class MeshingVoronoiNode : public MeshingBaseNode {
public:
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(MeshingBaseNode::kTypeId, MeshingKindFactor::kVoronoi);
    static constexpr uint32_t kPointGrid = 256;
    static constexpr const char* kEffectName = "MeshingVoronoiPointGenerator.fx";
    static constexpr const char* kTechnique = "GeneratePoints";

    MeshingVoronoiNode();
    ~MeshingVoronoiNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    // "Particle Node", then Node's inputs.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    // Makes the point volume once; the root's grid arguments are not read.
    void PrepareGridResources(RenderContext* context, const Core::Matrix44& gridTransform, int32_t width,
                              int32_t height, int32_t depth, int32_t flag0, int32_t flag1) override;
    bool HasGeneratorData() const override;
    void FillGeneratorRecord(MeshingNodeRecord& record) const override;
    std::string GenerateFragment(ProceduralShaderGenerator& generator, const MeshingNodeRecord& record,
                                 bool octree) override;
    void SetGeneratorParameters(const MeshingNodeRecord& record, const MeshingParameterFrame& frame) override;

    // The first node linked to "Particle Node", or null.
    Scenegraph::BaseNode* GetParticleNode() const;
    // The random volume every Voronoi node shares (256^3 RGBA8, the four
    // bytes of word i the hash of i); null until a node made it on a device.
    D3D11::VolumeTexture* GetRandomVolume() const { return m_randomVolume; }
    // The document's effect when it set one, else the class's built-in one.
    BaseShader* EffectInUse();

    Scenegraph::NodeInput m_particleNodeInput{"Particle Node", Scenegraph::NodeInput::kMaxLinks};
    int32_t m_particleIndex = 0;
    // Set by a shattering root for each pass: the fragment then keeps only
    // the cell of the particle m_particleIndex (inside it negative, outside
    // positive) instead of the random half of the cells.
    bool m_keepSelectedCell = false;
    static constexpr uint32_t kNoSelectedCell = 0xFFFFFFFFu;
    D3D11::VolumeTexture* m_pointVolume = nullptr;
    BaseShader* m_shader = nullptr; // the document's effect, not owned

private:
    D3D11::VolumeTexture* m_randomVolume = nullptr; // one reference on the shared volume
    MeshingEffectSlot m_classEffect;
};

} // namespace Tessarine::Fwd
