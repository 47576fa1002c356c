/*
 * Turns a sound's spectrum into a small lookup texture and hands it to a compute shader that
 * pushes points along one axis. Update and ProcessFrame both end in UpdateLookupTexture, which
 * advances the follower state in m_spectrum and uploads it. The Deform calls pass the work to the
 * base class, and BindParameters supplies the shader with the texture and the checked limits.
 * Because each lookup update is also a time step, a second one in the same frame moves the
 * follower twice.
 */
#include "fwd/deformers/FFTDeformerNode.h"

#include "core/system/LogMessage.h"
#include "d3d11/ShaderParam.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"
#include "scenegraph/devices/AudioNode.h"

#include <cmath>

namespace Tessarine::Fwd {

namespace {

BaseShader* g_fftDeformerEffect = nullptr;
[[maybe_unused]] const bool g_fftDeformerParametersListed =
        Scenegraph::ListParameterTable("FFTDeformerNode", kFFTDeformerNodeParameters);

} // namespace

FFTDeformerNode::FFTDeformerNode()
{
    Scenegraph::NameParameters(*this, kFFTDeformerNodeParameters);
    UseClassEffect(g_fftDeformerEffect, kEffectName);
    m_sound.AddAcceptedType(Scenegraph::AudioNode::kPrime);
    m_maxDisplacement.Evaluate(0.0f);
}

FFTDeformerNode::~FFTDeformerNode() = default;

int32_t FFTDeformerNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_sound);
    // The sum has to match what was pushed: one input here plus whatever number the base reports.
    return 1 + BaseObjectDeformerNode::GetNodeInputs(out);
}

void FFTDeformerNode::Update(Scenegraph::BaseNode* parent, Scenegraph::RenderContext* context,
                             Scenegraph::BaseRenderManager* manager)
{
    BaseObjectDeformerNode::Update(parent, context, manager);
    UpdateLookupTexture(context);
}

void FFTDeformerNode::ProcessFrame(Scenegraph::RenderContext* context, Scenegraph::BaseRenderManager*)
{
    UpdateLookupTexture(context);
}

void FFTDeformerNode::UpdateLookupTexture(const Scenegraph::RenderContext* context)
{
    // One weight per band. If kBands grew past 16, the missing entries would be zero and those
    // bands would drop out.
    static const float kEveryBand[SpectrumLookup::kBands] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    float raw[SpectrumLookup::kValues];
    SpectrumLookup::ReadRows(SpectrumLookup::ChooseSource(m_soundSource, m_sound),
                             context ? double(context->m_time2) : 0.0, m_channel, kEveryBand, raw);
    // One step of the frame's length; a NaN or negative step counts as none.
    const float dt = context && context->m_deltaTime > 0.0f ? context->m_deltaTime : 0.0f;
    // Step comes before Upload, otherwise the texture would show the state of the previous frame.
    m_spectrum.Step(dt, raw);
    m_spectrum.Upload();
}

void FFTDeformerNode::BindParameters(RenderContext* context, BaseShader* effect)
{
    // A draw can come before the first update. This upload supplies a texture without advancing
    // the follower.
    if (!m_spectrum.GetTexture()) m_spectrum.Upload();
    // An undefined or infinite amount or limit would push every point to
    // the limit (or to nowhere): such a push is none.
    float amount = m_displacementAmount.GetValue(), limit = m_maxDisplacement.GetValue();
    // One bad value cancels both: an infinite amount with a limit of 10 is bound as 0 and 0.
    if (!std::isfinite(amount) || !std::isfinite(limit)) {
        if (!m_reportedBadValues)
            TESS_LOG(1, "Deformers\\FFTDeformerNode", "isfinite")
                << "\"Displacement Amount\" or \"Max Displacement\" is not a number: no displacement";
        m_reportedBadValues = true;
        amount = limit = 0.0f;
    }
    effect->SetFloat("DISPLACEMENTAMOUNT", amount);
    effect->SetFloat("MAXDISPLACEMENT", limit);
    effect->SetFloat("FFTLOOKUPSCALE", m_spectrum.m_lookupScale.GetValue());
    effect->SetInt("RADIAL", m_radial ? 1 : 0);
    effect->SetTexture("FFTLOOKUPTEXTURE", m_spectrum.GetTexture());
    BindCommonParameters(context, effect);
}

void FFTDeformerNode::DeformMesh(RenderContext* context, const DeformerBuffers& buffers)
{
    RunMeshOperation(context, buffers, nullptr);
}

void FFTDeformerNode::DeformMeshIndirect(RenderContext* context, const DeformerBuffers& buffers,
                                         D3D11::DrawIndirectArgumentBuffer* indirect)
{
    RunMeshOperation(context, buffers, indirect);
}

void FFTDeformerNode::DeformParticles(RenderContext* context, ParticleGPUBufferSet* buffers)
{
    RunParticleOperation(context, buffers);
}

} // namespace Tessarine::Fwd
