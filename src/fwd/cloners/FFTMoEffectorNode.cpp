/*
 * Drives clones from an audio spectrum kept in a lookup texture. Update and ProcessFrame both lead
 * to UpdateSpectrumOnce, which lets the first call of a frame through to UpdateSpectrum; that
 * reads the sound, steps the spectrum and uploads it. ApplyToClones then binds the texture and
 * runs the kernel. The class in Scenegraph holds the sound input and the band weights, and the one
 * in Fwd derives from it and adds the GPU side.
 */
#include "fwd/cloners/FFTMoEffectorNode.h"

#include "d3d11/ShaderParam.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"
#include "scenegraph/devices/AudioNode.h"

#include <algorithm>

namespace Tessarine::Scenegraph {

namespace {

// Listed for the checks that walk every table.
[[maybe_unused]] const bool g_fftMoEffectorNodeParametersListed =
        ListParameterTable("FFTMoEffectorNode", kFFTMoEffectorNodeParameters);

} // namespace

FFTMoEffectorNode::FFTMoEffectorNode()
{
    m_sound.AddAcceptedType(AudioNode::kPrime);
}

int32_t FFTMoEffectorNode::GetNodeInputs(NodeInputList& out)
{
    out.PushBack(&m_sound);
    return 1 + BaseMoEffectorNode::GetNodeInputs(out);
}

void FFTMoEffectorNode::ApplyToClonesOnCpu(CpuCloneRecord* records, uint32_t count, const Core::Matrix44& parent)
{
    AddRandomisedValuesOnCpu(records, count, parent);
}

void FFTMoEffectorNode::SetBandWeights(const float* values, int32_t count)
{
    if (!values) return;
    // Extra values are ignored, a shorter array leaves the remaining weights as they were, and a
    // count of zero or less changes nothing.
    for (int32_t i = 0; i < std::min(count, Fwd::SpectrumLookup::kBands); ++i) m_bandWeights[i] = values[i];
}

} // namespace Tessarine::Scenegraph

namespace Tessarine::Fwd {

Scenegraph::BaseNode* FFTMoEffectorNode::CreateClone()
{
    auto* copy = new FFTMoEffectorNode();
    CopyTo(copy);
    return copy;
}

void FFTMoEffectorNode::CopyTo(Scenegraph::BaseNode* destination)
{
    Scenegraph::FFTMoEffectorNode::CopyTo(destination);
    if (auto* d = dynamic_cast<FFTMoEffectorNode*>(destination); d && d != this) {
        d->m_scaleBias = m_scaleBias;
        d->m_absoluteValue = m_absoluteValue;
        d->m_direction = m_direction;
        d->m_channel = m_channel;
        d->m_frequencyBand = m_frequencyBand;
        d->m_soundStart = m_soundStart;
        std::copy(std::begin(m_bandWeights), std::end(m_bandWeights), d->m_bandWeights);
        m_spectrum.ShareTracks(d->m_spectrum);
    }
}

void FFTMoEffectorNode::Update(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                               Scenegraph::BaseRenderManager* manager)
{
    Scenegraph::FFTMoEffectorNode::Update(parent, context, manager);
    UpdateSpectrumOnce(context);
}

void FFTMoEffectorNode::ProcessFrame(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager*)
{
    UpdateSpectrumOnce(context);
}

void FFTMoEffectorNode::UpdateSpectrumOnce(const Scenegraph::RenderContext* context)
{
    // A second pass in the same frame would step the spectrum by the same delta time twice. Calls
    // without a context get past this gate, but UpdateSpectrum does not step for them.
    if (context && !m_frame.First(*context)) return;
    UpdateSpectrum(context);
}

void FFTMoEffectorNode::UpdateSpectrum(const Scenegraph::RenderContext* context)
{
    const Core::AudioAnalysisBuffer* source = SpectrumLookup::ChooseSource(m_soundSource, m_sound);
    double seconds = context ? double(context->m_time2) : 0.0;
    // The start offset, in hundredths of a second, applies only when m_soundSource is the source
    // chosen. With a start of 250, context time 4 reads the sound at 1.5 seconds, while time 2
    // gives -0.5 and drops the source.
    if (source && source == m_soundSource) {
        seconds -= double(m_soundStart) / 100.0;
        // The method carries on with a null source instead of returning, so the spectrum is still
        // stepped and uploaded before the sound starts.
        if (seconds < 0.0) source = nullptr; // the sound has not started
    }
    float raw[SpectrumLookup::kValues];
    // Needs a 1 for each of the kBands entries: any left out of the list would be zero and silence
    // its band.
    static const float kEveryBand[SpectrumLookup::kBands] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    // A negative band index weighs all bands alike; otherwise the weights given to SetBandWeights
    // apply.
    const float* weights = m_frequencyBand >= 0 ? m_bandWeights : kEveryBand;
    SpectrumLookup::ReadRows(source, seconds, m_channel, weights, raw);
    if (context) m_spectrum.StepFrame(context->m_deltaTime, raw);
    m_spectrum.Upload();
}

void FFTMoEffectorNode::ApplyToClones(RenderContext* context, D3D11::StructuredBuffer* cloneBuffer,
                                      D3D11::StructuredBuffer* countBuffer,
                                      D3D11::DrawIndirectArgumentBuffer* dispatchArguments,
                                      const Core::Matrix44& clonerTransform)
{
    BaseShader* effect = GetEffect();
    if (!effect) return;
    // Covers an effector applied before its first spectrum update, when there is no texture to
    // bind yet.
    if (!m_spectrum.GetTexture()) m_spectrum.Upload();
    ObjectCompute::BindUInt(effect, "SINESCALEBIASENABLED", m_scaleBias ? 1u : 0u);
    ObjectCompute::BindUInt(effect, "USEABSVALUEENABLED", m_absoluteValue ? 1u : 0u);
    ObjectCompute::BindUInt(effect, "AFFECTORDIRECTION", uint32_t(m_direction));
    ObjectCompute::BindFloat(effect, "FFTLOOKUPSCALE", m_spectrum.m_lookupScale.GetValue());
    D3D11::ShaderParam* texture = effect->GetVariableBySemantic("FFTLOOKUPTEXTURE");
    // An effect may lack this semantic, and the kernel then runs without the texture. When bound,
    // it is cleared again after the dispatch so that the effect keeps no hold on this node's
    // texture.
    if (texture) texture->SetTexture(m_spectrum.GetTexture());
    ApplyEffectorKernel(context, "ApplyFFTEffector", cloneBuffer, countBuffer, dispatchArguments, clonerTransform);
    if (texture) texture->SetTexture(nullptr);
}

} // namespace Tessarine::Fwd
