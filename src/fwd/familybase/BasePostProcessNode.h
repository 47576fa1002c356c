#pragma once
// The run-time base of every image post effect. During the render traversal
// a post-process node registers itself with the render manager for the
// current render layer (key 0, or key 1 for effects limited to the solid
// geometry of deferred frames); later in the frame the manager's
// post-processing (pass 1 for key 1, the deferred renderer's post-effect
// jobs for keys 0 and 2) calls ApplyPostProcess, which hands the layer's
// colour buffer to ProcessColourBuffer and leaves the effect's result in
// the layer for the next effect. Effects that must run at a fixed point
// inside a pass queue the node's own render job (m_postOperation) instead.
//
// Parents that process images themselves (video-processing, field and
// generator nodes) call ProcessColourBuffer of their post-process children
// directly: below them the node does not register.
//
// The base owns the two envelopes every effect has ("Active" below 0.1
// skips the effect, "Blend Amount" weighs its result), the blend settings
// handed to the effect (BLENDAMOUNT, BLENDMODECOLOUR, BLENDMODEALPHA; the
// blend itself ends every effect's pixel shader, PostProcessBlend.h) and
// one quad and one full-screen triangle shared by all post-process nodes.
//
// Every image an effect draws into is borrowed from the render-target
// cache: ProcessColourBuffer receives a borrowed buffer, returns the input
// to the cache when it replaces it and hands back the new one. Main thread
// only.

#include "fwd/render/RenderJob.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/Parameter.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class RenderTarget;
class ShaderTechnique;
class VolumeTexture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseGeometry;
class BasePostProcessNode;
class BaseShader;
class RenderContext;
struct PostProcessRegistration;
class RenderLayer;
class RenderManager;

// The node's own render job: applies the node to a layer from inside a pass.
class PostProcessPostOperation : public RenderJob {
public:
    static constexpr int32_t kDefaultPriority = 90000;

    explicit PostProcessPostOperation(BasePostProcessNode* node) : m_postProcess(node) {}
    int32_t GetPriority() override { return m_priority; }
    // Applies the node with the job's layer (when set) as the current one;
    // the context's layer is put back afterwards.
    void Execute(RenderContext* context, RenderManager* manager) override;

    RenderLayer* m_renderLayer = nullptr;
    BasePostProcessNode* m_postProcess; // the owner, cleared when it goes
    int32_t m_priority = kDefaultPriority;
};

class BasePostProcessNode : public Scenegraph::WithParameters<BasePostProcessNode, Scenegraph::BaseNode> {
public:
    static constexpr uint32_t kPrime = 431;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::BaseNode::kTypeId, kPrime);
    // "Active" values below this skip the effect.
    static constexpr float kActiveThreshold = 0.1f;
    // Registration keys: after the resolve, with the solid geometry of
    // deferred frames (pass 1), before the resolve.
    static constexpr int32_t kKeyResolved = 0;
    static constexpr int32_t kKeySolidGeometry = 1;
    static constexpr int32_t kKeyBeforeResolve = 2;
    // The pass type of the deferred G-buffer pass.
    static constexpr int32_t kDeferredPassType = -5;

    BasePostProcessNode();
    ~BasePostProcessNode() override;
    BasePostProcessNode(const BasePostProcessNode&) = delete;
    BasePostProcessNode& operator=(const BasePostProcessNode&) = delete;

    uint32_t GetTypeId() const override { return kTypeId; }
    // Marks the node changed, then the scene graph's initialisation.
    void Initialise(Scenegraph::BaseNode* parent) override;
    // Evaluates the node and registers it (Render) unless the parent is a
    // node that applies its post-process children itself.
    void RenderNode(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                    Scenegraph::BaseRenderManager* manager) override;
    // The registration with the render manager for the current layer.
    void Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager* manager) override;

    // Applies the effect to the context's current layer. The base binds the
    // context's post-process targets to BACKBUFFER and DEPTHBUFFER of the
    // node's effect; effects override it, most with ApplyToLayer.
    virtual void ApplyPostProcess(RenderContext* context, RenderManager* manager);
    // The effect's work on a borrowed colour buffer: on return the pointer
    // holds the output (the input, unchanged, when the effect skips).
    virtual void ProcessColourBuffer(D3D11::RenderTarget*& colourBuffer, RenderContext* context);
    // The effect's work on a 3D field's output volume (and its velocity);
    // the slots let it replace either. Effects have no volume form: nothing.
    virtual void ApplyToVolume(RenderContext*, D3D11::VolumeTexture**, D3D11::VolumeTexture**) {}

    // BLENDAMOUNT (the blend amount in each channel of the mask, else 0),
    // BLENDMODECOLOUR and BLENDMODEALPHA on the effect; variables it lacks
    // are skipped, a null effect is ignored.
    void BindBlendParameters(BaseShader* effect) const;
    // The value BLENDAMOUNT receives.
    void GetBlendAmounts(float out[4]) const;
    // Enabled and "Active" at least kActiveThreshold.
    bool IsEffectActive() const;
    // Whether the last render found the node outside its time range (the
    // scene then renders it only to prepare its resources). Effects that
    // act beyond the image (files, exports) do nothing then.
    bool IsOutOfRange() const { return m_outOfRange; }
    // Whether the parent applies its post-process children itself (a
    // PostProcessHost: video-processing, field and generator nodes, and a
    // render-to-surfaces node that does not pass them through).
    static bool AppliesPostProcessChildren(const Scenegraph::BaseNode* parent);

    BaseShader* GetShader() const { return m_shader; }
    // The effect the node draws with (a document's custom effect, not
    // owned); null falls back to the class's own effect at the next use.
    void SetShader(BaseShader* shader) { m_shader = shader; }
    PostProcessPostOperation* GetPostOperation() const { return m_postOperation; }
    BaseGeometry* GetQuadGeometry() const { return m_quadGeometry; }
    BaseGeometry* GetFullScreenTriangle() const { return m_fullScreenTriangle; }

    Scenegraph::Envelope m_active, m_blendAmount;
    // Run with the solid geometry (key 1) in frames with a deferred pass.
    bool m_solidGeometryOnly = false;
    // Set whenever the settings may have changed; parents that keep their
    // processed image read and clear it. The node itself never reads it.
    bool m_changed = false;
    int32_t m_blendModeColour = 1;
    int32_t m_blendModeAlpha = 0;
    // Channels that receive the blend amount: 1 red, 2 green, 4 blue, 8 alpha.
    int32_t m_blendChannels = 15;

protected:
    bool m_outOfRange = false;

    // While the node is enabled, asks for the layers' motion targets this
    // frame: geometry then writes its screen velocities into them.
    void RequestVelocityTarget(Scenegraph::BaseRenderManager* manager) const;

    // The registration of an enabled, active node for the layer and key,
    // unless the node lies below a camera other than the context's; null
    // when it does not register.
    PostProcessRegistration* Register(RenderContext* context, RenderManager* manager, int32_t key, RenderLayer* layer);
    // The common ApplyPostProcess: the current layer (else the manager's
    // first one) gets its colour buffer run through ProcessColourBuffer.
    void ApplyToLayer(RenderContext* context, RenderManager* manager);
    // The single-pass draw of most effects: a target of the input's size,
    // format and sample count borrowed from the cache, the technique drawn
    // into it with the full-screen triangle; the input goes back to the
    // cache and the target takes its place. The effect's parameters are
    // bound by the caller. False (buffer unchanged) without the technique
    // or a target. Effects that draw a mesh of their own pass it as
    // geometry (null: the full-screen triangle); a sample count above 0
    // replaces the input's.
    bool DrawIntoNewTarget(BaseShader* effect, const char* technique, D3D11::RenderTarget*& colourBuffer,
                           RenderContext* context, BaseGeometry* geometry = nullptr, int32_t sampleCount = 0);
    // The same with a technique already looked up (null: false).
    bool DrawIntoNewTarget(BaseShader* effect, D3D11::ShaderTechnique* technique, D3D11::RenderTarget*& colourBuffer,
                           RenderContext* context, BaseGeometry* geometry = nullptr, int32_t sampleCount = 0);

    BaseShader* m_shader = nullptr; // not owned

private:
    PostProcessPostOperation* m_postOperation = nullptr; // one reference
    BaseGeometry* m_quadGeometry = nullptr;              // one reference on the shared quad
    BaseGeometry* m_fullScreenTriangle = nullptr;        // one reference on the shared triangle
};

// Every post effect's envelopes; the blend amount reaches the effect
// through BindBlendParameters (per channel), not as a table row.
inline constexpr Scenegraph::Parameter<BasePostProcessNode> kBasePostProcessParameters[] = {
        {&BasePostProcessNode::m_active, "Active", "1"},
        {&BasePostProcessNode::m_blendAmount, "Blend Amount", "1"},
};
constexpr const auto& ParametersOf(const BasePostProcessNode*) { return kBasePostProcessParameters; }

} // namespace Tessarine::Fwd
