#pragma once
// "Volumetric Lighting": lights the smoke in front of the surfaces of the
// render layer the node is rendered into. Each frame it hands its renderer
// to that layer (the deferred renderer then gathers every light of the
// layer that the node lets through into it) and queues an element that adds
// the gathered light over the layer's composite target in the main colour
// pass. Lights linked to "Excluded Lights" are left out; when "Affecting
// Lights" has links, only those lights count.

#include "fwd/render/RenderJob.h"
#include "fwd/deferred/TiledVolumetricLightingRenderer.h"
#include "fwd/familybase/VolumetricLightFilter.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/Parameter.h"

#include <cstdint>

namespace Tessarine::Fwd {

class TiledVolumetricLightingNode
    : public Scenegraph::WithParameters<TiledVolumetricLightingNode, Scenegraph::BaseNode>, public VolumetricLightFilter {
public:
    static constexpr uint32_t kMinDepthSlices = 1;
    static constexpr uint32_t kMaxDepthSlices = 512;

    // Queued before the main colour pass; it has nothing of its own to do.
    class Job : public RenderJob {
    public:
        int32_t GetPriority() override { return 20000; }
        void Execute(RenderContext*, RenderManager*) override {}
    };

    TiledVolumetricLightingNode();
    ~TiledVolumetricLightingNode() override;

    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    // Whether the node gathers a light of this node (a light without a node
    // only when nothing is linked to "Affecting Lights").
    bool AffectsLight(const Scenegraph::BaseNode* lightNode) override;

    TiledVolumetricLightingRenderer& GetRenderer() { return m_renderer; }

    Scenegraph::NodeInput m_affectingLights;
    Scenegraph::NodeInput m_excludedLights;
    Scenegraph::Envelope m_sampleDensity;
    Scenegraph::Envelope m_uniformScattering;
    Scenegraph::Envelope m_maxDepthRange;
    Scenegraph::Envelope m_shadowNoise;
    Scenegraph::Envelope m_smokiness;
    Scenegraph::Envelope m_smokeScale;
    uint32_t m_numDepthSlices = 64;

private:
    Core::Ref<Job> m_job;
    TiledVolumetricLightingRenderer m_renderer;
};

inline constexpr Scenegraph::Parameter<TiledVolumetricLightingNode> kTiledVolumetricLightingNodeParameters[] = {
        {&TiledVolumetricLightingNode::m_sampleDensity, "Sample Density", "0.5"},
        {&TiledVolumetricLightingNode::m_uniformScattering, "Uniform Scattering", "1.0"},
        {&TiledVolumetricLightingNode::m_maxDepthRange, "Max Depth Range", "100.0"},
        {&TiledVolumetricLightingNode::m_shadowNoise, "Shadow Noise", "0.2"},
        {&TiledVolumetricLightingNode::m_smokiness, "Smokiness", "0.5"},
        {&TiledVolumetricLightingNode::m_smokeScale, "Smoke Scale", "1"},
};
constexpr const auto& ParametersOf(const TiledVolumetricLightingNode*)
{
    return kTiledVolumetricLightingNodeParameters;
}

} // namespace Tessarine::Fwd
