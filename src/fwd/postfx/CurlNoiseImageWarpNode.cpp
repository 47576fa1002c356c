/*
 * Feeds the curl-noise warp: the constructor prepares the vector table and its texture, and
 * BindWarpParameters refreshes both for each pass. The context's time has to be scaled before the
 * upload, which reads it.
 */
#include "fwd/postfx/CurlNoiseImageWarpNode.h"

#include "d3d11/Texture.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/FlowNoiseTexture.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd {

namespace {

[[maybe_unused]] const bool g_curlNoiseImageWarpNodeParametersListed =
        Scenegraph::ListParameterTable("CurlNoiseImageWarpNode", kCurlNoiseImageWarpNodeParameters);

BaseShader* g_curlNoiseWarpEffect = nullptr;

} // namespace

CurlNoiseImageWarpNode::CurlNoiseImageWarpNode()
    : WithParameters(g_curlNoiseWarpEffect, kEffectName, kFalloffInput | kMaskInput)
{
    Scenegraph::NameParameters(*this, kCurlNoiseImageWarpNodeParameters);
    m_vectorTable.Init(kVectorSeed, kSpeedVariation);
    CreateFlowNoiseTexture(m_flowNoise);
}

CurlNoiseImageWarpNode::~CurlNoiseImageWarpNode() = default;

void CurlNoiseImageWarpNode::BindWarpParameters(BaseShader* effect, RenderContext* context, bool)
{
    // The pass runs on the speed-scaled time (the pass's scope puts it back).
    context->m_time *= m_simulationSpeed.GetValue();
    BindMask(effect);
    // At time 10 and speed 2 the scaled time is 20, so the table turns to 3. Without a texture the
    // upload is skipped and null is bound below.
    if (m_flowNoise) UploadFlowNoise(m_flowNoise, m_vectorTable, context->m_time * kTableTimeScale);
    // The default of 0.05 becomes 0.000390625, and both effect parameters receive this same value.
    const float amount = m_displacementAmount.GetValue() * kDisplacementScale;
    effect->SetFloat("DISPLACEMENTAMOUNT", amount);
    effect->SetFloat("CURLNOISEAMOUNT", amount);
    effect->SetFloat("NOISESCALE", m_noiseScale.GetValue() * kNoiseScale);
    effect->SetTexture("FLOWNOISETEXTURE", m_flowNoise.Get());
}

} // namespace Tessarine::Fwd
