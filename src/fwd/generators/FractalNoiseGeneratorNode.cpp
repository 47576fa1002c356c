/*
 * Draws the noise pattern as one quad pass into a 2D target or a volume. Both emits take the same
 * path: get the class effect, let BeginEmit choose the technique, feed the parameters, set the
 * target's size and the node's transform, then draw. The effect is shared through a process-wide
 * pointer, while each node owns its noise textures.
 */
#include "fwd/generators/FractalNoiseGeneratorNode.h"

#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "fwd/generators/PatternSizeParameters.h"
#include "fwd/familybase/NoiseTextures.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/FeedParameters.h"
#include "fwd/render/GpuMarker.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"

#include <algorithm>

namespace Tessarine::Fwd {

namespace {

[[maybe_unused]] const bool g_fractalNoiseParametersListed =
        Scenegraph::ListParameterTable("FractalNoiseGeneratorNode", kFractalNoiseParameters);

BaseShader* g_fractalNoiseEffect = nullptr;

} // namespace

FractalNoiseGeneratorNode::FractalNoiseGeneratorNode()
{
    Scenegraph::DeclareParameters(*this, kFractalNoiseParameters);
}

FractalNoiseGeneratorNode::~FractalNoiseGeneratorNode()
{
    // The base must not keep a pointer to an effect whose reference is given back on the next
    // line.
    if (m_currentShader == m_effect) m_currentShader = nullptr;
    ReleaseShared(m_effect, g_fractalNoiseEffect);
}

BaseShader* FractalNoiseGeneratorNode::GetClassEffect()
{
    // Both emits call this even when m_currentShader is another shader, so the noise textures
    // exist for that one too. Without a device nothing is made and a later call tries again.
    if (!m_effect && D3D11::RenderDevice::GetInstance()) {
        m_effect = TakeShared(g_fractalNoiseEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
        if (!m_noiseTextures) m_noiseTextures = std::make_unique<NoiseTextures>();
    }
    return m_effect;
}

// At speed 0.1 and 20 seconds the result is 2 in either mode. Mode 1 multiplies in double before
// narrowing; the other modes give 0 without a context.
float FractalNoiseGeneratorNode::PatternTime(const RenderContext* context) const
{
    const float speed = m_animationSpeed.GetValue();
    if (m_timeMode == 1) return float(double(speed) * m_generationTime);
    return (context ? context->m_time : 0.0f) * speed;
}

void FractalNoiseGeneratorNode::SetParameters(RenderContext* context)
{
    BaseShader* shader = m_currentShader;
    // Written back to the member, so 0 becomes 1 and 40 becomes 16 for later readers as well.
    m_numOctaves = std::clamp(m_numOctaves, kMinOctaves, kMaxOctaves);
    FeedParameters(shader, *this, kFractalNoiseParameters);
    shader->SetInt("NUMOCTAVES", m_numOctaves);
    if (D3D11::ShaderParam* p = shader->GetVariableBySemantic("NOISECOLOUR")) p->SetFloat4(m_baseColour);
    shader->SetFloat("GENERATIONTIME", PatternTime(context));
    // A document's own "Shader" gets the noise textures as well.
    if (m_noiseTextures) m_noiseTextures->Bind(shader);
}

void FractalNoiseGeneratorNode::Emit2D(RenderContext* context, D3D11::RenderTarget** slot)
{
    GpuMarker section("GenerateFractalNoise2D");
    // Has to come first: the lines after it use m_currentShader without a check.
    if (!BeginEmit(context, GetClassEffect(), "EmitNoise2D")) return;
    SetParameters(context);
    // No position texture is supplied here. Null is set explicitly because an effect parameter
    // otherwise keeps its last value.
    m_currentShader->SetTexture("POSITION2DTEXTURE", nullptr);
    SetPatternAspect2D(m_currentShader, slot ? *slot : nullptr);
    WorldScope world(context, GetLocalToParent());
    DrawQuad2D(context, slot);
}

void FractalNoiseGeneratorNode::Emit3D(RenderContext* context, D3D11::VolumeTexture** slot)
{
    GpuMarker section("GenerateFractalNoise3D");
    if (!BeginEmit(context, GetClassEffect(), "EmitNoise3D")) return;
    SetParameters(context);
    m_currentShader->SetTexture("POSITION3DTEXTURE", nullptr);
    SetPatternVolumeSize(m_currentShader, slot ? *slot : nullptr);
    // Must stay alive until the quad is drawn, as the node's transform applies for this scope.
    WorldScope world(context, GetLocalToParent());
    DrawQuad3D(context, slot);
}

} // namespace Tessarine::Fwd
