#pragma once
// Ray-traced glass and mirrors over a deferred layer. The linked objects
// are captured in a triangle octree inside the box of the "Bounding Box"
// link; after the layer is lit and composited (pass -5, priority 45000) one
// compute pass sorts the screen's pixels into a refraction list and a
// reflection list by their material flags, two indirect passes trace the
// listed pixels through the octree (refraction with three indices of
// refraction, one per colour channel; reflection with a few bounces; the
// scene's omni lights and the linked sky box), and two full-screen passes
// put the traced colours over the layer's composition buffer.
//
// The octree is built on the first frame and kept while the scene is
// static; with "Dynamic Scene" on it is released after each frame and built
// again. Lists and outputs are borrowed per frame; the composite target is
// kept from one frame to the next. Main thread only.

#include "core/system/Ref.h"
#include "fwd/familybase/BasePostProcessNode.h"
#include "fwd/postfxbase/ClassEffectHolder.h"
#include "scenegraph/NodeInput.h"

#include <cstdint>
#include <memory>

namespace Tessarine::D3D11 {
class ConstantBuffer;
class DrawIndirectArgumentBuffer;
class RawBuffer;
class RenderTarget;
class StructuredBuffer;
class Texture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class TriangleOctree;

class GlassShadingNode : public Scenegraph::WithParameters<GlassShadingNode, BasePostProcessNode> {
public:
    static constexpr int32_t kPriority = 45000;
    static constexpr uint32_t kTileSize = 8;
    static constexpr uint32_t kGroupSize = 64;
    // Bytes of a list entry (pixel x, y) and of an output colour.
    static constexpr uint32_t kListStride = 8;
    static constexpr uint32_t kOutputStride = 16;
    // Kinds the inputs accept.
    static constexpr uint32_t kObjectPrime = 211;
    static constexpr uint32_t kSceneNodePrime = 3;
    static constexpr uint32_t kSkyBoxPrime = 631;
    // Motion-blur sub-frames jitter the primary rays by this many pixels.
    static constexpr float kSubFrameJitter = 1.5f;
    // Before this time (seconds) a static scene's octree is built every frame.
    static constexpr float kSettleTime = 0.1f;

    GlassShadingNode();
    ~GlassShadingNode() override;

    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    void ApplyPostProcess(RenderContext* context, RenderManager* manager) override;
    void ReleaseFrameResources() override;

    // The triangle octree's effect (null: its shared one).
    void SetOctreeEffect(BaseShader* effect);
    // The effect the node traces with: the document's, else the class's.
    BaseShader* CurrentEffect();
    // The next frame's seed (the seed's hash) and BASERANDOMSEED of a seed.
    static uint32_t AdvanceSeed(uint32_t seed);
    static uint32_t BaseRandomSeed(uint32_t seed) { return seed % 151051u; }

    Scenegraph::NodeInput m_boundingBox{"Bounding Box", 1};
    Scenegraph::NodeInput m_skybox{"Skybox", 1};
    Scenegraph::NodeInput m_objects{"Objects", 1000};
    Scenegraph::Envelope m_envmapBrightness, m_refractionIndex, m_chromaticAberation;

    D3D11::Texture* m_environmentTexture = nullptr; // not owned
    int32_t m_dynamicScene = 1;
    uint32_t m_seed = 1;

    TriangleOctree& GetOctree() { return *m_octree; }
    bool IsOctreeBuilt() const { return m_octreeBuilt; }
    D3D11::RenderTarget* GetCompositeTarget() const { return m_compositeTarget; }

private:
    // Whether the context renders motion-blur sub-frames.
    static bool RendersSubFrames(const RenderContext* context);
    void BuildOctree(RenderContext* context, RenderManager* manager);
    void BindFrame(RenderContext* context, RenderManager* manager, RenderLayer* layer);
    // Sorts the layer's pixels into the two lists; false when a list can
    // not be borrowed.
    bool AnalyseScreen(RenderContext* context, uint32_t width, uint32_t height, D3D11::StructuredBuffer* lists[2]);
    // Traces one list into a new output (null when it can not be borrowed).
    D3D11::StructuredBuffer* Trace(RenderContext* context, const char* section, const char* technique,
                                   const char* listSemantic, D3D11::StructuredBuffer* list,
                                   D3D11::RawBuffer* count, uint32_t pixels);
    void Composite(RenderContext* context, RenderLayer* layer, uint32_t width, uint32_t height);

    ClassEffectHolder m_classEffect;
    std::unique_ptr<TriangleOctree> m_octree;
    bool m_octreeBuilt = false;
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_dispatchArgs;
    Core::Ref<D3D11::RawBuffer> m_refractionCount;
    Core::Ref<D3D11::RawBuffer> m_reflectionCount;
    Core::Ref<D3D11::ConstantBuffer> m_lightBuffer;
    D3D11::RenderTarget* m_compositeTarget = nullptr; // borrowed, kept between frames
};

using GlassShadingNodeParameter = Scenegraph::Parameter<GlassShadingNode>;
inline constexpr GlassShadingNodeParameter kGlassShadingNodeParameters[] = {
        {&GlassShadingNode::m_envmapBrightness, "Envmap Brightness", "1.0"},
        {&GlassShadingNode::m_refractionIndex, "Refraction Index", "1.1"},
        {&GlassShadingNode::m_chromaticAberation, "Chromatic Aberation", "0.01"},
};
constexpr const auto& ParametersOf(const GlassShadingNode*) { return kGlassShadingNodeParameters; }

} // namespace Tessarine::Fwd
