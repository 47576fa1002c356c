/*
 * Blends a two-colour gradient into a deferred layer's surface colour or its lit colour. Render
 * does no drawing, it queues the node's job on a render pass; when the job executes, ApplyGradient
 * binds the parameters, draws into a twin of the chosen buffer and puts the twin in the layer's
 * slot. The class effect is shared between instances through one file-wide pointer, and a shader
 * set on the node takes its place.
 */
#include "fwd/postfx/Gradient3DPostProcessNode.h"

#include "core/system/LogMessage.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/ShaderParam.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/familybase/PrimitiveGeometry.h"
#include "fwd/postfxbase/AffectingObjectMask.h"
#include "fwd/familybase/DeferredSurfacePass.h"
#include "fwd/postfx/Gradient2DNode.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/RenderPass.h"

namespace Tessarine::Fwd {

namespace {

[[maybe_unused]] const bool g_gradient3DParametersListed =
        Scenegraph::ListParameterTable("Gradient3DPostProcessNode", kGradient3DPostProcessNodeParameters);

const char* const kGradient3DSource = "Gradient3DPostProcessNode";
constexpr int32_t kGradient3DDeferredPassType = -5;

BaseShader* g_gradient3DEffect = nullptr;

void SetGradientFloat4(BaseShader* shader, const char* semantic, const float* value)
{
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic(semantic)) p->SetFloat4(value);
}

} // namespace

void Gradient3DPostOperation::Execute(RenderContext* context, RenderManager* manager)
{
    // A queued job can execute after its node is gone; the destructor has nulled this pointer by
    // then.
    TESS_GUARD_VOID(m_postProcess, Error, kGradient3DSource, "m_postProcess", "no gradient node");
    m_postProcess->ApplyGradient(context, manager);
}

Gradient3DPostProcessNode::Gradient3DPostProcessNode() : m_ownEffect(g_gradient3DEffect, kEffectName)
{
    Scenegraph::DeclareParameters(*this, kGradient3DPostProcessNodeParameters);
    if (m_ownEffect.Acquire()) m_fullScreenTriangle = CreateFullScreenTriangleGeometry();
}

Gradient3DPostProcessNode::~Gradient3DPostProcessNode()
{
    // The job is reference counted and may still sit in a pass's queue, so it must stop pointing
    // at this node.
    m_job->m_postProcess = nullptr;
    if (m_shader == m_ownEffect.Get()) m_shader = nullptr;
    if (m_fullScreenTriangle) m_fullScreenTriangle->Release();
}

BaseShader* Gradient3DPostProcessNode::CurrentShader()
{
    // The fallback is stored in m_shader, so SetShader(nullptr) leads back to the class effect at
    // the next call.
    if (!m_shader) m_shader = m_ownEffect.Acquire();
    if (m_shader && !m_fullScreenTriangle) m_fullScreenTriangle = CreateFullScreenTriangleGeometry();
    return m_shader;
}

int32_t Gradient3DPostProcessNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_affectedObjects);
    return 1 + Node::GetNodeInputs(out);
}

void Gradient3DPostProcessNode::Render(Scenegraph::RenderContext* baseContext,
                                       Scenegraph::BaseRenderManager* baseManager)
{
    auto* manager = static_cast<RenderManager*>(baseManager);
    if (!m_enabled || !baseContext || !manager || !CurrentShader()) return;
    RenderPass* pass = manager->GetRenderPass(kGradient3DDeferredPassType);
    if (!pass) return;
    // Set again at each queueing, so a changed apply mode moves the job. A value outside the two
    // modes leaves the priority alone, and ApplyGradient then finds no slot and draws nothing.
    if (m_applyMode == kDiffuseColour) m_job->m_priority = kDiffusePriority;
    if (m_applyMode == kPostLightingColour) m_job->m_priority = kPostLightingPriority;
    pass->AddPostRenderJob(m_job.Get());
}

// Points multiply from the left: the view inverse takes view space to world, then the inverse
// world takes that to the node's space. Camera relative reads the world matrix as a placement in
// view space: for a node moved to z = 5, the view-space point (0, 0, 5) lands on the gradient's
// origin wherever the camera is.
Core::Matrix44 Gradient3DPostProcessNode::GetGradientTransform(const Core::Matrix44& viewInverse) const
{
    Core::Matrix44 inverseWorld;
    inverseWorld.SetInverse(m_worldMatrix, false, nullptr);
    return m_cameraRelative ? inverseWorld : viewInverse * inverseWorld;
}

void Gradient3DPostProcessNode::ApplyGradient(RenderContext* context, RenderManager* manager)
{
    BaseShader* shader = CurrentShader();
    RenderLayer* layer = DeferredSurfaceLayer(context, manager);
    if (!shader || !layer || !manager->m_deferredShading || !m_fullScreenTriangle) return;
    // Points at the layer's own buffer pointer rather than a copy of it, so the finished twin can
    // replace it below.
    D3D11::RenderTarget** slot = m_applyMode == kDiffuseColour       ? &layer->m_colourTarget
                                 : m_applyMode == kPostLightingColour ? &layer->m_compositionBuffer
                                                                      : nullptr;
    if (!slot || !*slot) return;

    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("AFFECTINGOBJECTMASK"))
        p->SetUInt(BuildAffectingObjectMask(m_affectedObjects, *manager));
    const Gradient2DNode::Ranges r =
            Gradient2DNode::ClampRanges(m_innerRange.GetValue(), m_outerRange.GetValue(), m_falloffPower.GetValue());
    shader->SetFloat("INNERRANGE", r.m_inner);
    shader->SetFloat("OUTERRANGE", r.m_outer);
    shader->SetFloat("FALLOFFPOWER", r.m_power);
    SetGradientFloat4(shader, "GRADIENTCOLOUR0", m_colour0);
    SetGradientFloat4(shader, "GRADIENTCOLOUR1", m_colour1);
    shader->SetInt("GRADIENTBLENDMODE", m_blendMode);
    // Binds Blend Amount as GRADIENTALPHA; the three range parameters name no semantic in the
    // table and were bound above, after clamping.
    FeedParameters(shader, *this, kGradient3DPostProcessNodeParameters);
    shader->SetInt("LINEARSPACELIGHTING", manager->m_linearColour ? 1 : 0);

    D3D11::RenderTarget* buffer = *slot;
    BindDeferredSurfaceInputs(context, layer, shader, buffer);
    // The view matrices are the layer's from here on.
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("GRIDTRANSFORM"))
        p->SetMatrix(GetGradientTransform(context->m_viewInverse));
    D3D11::ShaderTechnique* technique = shader->GetTechnique(m_mode == kLinear ? "LinearGradient" : "RadialGradient");
    // The layer switches to the new buffer only if the draw succeeded and otherwise keeps the old
    // one; the inputs are unbound in both cases.
    if (DrawIntoBufferTwin(shader, technique, m_fullScreenTriangle, context, buffer)) *slot = buffer;
    UnbindDeferredSurfaceInputs(shader);
}

} // namespace Tessarine::Fwd
