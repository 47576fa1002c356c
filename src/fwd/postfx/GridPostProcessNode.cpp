/*
 * Draws a darkening grid into the colour target of a deferred surface layer. Render does no
 * drawing: it stamps the node's post operation with a priority and the current render layer and
 * queues it on the deferred pass. ApplyPostProcess does the work later, binding the surface
 * inputs, feeding the object mask, the parameters and the grid matrix, and then drawing one
 * full-screen triangle. The effect is reached through a holder built on one file-wide pointer, so
 * instances share it.
 */
#include "fwd/postfx/GridPostProcessNode.h"

#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "fwd/postfxbase/AffectingObjectMask.h"
#include "fwd/familybase/DeferredSurfacePass.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/RenderPass.h"
#include "scenegraph/Node.h"

namespace Tessarine::Fwd {

namespace {

[[maybe_unused]] const bool g_gridPostProcessNodeParametersListed =
        Scenegraph::ListParameterTable("GridPostProcessNode", kGridPostProcessNodeParameters);

BaseShader* g_gridEffect = nullptr;

} // namespace

GridPostProcessNode::GridPostProcessNode() : m_ownEffect(g_gridEffect, kEffectName)
{
    m_gridTransform.AddAcceptedType(Scenegraph::Node::kTypeId);
    Scenegraph::DeclareParameters(*this, kGridPostProcessNodeParameters);
    m_ownEffect.Acquire();
}

GridPostProcessNode::~GridPostProcessNode()
{
    // The holder is destroyed after this body but before the base class, so the base must not be
    // left with a pointer to the holder's effect. A shader set from elsewhere stays for the base.
    if (m_shader == m_ownEffect.Get()) m_shader = nullptr;
}

void GridPostProcessNode::Render(Scenegraph::RenderContext* sceneContext, Scenegraph::BaseRenderManager* baseManager)
{
    auto* context = static_cast<RenderContext*>(sceneContext);
    auto* manager = static_cast<RenderManager*>(baseManager);
    if (!m_enabled || !context || !manager) return;
    RenderPass* pass = manager->GetRenderPass(kDeferredPassType);
    PostProcessPostOperation* job = GetPostOperation();
    if (!pass || !job) return;
    job->m_priority = kPriority;
    job->m_renderLayer = context->m_currentRenderLayer;
    pass->AddPostRenderJob(job);
}

int32_t GridPostProcessNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_affectedObjects);
    out.PushBack(&m_gridTransform);
    return 2 + BasePostProcessNode::GetNodeInputs(out);
}

Core::Matrix44 GridPostProcessNode::GetGridTransform() const
{
    // With a linked node scaled by 2, the inverse maps world x = 4 to grid x = 2. Links after the
    // first are ignored.
    Core::Matrix44 transform;
    Scenegraph::BaseNode* linked = m_gridTransform.GetNumLinks() > 0 ? m_gridTransform.GetNode(0) : nullptr;
    if (linked) transform.SetInverse(linked->m_worldMatrix, false, nullptr);
    return transform;
}

void GridPostProcessNode::ApplyPostProcess(RenderContext* context, RenderManager* manager)
{
    if (!m_shader) m_shader = m_ownEffect.Acquire();
    BaseShader* effect = m_shader;
    RenderLayer* layer = DeferredSurfaceLayer(context, manager);
    if (!effect || !layer || !manager->m_deferredShading || !layer->m_colourTarget) return;

    D3D11::RenderTarget* colour = layer->m_colourTarget;
    BindDeferredSurfaceInputs(context, layer, effect, colour);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("AFFECTINGOBJECTMASK"))
        p->SetUInt(BuildAffectingObjectMask(m_affectedObjects, *manager));
    FeedParameters(effect, *this, kGridPostProcessNodeParameters);
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("GRIDTRANSFORM")) p->SetMatrix(GetGridTransform());

    // The local is written back after a successful draw; a failed one leaves the layer's target as
    // it was.
    if (DrawIntoBufferTwin(effect, effect->GetTechnique(kTechnique), GetFullScreenTriangle(), context, colour))
        layer->m_colourTarget = colour;
    UnbindDeferredSurfaceInputs(effect);
}

} // namespace Tessarine::Fwd
