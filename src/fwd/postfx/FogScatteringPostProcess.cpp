/*
 * Draws distance and height fog with a sun tint over a layer's composition buffer, using one
 * full-screen triangle. Render draws nothing itself: it fills in the node's job and queues it, and
 * ApplyPostProcess does the work later. There ComputeParameters turns the settings and the linked
 * light into shader values, the textures are bound, the triangle is drawn and the textures are
 * unbound again. A shader set on the node takes the place of the shared effect.
 */
#include "fwd/postfx/FogScatteringPostProcess.h"

#include "d3d11/DepthStencil.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/RenderTarget.h"
#include "d3d11/RenderTargetCache.h"
#include "d3d11/ShaderParam.h"
#include "fwd/familybase/BaseGeometry.h"
#include "fwd/familybase/DeferredSurfacePass.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "fwd/render/RenderLayer.h"
#include "fwd/render/RenderManager.h"
#include "fwd/render/RenderPass.h"
#include "scenegraph/lights/LightNode.h"

#include <cmath>

namespace Tessarine::Fwd {

namespace {

[[maybe_unused]] const bool g_fogScatteringPostProcessParametersListed =
        Scenegraph::ListParameterTable("FogScatteringPostProcess", kFogScatteringPostProcessParameters);

BaseShader* g_fogEffect = nullptr;

constexpr double kDegreesToRadians = 0.017453292519943295;

void SetFogTexture(BaseShader* effect, const char* semantic, D3D11::Texture* texture)
{
    if (D3D11::ShaderParam* p = effect->GetVariableBySemantic(semantic)) p->SetTexture(texture);
}

// A zero vector stays as it is, which avoids a division by zero; the position of a light at the
// world origin is such a case.
void Normalise(float v[3])
{
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length <= 0.0f) return;
    for (int i = 0; i < 3; ++i) v[i] /= length;
}

} // namespace

FogScatteringPostProcess::FogScatteringPostProcess()
{
    Scenegraph::NameParameters(*this, kFogScatteringPostProcessParameters);
    m_lightNode.AddAcceptedType(Scenegraph::LightNode::kTypeId);
    AcquireOwnEffect();
}

FogScatteringPostProcess::~FogScatteringPostProcess()
{
    // m_shader may point at the shared effect, so it is cleared before the reference on that
    // effect is given up.
    if (m_shader == m_ownEffect) m_shader = nullptr;
    ReleaseShared(m_ownEffect, g_fogEffect);
}

// Called from the constructor and again from ApplyPostProcess, because a node can be built before
// there is a GPU device. Returns null until then; once an effect is held, no second reference is
// taken.
BaseShader* FogScatteringPostProcess::AcquireOwnEffect()
{
    if (!m_ownEffect && D3D11::RenderDevice::GetGpuDevice())
        m_ownEffect = TakeShared(g_fogEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_ownEffect;
}

int32_t FogScatteringPostProcess::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_lightNode);
    return 1 + BasePostProcessNode::GetNodeInputs(out);
}

void FogScatteringPostProcess::Render(Scenegraph::RenderContext* sceneContext,
                                      Scenegraph::BaseRenderManager* baseManager)
{
    auto* context = static_cast<RenderContext*>(sceneContext);
    auto* manager = static_cast<RenderManager*>(baseManager);
    if (!m_enabled || !context || !manager) return;
    RenderPass* pass = manager->GetRenderPass(kPassType);
    PostProcessPostOperation* job = GetPostOperation();
    if (!pass || !job) return;
    job->m_priority = kPriority;
    job->m_renderLayer = context->m_currentRenderLayer;
    pass->AddPreRenderJob(job);
}

// Scales and bounds the settings. The comparisons send a NaN to the lower bound as well. With the
// table's defaults a density of 0.2 becomes 0.02 and a falloff of 0.5 becomes 5.
FogScatteringPostProcess::Parameters FogScatteringPostProcess::ComputeParameters(float cameraHeight,
                                                                                 bool linearLighting) const
{
    Parameters p;
    const float density = m_fogDensity.GetValue() * 0.1f;
    p.fogDensity = density > 0.0f ? density : 0.0f;
    p.sunIntensity = m_sunIntensity.GetValue() > 0.0f ? m_sunIntensity.GetValue() : 0.0f;
    const float falloff = m_sunFalloff.GetValue() * 10.0f;
    p.sunFalloff = falloff > 0.001f ? falloff : 0.001f;
    p.cameraFogHeight = m_fogHeightOffset.GetValue() + cameraHeight;
    p.colourSpacePower = linearLighting ? 2.2f : 1.0f;
    // The angles are in degrees: heading 0 with pitch 0 gives (0, 0, 1), heading 90 gives (1, 0,
    // 0). A linked light overwrites the result below.
    const double h = double(m_sunHeading.GetValue()) * kDegreesToRadians;
    const double pitch = double(m_sunPitch.GetValue()) * kDegreesToRadians;
    p.sunDirection[0] = float(std::sin(h));
    p.sunDirection[1] = float(std::sin(pitch));
    p.sunDirection[2] = float(std::cos(h));
    Scenegraph::BaseNode* linked = m_lightNode.GetNumLinks() > 0 ? m_lightNode.GetNode(0) : nullptr;
    if (linked && linked->IsKindOf(Scenegraph::LightNode::kTypeId)) {
        const auto* light = static_cast<const Scenegraph::LightNode*>(linked);
        const Core::Matrix44& m = light->m_worldMatrix;
        // A directional light is defined by its orientation, so the negated third row of its
        // matrix is used. For other kinds the position in the fourth row is taken as seen from the
        // world origin: (0, 30, 40) becomes (0, 0.6, 0.8) after Normalise.
        if (light->m_lightKind == Scenegraph::kLightDirectional) {
            for (int i = 0; i < 3; ++i) p.sunDirection[i] = -m.m[2][i];
        } else {
            for (int i = 0; i < 3; ++i) p.sunDirection[i] = m.m[3][i];
        }
        Normalise(p.sunDirection);
    }
    return p;
}

void FogScatteringPostProcess::ApplyPostProcess(RenderContext* context, RenderManager* manager)
{
    if (!context || !manager || !GetFullScreenTriangle()) return;
    BaseShader* effect = m_shader ? m_shader : AcquireOwnEffect();
    if (!effect || manager->GetRenderLayerCount() == 0) return;
    RenderLayer* layer = context->m_currentRenderLayer ? context->m_currentRenderLayer : manager->GetRenderLayer(0);
    if (!layer || !layer->m_compositionBuffer) return;
    D3D11::DepthStencil* depth = layer->GetDepthStencil(context);
    if (!depth || !depth->GetTexture()) return;
    D3D11::RenderTarget* input = layer->m_compositionBuffer;

    const Parameters p = ComputeParameters(context->m_cameraPosition.y, manager->m_linearColour != 0);
    if (D3D11::ShaderParam* v = effect->GetVariableBySemantic("FOGSCATTERCOLOUR")) v->SetFloat4(m_fogColour);
    if (D3D11::ShaderParam* v = effect->GetVariableBySemantic("SUNLIGHTCOLOUR")) v->SetFloat4(m_sunColour);
    if (D3D11::ShaderParam* v = effect->GetVariableBySemantic("SUNDIRECTION")) v->SetFloat3(p.sunDirection);
    effect->SetFloat("FOGDENSITY", p.fogDensity);
    effect->SetFloat("SUNINTENSITY", p.sunIntensity);
    effect->SetFloat("SUNFALLOFF", p.sunFalloff);
    effect->SetFloat("CAMERAFOGHEIGHT", p.cameraFogHeight);
    // Settings that need no working out, such as "Max Distance", reach the effect through the
    // parameter table.
    FeedParameters(effect, *this, kFogScatteringPostProcessParameters);
    effect->SetFloat("COLOURSPACEPOWER", p.colourSpacePower);
    // The layer's own effect reads every sample of the input through the
    // G-buffer's names; effects of a "Shader" resource may read these two.
    SetFogTexture(effect, "INPUTBUFFER", input->GetTexture());
    SetFogTexture(effect, "INPUTDEPTHBUFFER", depth->GetTexture());
    BindDeferredSurfaceInputs(context, layer, effect, input);
    // Depth and samples as the input has them, whatever G-buffer the layer
    // keeps beside it.
    const bool multisampled = input->GetSampleCount() > 1;
    // Set after BindDeferredSurfaceInputs so that these values win over any that call left under
    // the same names. One depth slot gets the texture and the other null, since shaders read
    // multisampled textures through a separate resource type.
    effect->SetInt("RENDERLAYERNUMMULTISAMPLES", int32_t(input->GetSampleCount()));
    SetFogTexture(effect, "DEPTHBUFFER", multisampled ? nullptr : depth->GetTexture());
    effect->SetMultisampleTexture("DEPTHBUFFERMS", multisampled ? depth->GetTexture() : nullptr);
    if (D3D11::ShaderTechnique* technique = effect->GetTechnique(kTechnique))
        DrawIntoBufferTwin(effect, technique, GetFullScreenTriangle(), context, layer->m_compositionBuffer);
    // Direct3D 11 does not let a resource be shader input and writable output at once, so colour
    // and depth must not stay bound for later passes. This also runs when the technique is missing
    // and nothing was drawn.
    UnbindDeferredSurfaceInputs(effect);
    SetFogTexture(effect, "DEPTHBUFFER", nullptr);
    effect->SetMultisampleTexture("DEPTHBUFFERMS", nullptr);
    SetFogTexture(effect, "INPUTBUFFER", nullptr);
    SetFogTexture(effect, "INPUTDEPTHBUFFER", nullptr);
}

} // namespace Tessarine::Fwd
