#pragma once
// Renders the node's children, through a camera among them, into a texture
// of the node's own size instead of into the frame. The children draw into
// an embedded render layer that takes part in the frame's passes but is
// never composited (its alpha is 0); after the layer's transparent pass a
// job copies or resolves the layer's image into the node's output target
// (converting its colours in a linear-colour frame), and a second job can
// show the texture over the frame. Image inputs of other nodes read the
// texture through GetOutputTexture. The document node that embeds it writes
// its settings every frame.

#include "core/math/Matrix44.h"
#include "core/system/Ref.h"
#include "fwd/familybase/ImageSource.h"
#include "fwd/familybase/NodeTypeIds.h"
#include "fwd/render/RenderJob.h"
#include "fwd/render/RenderLayer.h"
#include "scenegraph/BaseNode.h"
#include "scenegraph/Envelope.h"
#include "scenegraph/NodeInput.h"
#include "scenegraph/Parameter.h"

#include <cstdint>

namespace Tessarine::D3D11 {
class RenderTarget;
class Texture;
} // namespace Tessarine::D3D11

namespace Tessarine::Fwd {

class BaseShader;
class RenderToTextureNode;

// The layer the children are drawn into; a render layer with nothing added.
class RenderToTextureRenderLayer : public RenderLayer {};

// Copies or resolves the layer's image into the output (after pass 1).
class RenderToTextureJob : public RenderJob {
public:
    explicit RenderToTextureJob(RenderToTextureNode* node) : m_node(node) {}
    int32_t GetPriority() override { return 6001; }
    void Execute(RenderContext* context, RenderManager* manager) override;
    RenderToTextureNode* m_node;
};

// Shows the texture over the frame (a post-render operation).
class RenderToTexturePreviewJob : public RenderJob {
public:
    explicit RenderToTexturePreviewJob(RenderToTextureNode* node) : m_node(node) {}
    int32_t GetPriority() override { return 5000; }
    void Execute(RenderContext* context, RenderManager* manager) override;
    RenderToTextureNode* m_node;
};

class RenderToTextureNode : public Scenegraph::WithParameters<RenderToTextureNode, Scenegraph::BaseNode>,
                            public ImageSource {
public:
    static constexpr uint32_t kPrime = kRenderToTexturePrime;
    static constexpr uint32_t kTypeId = Core::DerivedTypeId(Scenegraph::BaseNode::kTypeId, kPrime);
    static constexpr uint32_t kMinSize = 4;
    static constexpr uint32_t kMaxSize = 8192;

    RenderToTextureNode();
    ~RenderToTextureNode() override;

    uint32_t GetTypeId() const override { return kTypeId; }
    void RenderChildren(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                        Scenegraph::BaseRenderManager* manager) override;
    // Cameras inside the node become the frame's camera only when it passes
    // through.
    void CollectActiveCamera(float time, Scenegraph::BaseCameraNode*& best, int32_t key) override;
    void ReleaseFrameResources() override;
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    // The rendered texture, else a shared transparent 1 x 1 texture (null
    // only when no device could make it).
    D3D11::Texture* GetOutputTexture() const;
    D3D11::RenderTarget* GetOutputTarget() const { return m_outputTarget; }

    // As an image source: a texture slot gets the output texture (nothing
    // while the node passes through), an image input the output texture or
    // the fallback, with the node's world matrix; and the motion target.
    D3D11::Texture* SlotImage() override;
    D3D11::Texture* InputImage(const RenderContext* context, Core::Matrix44* transform) override;
    const D3D11::RenderTarget* ImageMotionTarget() const override { return m_layer.m_motionTarget; }

    // The job bodies.
    void ResolveOutput(RenderContext* context, RenderManager* manager);
    void DrawPreview(RenderContext* context);
    // The preview's scale on the frame: the texture fills the frame as far
    // as its aspect ratio allows.
    static void PreviewScale(float frameWidth, float frameHeight, float textureWidth, float textureHeight,
                             float out[2]);

    Scenegraph::NodeInput m_affectingLights;
    Scenegraph::NodeInput m_excludedLights;
    RenderToTextureRenderLayer m_layer;
    Scenegraph::Envelope m_renderingEnabled;
    uint32_t m_textureWidth = 1024;
    uint32_t m_textureHeight = 1024;
    int32_t m_passThrough = 0;
    int32_t m_showTexture = 0;
    int32_t m_showTextureAlpha = 0;
    int32_t m_useMainAspect = 0;
    int32_t m_deferredLighting = 0;
    int32_t m_useMainEyePosition = 0;
    float m_backgroundColour[4] = {0, 0, 0, 0};
    Core::Matrix44 m_viewProjection;
    Core::Matrix44 m_outputViewProjection;

private:
    void RenderIntoLayer(RenderContext* context, RenderManager* manager);
    // Post-processes among the children already ran on the layer; the
    // others' effects on the output (generators' patterns, video chains)
    // are applied here, depth first.
    void ApplyChildEffects(Scenegraph::BaseNode* node, RenderContext* context);
    void ReturnOutputTarget();
    // The shared effect and fallback texture, once a device exists.
    void TakeSharedResources() const;

    D3D11::RenderTarget* m_outputTarget = nullptr;
    Core::Ref<RenderToTextureJob> m_job;
    Core::Ref<RenderToTexturePreviewJob> m_previewJob;
    mutable BaseShader* m_shader = nullptr;
    mutable D3D11::Texture* m_fallbackTexture = nullptr;
};

// The node's only envelope (its base lists none).
using RenderToTextureNodeParameter = Scenegraph::Parameter<RenderToTextureNode>;
inline constexpr RenderToTextureNodeParameter kRenderToTextureNodeParameters[] = {
        {&RenderToTextureNode::m_renderingEnabled, "Rendering Enabled", "1"},
};
constexpr const auto& ParametersOf(const RenderToTextureNode*) { return kRenderToTextureNodeParameters; }

} // namespace Tessarine::Fwd
