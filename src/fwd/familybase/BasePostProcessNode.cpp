/*
 * Turns a scene-graph node into a screen-space effect that runs on a layer's colour buffer. The
 * scene walk evaluates the node and, unless its parent runs such children itself, registers it
 * with the render manager under a key and a layer. The drawing happens apart from the walk: the
 * post operation makes its layer current and calls ApplyPostProcess, whose base version only binds
 * the input textures. Derived effects can go through ApplyToLayer, which hands the layer's
 * composition buffer to ProcessColourBuffer and stores back whatever buffer that leaves. The quad
 * and the full-screen triangle are shared between nodes.
 */
#include "fwd/familybase/BasePostProcessNode.h"

#include "core/system/LogMessage.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/familybase/DeferredSurfacePass.h"
#include "fwd/render/BaseShader.h"
#include "fwd/familybase/PostProcessHost.h"
#include "fwd/familybase/PrimitiveGeometry.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "scenegraph/cameras/BaseCameraNode.h"

namespace Tessarine::Fwd {

namespace {

constexpr const char* kSource = "BasePostProcessNode";

// Null until a node first needs them. The constructor takes both through TakeShared and the
// destructor gives them back through ReleaseShared, so neither may be deleted directly.
BaseGeometry* g_quadGeometry = nullptr;
BaseGeometry* g_fullScreenTriangle = nullptr;

} // namespace

void PostProcessPostOperation::Execute(RenderContext* context, RenderManager* manager)
{
    if (!context) return;
    // Saved before anything is changed, so the guard below can leave without restoring. The
    // effect's layer is current only during ApplyPostProcess, and operations that run later find
    // the previous one again.
    RenderLayer* const saved = context->m_currentRenderLayer;
    TESS_GUARD_VOID(m_postProcess, Error, kSource, "m_postProcess", "Post operation without its post-process node");
    if (m_renderLayer) context->m_currentRenderLayer = m_renderLayer;
    m_postProcess->ApplyPostProcess(context, manager);
    context->m_currentRenderLayer = saved;
}

BasePostProcessNode::BasePostProcessNode()
{
    Scenegraph::DeclareParameters(*this, kBasePostProcessParameters);
    m_postOperation = new PostProcessPostOperation(this);
    m_quadGeometry = TakeShared(g_quadGeometry, [] { return CreateQuadGeometry(false, false, false); });
    m_fullScreenTriangle = TakeShared(g_fullScreenTriangle, [] { return CreateFullScreenTriangleGeometry(); });
}

BasePostProcessNode::~BasePostProcessNode()
{
    ReleaseShared(m_quadGeometry, g_quadGeometry);
    ReleaseShared(m_fullScreenTriangle, g_fullScreenTriangle);
    if (m_postOperation) {
        // The operation is reference counted and may outlive the node. Clearing its back pointer
        // first makes a late Execute stop at its guard instead of calling into a destroyed node.
        m_postOperation->m_postProcess = nullptr;
        m_postOperation->Release();
    }
}

void BasePostProcessNode::Initialise(Scenegraph::BaseNode* parent)
{
    m_changed = true;
    BaseNode::Initialise(parent);
}

bool BasePostProcessNode::AppliesPostProcessChildren(const Scenegraph::BaseNode* parent)
{
    if (!parent) return false;
    // A video-processing node, a generator or a field works on its own
    // image; a render-to-surfaces node on its rendered one unless it passes
    // its children through.
    const auto* host = dynamic_cast<const PostProcessHost*>(parent);
    return host && host->RunsPostProcessChildren();
}

bool BasePostProcessNode::IsEffectActive() const
{
    // The threshold itself counts as active. Register asks this, so an effect below it gets no
    // registration and costs no pass.
    return m_enabled && m_active.GetValue() >= kActiveThreshold;
}

void BasePostProcessNode::RenderNode(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                                     Scenegraph::BaseRenderManager* manager)
{
    if (!context || !m_enabled) return;
    // Stored even when the node is then skipped, so the member reflects the latest walk that found
    // the node enabled. A manager with m_renderOutOfRange set still has the node evaluated and
    // rendered.
    m_outOfRange = !IsActiveAt(context);
    if (m_outOfRange && !(manager && manager->m_renderOutOfRange)) return;
    Evaluate(parent, context);
    if (context->m_time < 0.0f) context->m_time = 0.0f;
    UpdateExposedResources(context);
    PrepareRender(context);
    context->m_currentNode = this;
    // Leaves only after evaluation and preparation, so the parent that runs this effect on its own
    // image finds current values. Registering it as well would apply it a second time, to the
    // layer.
    if (AppliesPostProcessChildren(parent)) return;
    Render(context, manager);
}

void BasePostProcessNode::Render(Scenegraph::RenderContext* sceneContext, Scenegraph::BaseRenderManager* baseManager)
{
    auto* context = static_cast<RenderContext*>(sceneContext);
    auto* manager = static_cast<RenderManager*>(baseManager);
    // The solid-geometry key needs both the node's setting and a deferred pass in the manager.
    // With the setting on but no such pass, the effect falls back to the resolved key.
    const bool solid = manager && m_solidGeometryOnly && manager->GetRenderPass(kDeferredPassType);
    Register(context, manager, solid ? kKeySolidGeometry : kKeyResolved, context ? context->m_currentRenderLayer : nullptr);
}

void BasePostProcessNode::RequestVelocityTarget(Scenegraph::BaseRenderManager* manager) const
{
    // Only raises the flag and never clears it, so one enabled node asking is enough whatever the
    // others do.
    if (m_enabled && manager) static_cast<RenderManager*>(manager)->m_secondColourTarget = true;
}

// Returns null when nothing was registered: a missing context or manager, an inactive effect or
// another camera's view. Callers that go on to fill in the registration must check for that.
PostProcessRegistration* BasePostProcessNode::Register(RenderContext* context, RenderManager* manager, int32_t key,
                                                       RenderLayer* layer)
{
    if (!context || !manager || !IsEffectActive()) return nullptr;
    // An effect below a camera applies to that camera's views only.
    Scenegraph::BaseNode* camera = nullptr;
    // The loop runs to the end of the path, so with nested cameras the last one decides. Without a
    // camera in the path the effect applies to every view.
    for (Scenegraph::BaseNode* node : context->m_nodePath)
        if (node && node->IsKindOf(Scenegraph::BaseCameraNode::kTypeId)) camera = node;
    if (camera && camera != context->m_camera) return nullptr;
    PostProcessRegistration* registration = manager->AddPostProcess(this);
    registration->m_layer = layer;
    registration->m_key = key;
    return registration;
}

void BasePostProcessNode::ApplyPostProcess(RenderContext* context, RenderManager*)
{
    if (!m_shader || !context) return;
    // A missing target binds a null texture rather than skipping the call, so the shader does not
    // keep the texture of an earlier use. Shaders that lack the semantic are left alone.
    if (D3D11::ShaderParam* p = m_shader->GetVariableBySemantic("BACKBUFFER"))
        p->SetTexture(context->m_postProcessRenderTarget ? context->m_postProcessRenderTarget->GetTexture() : nullptr);
    if (D3D11::ShaderParam* p = m_shader->GetVariableBySemantic("DEPTHBUFFER"))
        p->SetTexture(context->m_postProcessDepthTarget ? context->m_postProcessDepthTarget->GetTexture() : nullptr);
}

// The buffer pointer comes by reference so that an override can replace it with another target.
// The base leaves it as it is, which makes ApplyToLayer a pass-through.
void BasePostProcessNode::ProcessColourBuffer(D3D11::RenderTarget*&, RenderContext*) {}

void BasePostProcessNode::ApplyToLayer(RenderContext* context, RenderManager* manager)
{
    if (!context || !manager || manager->GetRenderLayerCount() == 0) return;
    // The current layer is the one Execute set, if the operation had one; otherwise the manager's
    // first layer is used, which is why an empty layer list is refused above.
    RenderLayer* layer = context->m_currentRenderLayer ? context->m_currentRenderLayer : manager->GetRenderLayer(0);
    if (!layer || !layer->m_compositionBuffer) return;
    D3D11::RenderTarget* buffer = layer->m_compositionBuffer;
    ProcessColourBuffer(buffer, context);
    layer->m_compositionBuffer = buffer;
}

void BasePostProcessNode::GetBlendAmounts(float out[4]) const
{
    const float amount = m_blendAmount.GetValue();
    // Bit c of the mask enables channel c, and a disabled channel gets 0. With a mask of 5 (binary
    // 0101) and an amount of 0.5 the result is 0.5, 0, 0.5, 0.
    for (int32_t c = 0; c < 4; ++c) out[c] = (m_blendChannels >> c) & 1 ? amount : 0.0f;
}

void BasePostProcessNode::BindBlendParameters(BaseShader* effect) const
{
    if (!effect) return;
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("BLENDAMOUNT")) {
        float amounts[4];
        GetBlendAmounts(amounts);
        p->SetFloat4(amounts);
    }
    effect->SetInt("BLENDMODECOLOUR", m_blendModeColour);
    effect->SetInt("BLENDMODEALPHA", m_blendModeAlpha);
}

bool BasePostProcessNode::DrawIntoNewTarget(BaseShader* effect, const char* technique,
                                            D3D11::RenderTarget*& colourBuffer, RenderContext* context,
                                            BaseGeometry* geometry, int32_t sampleCount)
{
    // A null effect yields a null technique here, and both are passed on for the drawing helper to
    // deal with.
    return DrawIntoNewTarget(effect, effect ? effect->GetTechnique(technique) : nullptr, colourBuffer, context,
                             geometry, sampleCount);
}

bool BasePostProcessNode::DrawIntoNewTarget(BaseShader* effect, D3D11::ShaderTechnique* selected,
                                            D3D11::RenderTarget*& colourBuffer, RenderContext* context,
                                            BaseGeometry* geometry, int32_t sampleCount)
{
    // Without a geometry the shared full-screen triangle is drawn. colourBuffer is passed by
    // reference, so callers should go on with the pointer it holds afterwards, not with an earlier
    // copy.
    return DrawIntoBufferTwin(effect, selected, geometry ? geometry : m_fullScreenTriangle, context, colourBuffer,
                              sampleCount);
}

} // namespace Tessarine::Fwd
