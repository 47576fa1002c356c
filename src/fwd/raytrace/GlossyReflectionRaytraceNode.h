#pragma once
// "Glossy Reflection Raytracer": after the G-buffer pass, adds rough
// specular reflections into the render layer's per-sample lighting. Every
// sample whose material asks for reflections shoots "Num Samples" rays,
// importance-sampled around the mirror direction from the material's
// roughness and anisotropy, through the octree of the linked "Triangle
// Octree" node; the lit colour of the cell a ray hits (from that node's
// light cache) is weighted by a Fresnel term and the sample's specular
// tint. With accelerator boxes on the octree node, rays are first clipped
// to them ("spans").
//
// The job walks the deferred renderer's tile records (their pixels and
// sample slots), so every sample of the layer's lighting buffer is reached.

#include "core/system/Ref.h"
#include "fwd/render/RenderJob.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/Parameter.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class ConstantBuffer;
class Texture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseShader;
class RenderLayer;
class TriangleOctree;

class GlossyReflectionRaytraceNode
    : public Scenegraph::WithParameters<GlossyReflectionRaytraceNode, Scenegraph::BaseNode> {
public:
    static constexpr uint32_t kMaxPasses = 128;
    static constexpr uint32_t kSkyBoxPrime = 631;
    static constexpr const char* kEffectName = "GlossyReflectionRaytraceShader.fx";

    class Job : public RenderJob {
    public:
        explicit Job(GlossyReflectionRaytraceNode* node) : m_node(node) {}
        int32_t GetPriority() override { return 25000; }
        void Execute(RenderContext* context, RenderManager* manager) override;

        GlossyReflectionRaytraceNode* m_node; // the owner; cleared before it goes
    };

    GlossyReflectionRaytraceNode();
    ~GlossyReflectionRaytraceNode() override;
    GlossyReflectionRaytraceNode(const GlossyReflectionRaytraceNode&) = delete;
    GlossyReflectionRaytraceNode& operator=(const GlossyReflectionRaytraceNode&) = delete;

    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    // "Objects", "Triangle Octree", "Skybox", then the base's.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void ExecuteJob(RenderContext* context, RenderManager* manager);
    // The passes over the layer's lighting with an octree, its light cache's
    // lit colours and accelerator boxes (spans first when accelerated).
    void Trace(RenderContext* context, RenderManager* manager, RenderLayer* layer, TriangleOctree& octree,
               D3D11::Texture* litColour, D3D11::ConstantBuffer* accelerators, bool accelerated);

    // The "Shader" property's effect; null returns to the shared one.
    void SetEffect(BaseShader* effect);
    BaseShader* GetEffect() const { return m_effect.Get(); }
    D3D11::Texture* GetSampleDirectionTexture() const { return m_sampleDirections.Get(); }
    // Passes a job dispatches: the sample count, at most 128.
    uint32_t GetPassCount() const { return m_numSamples < kMaxPasses ? m_numSamples : kMaxPasses; }
    // The stratum of pass i of n samples: (((i mod floor(S)) + 0.5) / S,
    // ((i div floor(S)) + 0.5) / S) with S = sqrt(n); and the stratum size
    // (0.5 / S each way).
    static void SampleGridOffset(uint32_t pass, uint32_t samples, float offset[2], float size[2]);
    // Directions around +z from the first 256 Sobol points, (x, y, z, 1).
    static void MakeSampleDirections(float (*directions)[4]);
    int32_t GetDispatchCount() const { return m_dispatches; }
    // All ones without "Objects" links; else bit (index mod 32) of every
    // frame element whose node, or a parent of it, is linked.
    uint32_t AffectingObjectMask(RenderManager* manager);

    Scenegraph::NodeInput m_skybox;
    Scenegraph::NodeInput m_objects;
    Scenegraph::NodeInput m_triangleOctree;
    Scenegraph::Envelope m_envmapBrightness;
    Scenegraph::Envelope m_brightness;
    uint32_t m_numSamples = 8;
    int32_t m_downsample = 0; // kept; rendering is the same either way

private:
    Core::Ref<BaseShader> m_effect;
    Core::Ref<D3D11::Texture> m_sampleDirections;
    Core::Ref<Job> m_job;
    int32_t m_dispatches = 0; // trace dispatches of the last job
};

inline constexpr Scenegraph::Parameter<GlossyReflectionRaytraceNode> kGlossyReflectionRaytraceNodeParameters[] = {
        Scenegraph::Parameter<GlossyReflectionRaytraceNode>{&GlossyReflectionRaytraceNode::m_brightness, "Brightness",
                                                            "1"}
                .Feeds("BRIGHTNESS"),
        {&GlossyReflectionRaytraceNode::m_envmapBrightness, "Envmap Brightness", "1"},
};
constexpr const auto& ParametersOf(const GlossyReflectionRaytraceNode*)
{
    return kGlossyReflectionRaytraceNodeParameters;
}

} // namespace Tessarine::Fwd
