/*
 * Adds velocity to a field's grid, 2D or volume, by drawing one effect over its cells. Both Apply
 * methods take the effect, load the transform, radii and parameters into it, choose a technique
 * and leave the drawing to FieldGridPasses. The viewport gizmo gets its radii from the same method
 * as the passes, so the two agree. Applying leaves the context's world matrix changed, so a caller
 * sets it again before it places anything else.
 */
#include "fwd/fields/FieldVelocityAffectorNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/VolumeTexture.h"
#include "fwd/fields/FieldGridPasses.h"
#include "core/math/Colour.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/BoundingBoxDrawer.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

BaseShader* g_velocityAffectorEffect = nullptr;

[[maybe_unused]] const bool g_fieldVelocityAffectorParametersListed =
        Scenegraph::ListParameterTable("FieldVelocityAffectorNode", kFieldVelocityAffectorParameters);

} // namespace

FieldVelocityAffectorNode::FieldVelocityAffectorNode()
{
    m_velocityNode.AddAcceptedType(Scenegraph::Node::kTypeId);
    // The defaults hold until the node's first evaluation.
    Scenegraph::DeclareParameters(*this, kFieldVelocityAffectorParameters);
}

FieldVelocityAffectorNode::~FieldVelocityAffectorNode()
{
    ReleaseShared(m_classEffect, g_velocityAffectorEffect);
}

int32_t FieldVelocityAffectorNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    // The returned count has to match what was pushed: one here plus whatever the base adds.
    out.PushBack(&m_velocityNode);
    return 1 + Scenegraph::Node::GetNodeInputs(out);
}

BaseShader* FieldVelocityAffectorNode::TakeEffect()
{
    return FieldGridPasses::TakeEffect(m_shaderInUse, m_classEffect, g_velocityAffectorEffect, kEffectName);
}

void FieldVelocityAffectorNode::GetRadii(float& inner, float& outer) const
{
    // The inner radius is clamped first because the outer one is measured from the result. Inner
    // -5 with radius -8 gives 0 and 0.001; inner 10 with radius 4 gives 10 and 10.001.
    inner = std::max(m_innerRadius.GetValue(), 0.0f);
    outer = std::max(m_radius.GetValue(), inner + 0.001f);
}

void FieldVelocityAffectorNode::SetShaderParameters(RenderContext* context, BaseShader* effect)
{
    // Without a link, or with a null one, the affector's own transform places the region.
    Scenegraph::BaseNode* source = m_velocityNode.GetNumLinks() > 0 ? m_velocityNode.GetNode(0) : nullptr;
    context->m_world = source ? source->m_worldMatrix : m_worldMatrix;
    context->UpdateWorldMatrices();
    float inner = 0.0f, outer = 0.0f;
    GetRadii(inner, outer);
    effect->SetFloat("AFFECTORRADIUS", outer);
    effect->SetFloat("AFFECTORINNERRADIUS", inner);
    // Only parameters declared with Feeds are meant to go through here. The two radii have none,
    // since their clamped values were set just above. A spread of 1 degree arrives as about
    // 0.01745.
    FeedParameters(effect, *this, kFieldVelocityAffectorParameters);
    // The step is the caller's choice: a flow field sets it to 1 so that the amount is not scaled
    // by the frame time.
    effect->SetFloat("TIMEDELTA", context->m_deltaTime);
    effect->SetInt("VELOCITYMODE", m_velocityMode);
    effect->SetInt("AFFECTORFALLOFFSHAPE", m_falloffShape);
}

void FieldVelocityAffectorNode::Apply2D(RenderContext* context, D3D11::RenderTarget**,
                                        D3D11::RenderTarget** velocity, int32_t)
{
    BaseShader* effect = TakeEffect();
    if (!effect || !context) return;
    SetShaderParameters(context, effect);
    D3D11::ShaderTechnique* technique = effect->GetTechnique("GenerateField2DVelocities");
    if (!technique || !velocity || !*velocity || !effect->SetTechnique(technique)) return;
    FieldGridPasses::DrawCells2D(context, effect, GetQuad(), *velocity);
}

void FieldVelocityAffectorNode::Apply3D(RenderContext* context, D3D11::VolumeTexture** density,
                                        D3D11::VolumeTexture** velocity, int32_t levelSet)
{
    BaseShader* effect = TakeEffect();
    if (!effect || !context) return;
    SetShaderParameters(context, effect);
    D3D11::ShaderTechnique* technique =
        effect->GetTechnique(levelSet ? "GenerateField3DLevelSetVelocities" : "GenerateField3DVelocities");
    if (!technique || !velocity || !*velocity || !effect->SetTechnique(technique)) return;
    // A flow field passes the address of a null density, so null is bound in that case.
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("LEVELSET3DTEXTURE"))
        p->SetVolumeTexture(density ? *density : nullptr);
    FieldGridPasses::DrawCells3D(context, effect, GetQuad(), *velocity, (*velocity)->GetDesc().Depth);
    // Unbound after the draw so that the shared effect does not hold on to a volume its owner may
    // hand back or bind as a target.
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic("LEVELSET3DTEXTURE")) p->SetVolumeTexture(nullptr);
}

void FieldVelocityAffectorNode::DrawInViewport(Scenegraph::RenderContext* baseContext)
{
    float inner = 0.0f, outer = 0.0f;
    GetRadii(inner, outer);
    DrawAffectorGizmo(baseContext, inner, outer);
    // The falloff shape's marker in white: a small circle at the point, the
    // line along the local x axis, or the plane's square.
    auto* context = static_cast<RenderContext*>(baseContext);
    // The shape indexes the table below, so a value outside 0 to 2 has to leave here.
    if (!context || !D3D11::RenderDevice::GetInstance() || m_falloffShape < kPoint || m_falloffShape > kPlane) return;
    if (!m_markerDrawer) m_markerDrawer = std::make_unique<BoundingBoxDrawer>();
    // One row per falloff shape. With a radius of 1000 the line's row is 1000, 0.05, 0.05, which
    // flattens the square into a thin strip along x.
    const float scales[3][3] = {{0.05f, 0.05f, 0.05f}, {outer, 0.05f, 0.05f}, {outer, outer, 1.0f}};
    const float* scale = scales[m_falloffShape];
    Core::Matrix44 marker;
    marker.SetScale(scale[0], scale[1], scale[2]);
    m_markerDrawer->Draw(context, m_falloffShape == kPoint ? m_markerDrawer->m_circleLines : m_markerDrawer->m_squareLines,
                         marker * m_worldMatrix, Core::Colour(1.0f, 1.0f, 1.0f, 1.0f));
}

} // namespace Tessarine::Fwd
