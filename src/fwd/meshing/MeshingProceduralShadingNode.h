#pragma once
// The procedural shading root: draws nothing of its own. After the
// deferred renderer's G-buffer pass it rewrites the G-buffer normals (and,
// when asked, colours) of chosen objects from its modelling tree: each
// pixel of such an object slides along its view ray onto the field's zero
// surface, and the field's normal and colour there are blended into the
// pixel, the more the closer that surface is (between the inner and outer
// fade distances).
//
// The objects are those of the nodes linked to "Affected Object Nodes"
// (their render elements' object indices, 0..255, one bit each); without
// links every object is shaded. The pre job sets the tree's values, the
// shading job (after the G-buffer pass) swaps each layer's normal and
// colour targets for shaded copies.

#include "core/system/Ref.h"
#include "fwd/meshingbase/MeshingBaseRootNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>
#include <memory>

namespace Tessarine::D3D11 {
class RenderTarget;
class Texture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class MeshingProceduralShadingJob;
class NoiseTextures;
class RenderLayer;
class RenderManager;
struct ObjectIndexMask;

class MeshingProceduralShadingNode
    : public Scenegraph::WithParameters<MeshingProceduralShadingNode, MeshingBaseRootNode> {
public:
    static constexpr uint32_t kPrime = 2357;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(MeshingBaseRootNode::kTypeId, kPrime);
    static constexpr int32_t kPrePriority = 5000000;
    static constexpr int32_t kShadingPriority = 1500;
    static constexpr uint32_t kMaxAffectedObjects = 1000;

    enum JobKind : int32_t { kPreJob = 0, kPostJob = 1, kShadingJob = 2 };

    MeshingProceduralShadingNode();
    ~MeshingProceduralShadingNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    // ---- the jobs' work
    void PrepareShading(RenderContext* context);
    void RenderProceduralShading(RenderContext* context, RenderManager* manager);
    // Noise textures, fade distances and the tree's values on the shader,
    // then the node's world matrix into the context.
    void SetShadingParameters(RenderContext* context, BaseShader* shader);

    // One shading pass over G-buffer textures into the two targets (normal
    // first). Multisampled textures are shaded sample by sample into
    // targets of their sample count. False when there is no compiled
    // shader or technique, or the sample counts differ; the targets are
    // then left as they were.
    struct GBufferTextures {
        D3D11::Texture* colour = nullptr;
        D3D11::Texture* normal = nullptr;
        D3D11::Texture* depth = nullptr;
    };
    bool ShadeGBuffer(RenderContext* context, const GBufferTextures& input, const ObjectIndexMask& mask,
                      D3D11::RenderTarget* normalOut, D3D11::RenderTarget* colourOut);

    // ---- settings (the document's)
    float m_effectColour[4] = {1, 1, 1, 1};
    uint8_t m_applyToColour = 0;
    uint8_t m_applyToNormal = 1;

    Scenegraph::Envelope m_shaderLodDistance;
    Scenegraph::Envelope m_colourAffectAmount;
    Scenegraph::Envelope m_normalAffectAmount;
    Scenegraph::Envelope m_innerFadeDistance;
    Scenegraph::Envelope m_outerFadeDistance;

    Scenegraph::NodeInput m_affectedObjects{"Affected Object Nodes", kMaxAffectedObjects};

    BaseShader* GetGeneratedShader() { return m_generator.GetShader(); }

private:
    // The layer's normal and colour targets replaced by shaded copies.
    void ShadeLayer(RenderContext* context, RenderManager* manager, RenderLayer* layer);

    Core::Ref<MeshingProceduralShadingJob> m_preRender;
    Core::Ref<MeshingProceduralShadingJob> m_postRender;
    Core::Ref<MeshingProceduralShadingJob> m_shadingRender;
    std::unique_ptr<NoiseTextures> m_noiseTextures;
    int32_t m_passObjectIndex = 0;
};

inline constexpr Scenegraph::Parameter<MeshingProceduralShadingNode> kMeshingProceduralShadingNodeParameters[] = {
        {&MeshingProceduralShadingNode::m_colourAffectAmount, "Colour Affect Amount", "1.0"},
        {&MeshingProceduralShadingNode::m_normalAffectAmount, "Normal Affect Amount", "1.0"},
        {&MeshingProceduralShadingNode::m_innerFadeDistance, "Inner Fade Distance", "0.0"},
        {&MeshingProceduralShadingNode::m_outerFadeDistance, "Outer Fade Distance", "1.0"},
        {&MeshingProceduralShadingNode::m_shaderLodDistance, "Shader LOD Distance", "1"},
};
constexpr const auto& ParametersOf(const MeshingProceduralShadingNode*)
{
    return kMeshingProceduralShadingNodeParameters;
}

} // namespace Tessarine::Fwd
