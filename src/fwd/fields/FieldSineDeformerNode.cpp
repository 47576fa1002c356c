/*
 * Ripples a field's colour output with one pass in 2D or 3D. Render moves m_animationTime on, and
 * a later Apply2D or Apply3D sends it to the effect with the falloff and the node's matrices. Both
 * Apply methods take the same path: find an effect and the quad, select the technique, put the
 * node's world matrix in the context, set the variables, draw. A step that fails before the draw
 * ends the call with the caller's output as it was.
 */
#include "fwd/fields/FieldSineDeformerNode.h"

#include "core/math/Matrix44.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "fwd/fields/FieldPassDraws.h"
#include "fwd/fields/FluidPassSupport.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderContextWorldScope.h"

#include <cmath>

namespace Tessarine::Fwd {

namespace {

BaseShader* g_fieldSineEffect = nullptr;

// A semantic the effect does not declare is skipped, so a document's own shader may leave out
// matrices it has no use for.
void FieldSineSetMatrix(BaseShader* effect, const char* semantic, const Core::Matrix44& matrix)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetMatrix(matrix);
}

[[maybe_unused]] const bool g_fieldSineDeformerParametersListed =
        Scenegraph::ListParameterTable("FieldSineDeformerNode", kFieldSineDeformerParameters);

} // namespace

FieldSineDeformerNode::FieldSineDeformerNode() { Scenegraph::NameParameters(*this, kFieldSineDeformerParameters); }

FieldSineDeformerNode::~FieldSineDeformerNode()
{
    ReleaseShared(m_classShader, g_fieldSineEffect);
}

void FieldSineDeformerNode::Render(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager*)
{
    if (!context) return;
    const float rate = m_animationRate.GetValue();
    // Locked time depends only on the context's time and the rate, so jumping to a frame repeats
    // its ripple: time 3 at rate 2 gives 6. Running time is a sum of steps, so a new rate changes
    // only the steps still to come. Any other mode leaves the time where it stands.
    if (m_updateTimeMode == kLockedToTimecode) m_animationTime = context->m_time * rate;
    else if (m_updateTimeMode == kRunning) m_animationTime += context->m_deltaTime * rate;
}

int32_t FieldSineDeformerNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_falloffNode);
    return 1 + FieldAffectorNode::GetNodeInputs(out);
}

BaseShader* FieldSineDeformerNode::Effect()
{
    if (m_shaderInUse) return m_shaderInUse;
    // Without a render device the result stays null, both Apply methods return early, and the next
    // call tries again.
    if (!m_classShader && D3D11::RenderDevice::GetInstance())
        m_classShader =
                TakeShared(g_fieldSineEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_classShader;
}

// An inner range of 5 with a range of 3 gives 5.001; with a range of 1000 it gives 1000.
float FieldSineDeformerNode::GetEffectiveFalloffRange() const
{
    // fmax drops a NaN range in favour of the inner range plus the span.
    return std::fmax(m_falloffRange.GetValue(), m_falloffInnerRange.GetValue() + kMinimumFalloffSpan);
}

Core::Matrix44 FieldSineDeformerNode::GetFalloffMatrix(const RenderContext* context) const
{
    const Scenegraph::BaseNode* linked = m_falloffNode.GetNumLinks() ? m_falloffNode.GetNode(0) : nullptr;
    // The link counts only with a context to test its time range against; otherwise the node's own
    // matrix is used.
    if (linked && context && linked->IsInRangeAt(context->m_time)) return linked->m_worldMatrix;
    return m_worldMatrix;
}

void FieldSineDeformerNode::SetShaderVariables(RenderContext* context, BaseShader* effect)
{
    const Core::Matrix44 inverseWorld = Core::MatrixInverse(nullptr, m_worldMatrix);
    effect->SetInt("WORLDSPACEDEFORMER", 0);
    effect->SetInt("DISPLACEMENTDIRECTIONMODE", m_displacementDirectionMode);
    // Falloff Range has no semantic in the table; it is sent below in its widened form instead.
    FeedParameters(effect, *this, kFieldSineDeformerParameters);
    effect->SetFloat("ANIMATIONTIME", m_animationTime);
    FieldSineSetMatrix(effect, "DISPLACEMENTDIRECTIONTRANSFORM", inverseWorld);
    FieldSineSetMatrix(effect, "FALLOFFTRANSFORM",
                       m_parentMatrix * Core::MatrixInverse(nullptr, GetFalloffMatrix(context)));
    effect->SetInt("FALLOFFENABLED", 1);
    const float range = GetEffectiveFalloffRange();
    effect->SetFloat("FALLOFFOUTERRANGE", range);
    effect->SetFloat("FALLOFFRANGE", range);
    effect->SetFloat("FALLOFFPOWER", 1.0f);
    effect->SetInt("INVERTFALLOFF", 0);
    FieldSineSetMatrix(effect, "DEFORMERSPACETRANSFORM", m_worldMatrix);
    FieldSineSetMatrix(effect, "INVDEFORMERSPACETRANSFORM", inverseWorld);
    effect->SetFloat("BLENDAMOUNT", 1.0f);
}

void FieldSineDeformerNode::Apply2D(RenderContext* context, D3D11::RenderTarget** colour, D3D11::RenderTarget**,
                                    int32_t)
{
    if (!context || !colour || !*colour) return;
    BaseShader* effect = Effect();
    BaseGeometry* quad = effect ? GetQuad() : nullptr;
    if (!quad || !FluidPass::Select(effect, "ApplyDisplacement2D")) return;
    // Has to be a named local: an unnamed temporary would end with this statement, before the
    // variables are set and the pass is drawn.
    RenderContextWorldScope scope(context, m_worldMatrix);
    SetShaderVariables(context, effect);
    FluidPass::DrawTargetIntoNew(effect, quad, context, *colour, "SOURCETEXTURE");
}

void FieldSineDeformerNode::Apply3D(RenderContext* context, D3D11::VolumeTexture** colour, D3D11::VolumeTexture**,
                                    int32_t)
{
    if (!context || !colour || !*colour) return;
    BaseShader* effect = Effect();
    BaseGeometry* quad = effect ? GetQuad() : nullptr;
    if (!quad || !FluidPass::Select(effect, "ApplyDisplacement3D")) return;
    RenderContextWorldScope scope(context, m_worldMatrix);
    SetShaderVariables(context, effect);
    FluidPass::DrawVolumeIntoNew(effect, quad, context, *colour);
}

} // namespace Tessarine::Fwd
