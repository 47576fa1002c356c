/*
 * Draws a linear or radial colour gradient, either as shading over the objects of a deferred layer
 * or as a quad, in the background or placed in the scene. Render draws nothing itself: it queues a
 * job that later calls ApplyGradient, or adds a render element whose callback calls
 * DrawGradientQuad. Both feed the effect through SetGradientParameters, which also chooses the
 * colour ramps for the current time. ApplyGradient renders into a borrowed target and puts it in
 * the layer in place of the old colour buffer. Nodes share the effect and the quad, so values left
 * by one draw must be overwritten by the next.
 */
#include "fwd/postfx/Gradient2DNode.h"

#include "core/system/LogMessage.h"
#include "d3d11/DepthStencil.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/familybase/PrimitiveGeometry.h"
#include "fwd/postfxbase/AffectingObjectMask.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/EffectRenderElement.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/RenderPass.h"
#include "fwd/shading/ColourRampNode.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Tessarine::Fwd {

namespace {

[[maybe_unused]] const bool g_gradient2DParametersListed =
        Scenegraph::ListParameterTable("Gradient2DNode", kGradient2DNodeParameters);

const char* const kGradient2DSource = "Gradient2DNode";

// The effect and the quad are shared between nodes by way of TakeShared and ReleaseShared; the
// full-screen triangle is held by each node.
BaseShader* g_gradientEffect = nullptr;
BaseGeometry* g_gradientQuad = nullptr;

// The background sorts as if it lay behind everything else.
constexpr float kBackgroundSortBias = 1000000.0f;

// Like its siblings below, it skips a semantic the shader does not have, so the same code can feed
// the node's own effect and other shaders that know only some of the names.
void SetFloatBySemantic(BaseShader* shader, const char* semantic, float value)
{
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic(semantic)) p->SetFloat(value);
}

void SetFloat4BySemantic(BaseShader* shader, const char* semantic, const float* value)
{
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic(semantic)) p->SetFloat4(value);
}

void SetMatrixBySemantic(BaseShader* shader, const char* semantic, const Core::Matrix44& value)
{
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic(semantic)) p->SetMatrix(value);
}

void SetTextureBySemantic(BaseShader* shader, const char* semantic, D3D11::Texture* texture)
{
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic(semantic)) p->SetTexture(texture);
}

bool DrawGradientQuadCallback(void* user, EffectRenderElement*, RenderContext* context, RenderManager* manager, int32_t,
                              BaseShader*)
{
    if (user) static_cast<Gradient2DNode*>(user)->DrawGradientQuad(context, manager);
    // The quad is drawn: the element draws nothing more.
    return false;
}

} // namespace

void Gradient2DPostOperation::Execute(RenderContext* context, RenderManager* manager)
{
    // The node's destructor clears this pointer, so a job still held by a pass can run after its
    // node has gone.
    TESS_GUARD_VOID(m_postProcess, Error, kGradient2DSource, "m_postProcess", "no gradient node");
    m_postProcess->ApplyGradient(context, manager);
}

// Tells which two ramps are mixed at a time, and how far. With period 2, blend duration 0.5 and
// three ramps, time 5 gives u = 2.5: current 2, next 0, phase 0 and blend 0.5. The fade is centred
// in the period, here from 4.75 to 5.25; before it the blend is 0 and after it 1.
Gradient2DNode::RampFade Gradient2DNode::ComputeRampFade(float timeSeconds, float transitionTime, float blendDuration,
                                                         int32_t rampCount)
{
    RampFade fade;
    if (rampCount <= 0) return fade;
    // The lower bound keeps a zero or negative transition time from dividing by zero or running
    // backwards.
    const float period = transitionTime > 0.01f ? transitionTime : 0.01f;
    const double u = double(timeSeconds) / double(period);
    // An infinite or NaN time would make the integer conversion below undefined.
    if (!std::isfinite(u)) return fade;
    const double k = std::trunc(u);
    // A blend longer than the period is cut to the whole period.
    const float share = std::clamp(blendDuration / period, 0.0f, 1.0f);
    // Maps the elapsed part of the period from 0..1 to -1..1, with 0 in the middle.
    const float phase = float((u - k) * 2.0 - 1.0);
    // Without a blend duration the next ramp takes over at the middle of
    // the period: a hard cut instead of 0 / 0.
    const float blend =
            share > 0.0f ? std::clamp(phase / share, -1.0f, 1.0f) * 0.5f + 0.5f : (phase < 0.0f ? 0.0f : 1.0f);
    // Times before zero count periods backwards; the index stays in 0..n-1.
    const int64_t n = rampCount;
    // Bounded first, since converting a double beyond the range of int64_t is undefined; it also
    // leaves room for the index + 1 below.
    const int64_t index = int64_t(std::clamp(k, -1e15, 1e15));
    // The remainder takes the sign of the dividend in C++, so n is added and the remainder taken
    // again: for n = 3, index -1 becomes 2.
    fade.m_current = int32_t(((index % n) + n) % n);
    fade.m_next = int32_t((((index + 1) % n) + n) % n);
    fade.m_blend = blend;
    return fade;
}

// Makes the ranges fit to divide by. Inner 0.5 with outer 0.2 gives an outer range of 0.501; inner
// -1 with outer -0.5 gives 0 and 0.001.
Gradient2DNode::Ranges Gradient2DNode::ClampRanges(float inner, float outer, float power)
{
    Ranges r;
    r.m_inner = std::max(inner, 0.0f);
    const float minimumOuter = std::max(inner + 0.001f, 0.0f);
    r.m_outer = outer > minimumOuter ? outer : minimumOuter;
    // A negative inner range is read as 0: the outer one must stay above
    // it, or the gradient divides 0 by 0.
    if (r.m_outer <= r.m_inner) r.m_outer = r.m_inner + 0.001f;
    // The comparison is false for NaN too, so that also ends at the small positive power.
    r.m_power = power > 1e-6f ? power : 1e-6f;
    return r;
}

Gradient2DNode::Gradient2DNode()
{
    m_colourRamp.AddAcceptedType(ColourRampNode::kPrime);
    Scenegraph::NameParameters(*this, kGradient2DNodeParameters);
    // Without a render device these pointers stay null, and the drawing methods test for that.
    if (D3D11::RenderDevice::GetInstance()) {
        m_ownEffect = TakeShared(g_gradientEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
        m_quadGeometry = TakeShared(g_gradientQuad, [] { return CreateQuadGeometry(false, false, false); });
        m_fullScreenTriangle = CreateFullScreenTriangleGeometry();
    }
}

Gradient2DNode::~Gradient2DNode()
{
    // The job is reference counted and may outlive the node, so its way back is cut before
    // anything is released.
    m_job->m_postProcess = nullptr;
    // CurrentShader may have copied m_ownEffect here without a reference of its own, so the copy
    // goes first.
    if (m_shader == m_ownEffect) m_shader = nullptr;
    ReleaseShared(m_ownEffect, g_gradientEffect);
    ReleaseShared(m_quadGeometry, g_gradientQuad);
    if (m_fullScreenTriangle) m_fullScreenTriangle->Release();
}

int32_t Gradient2DNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_colourRamp);
    out.PushBack(&m_affectedObjects);
    return 2 + Node::GetNodeInputs(out);
}

// A shader that is already set wins; otherwise the shared effect is stored in m_shader, which the
// other methods then read directly. The result may still be null.
BaseShader* Gradient2DNode::CurrentShader()
{
    if (!m_shader) m_shader = m_ownEffect;
    return m_shader;
}

void Gradient2DNode::Render(Scenegraph::RenderContext* baseContext, Scenegraph::BaseRenderManager* baseManager)
{
    auto* context = static_cast<RenderContext*>(baseContext);
    auto* manager = static_cast<RenderManager*>(baseManager);
    if (!m_enabled || !context || !manager || !CurrentShader() || !m_visible || m_applyMode == kApplyNone) return;
    if (m_applyMode == kObjectShading) {
        // Object shading reads the layer's colour, normal and depth buffers, so it is left to a
        // job that runs ahead of this pass.
        if (RenderPass* pass = manager->GetRenderPass(1)) {
            m_job->m_priority = kObjectShadingPriority;
            pass->AddPreRenderJob(m_job.Get());
        }
        return;
    }
    // A mode that is none of the known ones draws nothing.
    if (m_applyMode != kBackground && m_applyMode != kQuad3D) return;
    if (!m_quadGeometry) return;
    // The element is added from the context, so the world matrix has to be in place before that
    // call.
    context->m_world = m_worldMatrix;
    context->UpdateWorldMatrices();
    if (EffectRenderElement* element = manager->AddEffectRenderElement(context, m_quadGeometry, m_shader)) {
        element->m_callback = &DrawGradientQuadCallback;
        // A bare pointer: the node has to stay alive until the element has been drawn.
        element->m_callbackUser = this;
        element->m_node = this;
        // The background ignores the world matrix, so culling by the quad's placed bounds could
        // drop a gradient that fills the screen.
        element->m_frustumCull = false;
        element->m_castsShadows = false;
        element->m_sortPriority = m_applyMode == kBackground ? kBackgroundSortBias : 0.0f;
    }
}

// Feeds the given shader and also the node's own, which may be the same one; the values are then
// simply written twice. Both receive the same ramps at the end.
void Gradient2DNode::SetGradientParameters(BaseShader* shader, RenderContext* context)
{
    if (!shader || !context) return;
    // Called for its side effect: it fills m_shader, which is read as the own shader further down.
    CurrentShader();
    const Ranges r = ClampRanges(m_innerRange.GetValue(), m_outerRange.GetValue(), m_falloffPower.GetValue());
    Core::Matrix44 inverse;
    // The inverse takes a world position into the gradient's own space, where the ranges apply.
    inverse.SetInverse(m_worldMatrix, false, nullptr);
    const float alpha = m_alpha.GetValue(), amount = m_distortionAmount.GetValue(),
                scale = m_distortionScale.GetValue();

    SetFloatBySemantic(shader, "GRADIENTINNERRANGE", r.m_inner);
    SetFloatBySemantic(shader, "GRADIENTOUTERRANGE", r.m_outer);
    SetFloatBySemantic(shader, "GRADIENTFALLOFFPOWER", r.m_power);
    SetFloat4BySemantic(shader, "GRADIENTCOLOUR0", m_colour0);
    SetFloat4BySemantic(shader, "GRADIENTCOLOUR1", m_colour1);
    SetMatrixBySemantic(shader, "GRADIENTTRANSFORM", inverse);
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("GRADIENTISLINEAR")) p->SetInt(m_mode == kLinear ? 1 : 0);
    SetFloatBySemantic(shader, "GRADIENTALPHA", alpha);
    SetFloatBySemantic(shader, "DISTORTIONAMOUNT", amount);
    SetFloatBySemantic(shader, "DISTORTIONSCALE", scale);
    SetFloatBySemantic(shader, "INNERRANGE", r.m_inner);
    SetFloatBySemantic(shader, "OUTERRANGE", r.m_outer);
    SetFloatBySemantic(shader, "FALLOFFPOWER", r.m_power);

    BaseShader* own = m_shader;
    if (own) {
        SetFloatBySemantic(own, "INNERRANGE", r.m_inner);
        SetFloatBySemantic(own, "OUTERRANGE", r.m_outer);
        SetFloatBySemantic(own, "FALLOFFPOWER", r.m_power);
        SetFloat4BySemantic(own, "GRADIENTCOLOUR0", m_colour0);
        SetFloat4BySemantic(own, "GRADIENTCOLOUR1", m_colour1);
        SetFloatBySemantic(own, "DISTORTIONAMOUNT", amount);
        SetFloatBySemantic(own, "DISTORTIONSCALE", scale);
        SetMatrixBySemantic(own, "GRIDTRANSFORM", inverse);
    }

    D3D11::Texture* current = nullptr;
    D3D11::Texture* next = nullptr;
    float blend = 0.0f;
    if (m_transitionMode == kTimedFade) {
        int32_t ramps = 0;
        // The ramps are counted first because the fade wraps around their number; links to other
        // kinds of node must not take up a place.
        for (uint32_t i = 0; i < m_colourRamp.GetNumLinks(); ++i) {
            Scenegraph::BaseNode* node = m_colourRamp.GetNode(i);
            ramps += node && node->IsKindOf(ColourRampNode::kPrime) ? 1 : 0;
        }
        if (ramps > 0) {
            const RampFade fade = ComputeRampFade(context->m_time, m_transitionTime.GetValue(),
                                                  m_transitionBlendDuration.GetValue(), ramps);
            blend = fade.m_blend;
            int32_t j = 0;
            for (uint32_t i = 0; i < m_colourRamp.GetNumLinks(); ++i) {
                Scenegraph::BaseNode* node = m_colourRamp.GetNode(i);
                if (!node || !node->IsKindOf(ColourRampNode::kPrime)) continue;
                auto* ramp = static_cast<ColourRampNode*>(node);
                // Each linked ramp is updated, not just the two in use, and before its texture is
                // asked for.
                ramp->ColourRampTexture::Update();
                // Two separate tests, since with a single ramp the current and the next one are
                // the same.
                if (j == fade.m_current) current = ramp->GetRampTexture();
                if (j == fade.m_next) next = ramp->GetRampTexture();
                ++j;
            }
        }
    } else {
        // Without the fade, the first linked ramp that is in range at this time and yields a
        // texture wins. The next texture stays null and the blend 0.
        for (uint32_t i = 0; i < m_colourRamp.GetNumLinks() && !current; ++i) {
            Scenegraph::BaseNode* node = m_colourRamp.GetNode(i);
            if (!node || !node->IsKindOf(ColourRampNode::kPrime) || !node->IsInRangeAt(context->m_time)) continue;
            auto* ramp = static_cast<ColourRampNode*>(node);
            ramp->ColourRampTexture::Update();
            current = ramp->GetRampTexture();
        }
    }
    for (BaseShader* target : {own, shader}) {
        if (!target) continue;
        SetTextureBySemantic(target, "COLOURRAMPTEXTURE", current);
        SetTextureBySemantic(target, "COLOURRAMPNEXTTEXTURE", next);
        // Tells the shader whether a ramp is bound at all; without one the amount is 0.
        SetFloatBySemantic(target, "RAMPTEXTUREAMOUNT", current ? 1.0f : 0.0f);
        SetFloatBySemantic(target, "RAMPTEXTUREINTERPOLATEAMOUNT", blend);
    }
}

// Gives a shader a plain linear gradient from black to white over 0..1 at full alpha, with a
// distortion amount of 0, for use when no node supplies values.
void Gradient2DNode::SetDefaultGradientParameters(BaseShader* shader)
{
    if (!shader) return;
    const float black[4] = {0, 0, 0, 1}, white[4] = {1, 1, 1, 1};
    SetFloatBySemantic(shader, "GRADIENTINNERRANGE", 0.0f);
    SetFloatBySemantic(shader, "GRADIENTOUTERRANGE", 1.0f);
    SetFloatBySemantic(shader, "GRADIENTFALLOFFPOWER", 1.0f);
    SetFloat4BySemantic(shader, "GRADIENTCOLOUR0", black);
    SetFloat4BySemantic(shader, "GRADIENTCOLOUR1", white);
    SetMatrixBySemantic(shader, "GRADIENTTRANSFORM", Core::Matrix44());
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("GRADIENTISLINEAR")) p->SetInt(1);
    SetFloatBySemantic(shader, "GRADIENTALPHA", 1.0f);
    SetFloatBySemantic(shader, "DISTORTIONAMOUNT", 0.0f);
    SetFloatBySemantic(shader, "DISTORTIONSCALE", 5.0f);
    SetFloatBySemantic(shader, "INNERRANGE", 0.0f);
    SetFloatBySemantic(shader, "OUTERRANGE", 1.0f);
    SetFloatBySemantic(shader, "FALLOFFPOWER", 1.0f);
}

// Runs from the render element's callback, some time after Render, so the shader and geometry are
// checked again and the parameters are set just before drawing.
void Gradient2DNode::DrawGradientQuad(RenderContext* context, RenderManager* manager)
{
    if (!context || !manager || manager->GetRenderLayerCount() == 0) return;
    BaseShader* shader = CurrentShader();
    if (!shader || !m_quadGeometry) return;
    SetGradientParameters(shader, context);
    const bool background = m_applyMode == kBackground;
    Core::Matrix44 transform;
    // World, then view, then projection, in row-vector order. The background leaves the camera
    // out, so it stays fixed on the screen.
    if (!background) transform = m_worldMatrix * context->m_view * context->m_projection;
    SetMatrixBySemantic(shader, "GRADIENTRENDERTRANSFORM", transform);
    SetFloatBySemantic(shader, "GRADIENTDEPTH", background ? kBackgroundDepth : 0.0f);
    D3D11::ShaderTechnique* technique =
            shader->GetTechnique(m_mode == kLinear ? "LinearGradientQuad" : "RadialGradientQuad");
    if (!technique || !shader->SetTechnique(technique)) return;
    m_quadGeometry->Render(context, shader);
}

uint32_t Gradient2DNode::BuildAffectedObjectMask(RenderManager* manager) const
{
    // Without a manager linked objects can not be looked up: no links still means all objects, but
    // a list of links then matches none.
    if (!manager) return m_affectedObjects.GetNumLinks() == 0 ? kAllObjectsMask : 0u;
    return BuildAffectingObjectMask(m_affectedObjects, *manager);
}

// Shades the layer in one full-screen pass. Until the new target has been drawn the layer is left
// as it was, so an early return does no more than omit the gradient.
void Gradient2DNode::ApplyGradient(RenderContext* context, RenderManager* manager)
{
    BaseShader* shader = CurrentShader();
    if (!shader || !context || !manager || manager->GetRenderLayerCount() == 0) return;
    RenderLayer* layer = context->m_currentRenderLayer ? context->m_currentRenderLayer : manager->GetRenderLayer(0);
    if (!layer || !manager->m_deferredShading || !layer->m_colourTarget || !m_fullScreenTriangle) return;
    D3D11::RenderDevice* device = D3D11::RenderDevice::GetInstance();
    D3D11::RenderTargetCache* cache = device ? device->GetRenderTargetCache() : nullptr;
    if (!cache) return;

    SetGradientParameters(shader, context);
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("AFFECTINGOBJECTMASK"))
        p->SetUInt(BuildAffectedObjectMask(manager));
    D3D11::RenderTarget* colour = layer->m_colourTarget;
    SetTextureBySemantic(shader, "COLOURBUFFER", colour->GetTexture());
    SetTextureBySemantic(shader, "NORMALBUFFER", layer->m_normalTarget ? layer->m_normalTarget->GetTexture() : nullptr);
    D3D11::DepthStencil* depth = layer->GetDepthStencil(context);
    SetTextureBySemantic(shader, "DEPTHBUFFER", depth ? depth->GetTexture() : nullptr);
    // The quad path sets this and GRADIENTRENDERTRANSFORM on the same shared effect, so both are
    // reset for the full-screen pass.
    SetFloatBySemantic(shader, "GRADIENTDEPTH", 0.0f);
    FeedParameters(shader, *this, kGradient2DNodeParameters);
    SetMatrixBySemantic(shader, "GRADIENTRENDERTRANSFORM", Core::Matrix44());

    D3D11::ShaderTechnique* technique = shader->GetTechnique(m_mode == kLinear ? "LinearGradient" : "RadialGradient");
    if (!technique) return;
    // The pass samples the colour buffer and can not render into it as well, so a second target of
    // the same size, format and sample count takes the result.
    D3D11::RenderTarget* target = cache->GetRenderTarget(int32_t(colour->GetWidth()), int32_t(colour->GetHeight()),
                                                         colour->GetFormat(), colour->GetSampleCount());
    if (!target) return;
    // If the target can not be bound it goes straight back to the cache, or it would stay locked.
    if (!device->PushRenderTargets(&target, 1, nullptr, false)) {
        cache->UnlockRenderTarget(target);
        return;
    }
    shader->SetTechnique(technique);
    m_fullScreenTriangle->Render(context, shader);
    device->PopRenderTargets();
    // The old colour buffer may go back to the cache: it must not stay bound.
    SetTextureBySemantic(shader, "COLOURBUFFER", nullptr);
    cache->UnlockRenderTarget(colour);
    // The layer takes over the lock on the new target, which is why it is not unlocked here.
    layer->m_colourTarget = target;
}

} // namespace Tessarine::Fwd
