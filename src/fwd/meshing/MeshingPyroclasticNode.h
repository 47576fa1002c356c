#pragma once
// Billowing displacement of the surface built before the node: each frame a
// root prepares it, the node fills a 64^3 cell volume that repeats on every
// axis (effect "MeshingPyroclasticShader", technique
// "GeneratePyroclasticCells"), and its fragment adds octaves of that volume,
// each at 1.7 times the previous frequency, to the running distance near the
// surface, tinting the colour between two colours. The volume is borrowed
// from the render-target cache for one frame at a time.

#include "scenegraph/Parameter.h"
#include "fwd/meshingbase/MeshingBaseNode.h"
#include "fwd/meshingbase/MeshingPassSupport.h"

namespace Tessarine::D3D11 {
class VolumeTexture;
}

namespace Tessarine::Fwd {

class MeshingPyroclasticNode : public Scenegraph::WithParameters<MeshingPyroclasticNode, MeshingBaseNode> {
public:
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(MeshingBaseNode::kTypeId, MeshingKindFactor::kPyroclastic);
    static constexpr uint32_t kCellGrid = 64;
    static constexpr const char* kEffectName = "MeshingPyroclasticShader.fx";
    static constexpr const char* kTechnique = "GeneratePyroclasticCells";

    MeshingPyroclasticNode();
    ~MeshingPyroclasticNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }

    // Gives back last frame's cell volume and fills a new one; the root's
    // grid arguments are not read.
    void PrepareGridResources(RenderContext* context, const Core::Matrix44& gridTransform, int32_t width,
                              int32_t height, int32_t depth, int32_t flag0, int32_t flag1) override;
    void ReleaseGridResources() override;
    void ReleaseFrameResources() override;
    void FillGeneratorRecord(MeshingNodeRecord& record) const override;
    void SetGeneratorParameters(const MeshingNodeRecord& record, const MeshingParameterFrame& frame) override;

    // The document's effect when it set one, else the class's built-in one
    // (made with the first node that needs it); null when neither exists.
    BaseShader* EffectInUse();

    int32_t m_octaves = 4;
    float m_colour0[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float m_colour1[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    Scenegraph::Envelope m_noiseScale;
    Scenegraph::Envelope m_amplitude;
    Scenegraph::Envelope m_animationRate;
    Scenegraph::Envelope m_blobSize;
    D3D11::VolumeTexture* m_cellVolume = nullptr;
    BaseShader* m_shader = nullptr; // the document's effect, not owned

private:
    MeshingEffectSlot m_classEffect;
};

inline constexpr Scenegraph::Parameter<MeshingPyroclasticNode> kMeshingPyroclasticNodeParameters[] = {
        {&MeshingPyroclasticNode::m_noiseScale, "Noise Scale", "1"},
        {&MeshingPyroclasticNode::m_amplitude, "Amplitude", "1"},
        {&MeshingPyroclasticNode::m_animationRate, "Animation Rate", "1"},
        {&MeshingPyroclasticNode::m_blobSize, "Blob Size", "3"},
};
constexpr const auto& ParametersOf(const MeshingPyroclasticNode*) { return kMeshingPyroclasticNodeParameters; }

} // namespace Tessarine::Fwd
