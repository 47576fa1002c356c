#pragma once
// "Deferred Decal" (a test node): marks the surfaces of every deferred
// layer with a pattern fixed in the space of the node linked to "Decal
// Controller" (else the node's own): the lighting of each sample on a
// lattice around spheres of diameter 1/8, spaced 1/8 apart, turns red.
// Its job runs among the post jobs of the G-buffer pass (type -5) at
// priority 25000, after the lights and the early composition and before
// the composition, and writes into the deferred renderer's per-sample
// lighting. The image, the four envelopes and the object mask are kept
// (the image and mask bound on the effect) but do not shape the pattern;
// the image mapping and apply mode are held for the document only. Every
// instance shares the effect "DeferredDecalShader".

#include "core/math/Matrix44.h"
#include "core/system/Ref.h"
#include "fwd/familybase/ImageNodeInput.h"
#include "fwd/objectbase/ObjectNodeInput.h"
#include "fwd/postfxbase/ClassEffectHolder.h"
#include "fwd/render/RenderJob.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Node.h"
#include "scenegraph/Parameter.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class DrawIndirectArgumentBuffer;
class Texture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseShader;
class DeferredDecalNode;
class RenderContext;
class RenderLayer;
class RenderManager;

class DeferredDecalRenderJob : public RenderJob {
public:
    static constexpr int32_t kPriority = 25000;

    explicit DeferredDecalRenderJob(DeferredDecalNode* node) : m_node(node) {}
    int32_t GetPriority() override { return kPriority; }
    void Execute(RenderContext* context, RenderManager* manager) override;

    DeferredDecalNode* m_node; // the owner, cleared when it goes
};

class DeferredDecalNode : public Scenegraph::WithParameters<DeferredDecalNode, Scenegraph::Node> {
public:
    static constexpr const char* kEffectName = "DeferredDecalShader.fx";

    DeferredDecalNode();
    ~DeferredDecalNode() override;
    DeferredDecalNode(const DeferredDecalNode&) = delete;
    DeferredDecalNode& operator=(const DeferredDecalNode&) = delete;

    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    // The job's work: the pattern over every deferred layer's lighting.
    void ApplyDecal(RenderContext* context, RenderManager* manager);
    // Where the decal sits: the first "Decal Controller" link's world
    // matrix, else the node's own.
    Core::Matrix44 GetDecalTransform() const;

    // The per-node effect (a document's shader, not owned); null uses the
    // class's own.
    void SetShader(BaseShader* shader) { m_shader = shader; }
    BaseShader* GetShader() const { return m_shader; }
    BaseShader* GetOwnEffect() const { return m_ownEffect.Get(); }
    DeferredDecalRenderJob& GetJob() { return *m_job; }
    // The document's image (not owned); null clears.
    void SetDecalTexture(D3D11::Texture* texture) { m_decalTexture = texture; }
    D3D11::Texture* GetDecalTexture() const { return m_decalTexture; }

    ObjectNodeInput m_objects{"Objects", 1000};
    Scenegraph::NodeInput m_decalController{"Decal Controller", 1000};
    ImageNodeInput m_decalImage{"Decal Image", 1000};
    Scenegraph::Envelope m_brightness, m_specularAmount, m_diffuseAmount, m_sampleQuality;
    int32_t m_imageMapping = 0;
    int32_t m_applyMode = 0;

private:
    BaseShader* CurrentShader();
    // The pattern over one layer's tiles; false when the layer has no tiles.
    bool ApplyToLayer(RenderContext* context, RenderManager* manager, RenderLayer* layer, BaseShader* effect);

    BaseShader* m_shader = nullptr; // not owned
    ClassEffectHolder m_ownEffect;
    D3D11::Texture* m_decalTexture = nullptr;                            // not owned
    Core::Ref<D3D11::DrawIndirectArgumentBuffer> m_dispatchArguments; // made on first use
    // On the heap: a queued job outlives the node until the frame resets.
    Core::Ref<DeferredDecalRenderJob> m_job{new DeferredDecalRenderJob(this)};
};

using DeferredDecalNodeParameter = Scenegraph::Parameter<DeferredDecalNode>;
inline constexpr DeferredDecalNodeParameter kDeferredDecalNodeParameters[] = {
        {&DeferredDecalNode::m_brightness, "Brightness", "1.0"},
        {&DeferredDecalNode::m_specularAmount, "Specular Amount", "1.0"},
        {&DeferredDecalNode::m_diffuseAmount, "Diffuse Amount", "1"},
        {&DeferredDecalNode::m_sampleQuality, "Sample Quality", "1.0"},
};
constexpr const auto& ParametersOf(const DeferredDecalNode*) { return kDeferredDecalNodeParameters; }

} // namespace Tessarine::Fwd
