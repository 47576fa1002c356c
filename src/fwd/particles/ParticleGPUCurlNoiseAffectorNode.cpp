/*
 * Applies an animated curl noise flow to particles, trails, and 2D or 3D velocity fields. Each of
 * the four Apply methods follows the same path: GetEffect, BeginApply, SetParameters, a dispatch
 * or draw for its target, then EndApply. BeginApply rewrites the context's time, step and world
 * matrix, SetParameters relies on those rewritten values, and EndApply puts the old ones back. The
 * vector table and its texture are state of the node, updated on each pass that runs.
 */
#include "fwd/particles/ParticleGPUCurlNoiseAffectorNode.h"

#include "fwd/render/FeedParameters.h"
#include "d3d11/RenderDevice.h"
#include "d3d11/ShaderParam.h"
#include "d3d11/Texture.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/FlowNoiseTexture.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/render/ProcessShared.h"
#include "fwd/render/RenderContext.h"
#include "platform/gpu/GpuTypes.h"

#include <algorithm>
#include <cstring>

namespace Tessarine::Fwd {

namespace {

// Every table listed for the checks that walk them all.
[[maybe_unused]] const bool g_particleGPUCurlNoiseAffectorNodeListed =
        Scenegraph::ListParameterTable("ParticleGPUCurlNoiseAffectorNode", kParticleGPUCurlNoiseAffectorNodeParameters);

} // namespace

namespace {

BaseShader* g_classEffect = nullptr;
constexpr uint32_t kVectorSeed = 171717;
constexpr float kSpeedVariation = 0.2f;

} // namespace

// Holds what BeginApply overwrites in the context. The products derived from the world matrix are
// not stored; EndApply computes them again.
struct ParticleGPUCurlNoiseAffectorNode::SavedContext {
    Core::Matrix44 m_world;
    float m_time = 0.0f;
    float m_deltaTime = 0.0f;
};

ParticleGPUCurlNoiseAffectorNode::ParticleGPUCurlNoiseAffectorNode()
{
    // Seed and variation are the same constants for every node, so nodes differ by their
    // parameters and not by their starting vectors.
    m_vectorTable.Init(kVectorSeed, kSpeedVariation);
    m_velocityTransform.AddAcceptedType(Scenegraph::Node::kTypeId);
    for (uint32_t prime : {kRenderToTexturePrime, kImagePlanePrime, kImage2DPrime}) m_maskNode.AddAcceptedType(prime);
    m_amountModulator.AddAcceptedType(kModulatorPrime);
    m_noiseSizeModulator.AddAcceptedType(kModulatorPrime);
    // The defaults hold until the node's first evaluation.
    Scenegraph::DeclareParameters(*this, kParticleGPUCurlNoiseAffectorNodeParameters);
}

ParticleGPUCurlNoiseAffectorNode::~ParticleGPUCurlNoiseAffectorNode()
{
    ReleaseShared(m_classEffect, g_classEffect);
}

int32_t ParticleGPUCurlNoiseAffectorNode::GetNodeInputs(Scenegraph::NodeInputList& out)
{
    out.PushBack(&m_velocityTransform);
    out.PushBack(&m_maskNode);
    out.PushBack(&m_amountModulator);
    out.PushBack(&m_noiseSizeModulator);
    // Four inputs are pushed here; keep this number in step with the pushes above, as the base's
    // count is added to it.
    return 4 + ParticleGPUAffectorNode::GetNodeInputs(out);
}

BaseShader* ParticleGPUCurlNoiseAffectorNode::GetEffect()
{
    // An assigned shader takes precedence and is not released by this node. The shared effect is
    // taken once, on first use, and the destructor releases it.
    if (m_currentShader) return m_currentShader;
    if (!m_classEffect)
        m_classEffect = TakeShared(g_classEffect, [] { return BaseShader::CreateFromEmbedded(kEffectName).Detach(); });
    return m_classEffect;
}

float ParticleGPUCurlNoiseAffectorNode::GetNoiseScale() const
{
    return m_noiseSize.GetValue() * kNoiseScale;
}

float ParticleGPUCurlNoiseAffectorNode::GetAmount() const
{
    float amount = m_amount.GetValue() * kAmountScale;
    // Dividing by the frequency evens out the speed. With amount 10 and noise size 1 the result is
    // 0.078125 / 7.142857, about 0.0109; size 2 halves it to about 0.0055. The floor of 0.001
    // prevents a division by zero at noise size 0, where the same amount gives 78.125.
    if (m_normaliseNoiseParameters) amount /= std::max(GetNoiseScale(), 0.001f);
    return amount;
}

void ParticleGPUCurlNoiseAffectorNode::FillFlowNoise(float* texels) const { m_vectorTable.FillFlowTexels(texels); }

bool ParticleGPUCurlNoiseAffectorNode::UpdateFlowNoise(float time)
{
    // The table is handed over to be animated to this time before its texels are uploaded, so a
    // later FillFlowNoise sees the vectors of the latest update.
    return UploadFlowNoise(m_flowNoise, m_vectorTable, time);
}

bool ParticleGPUCurlNoiseAffectorNode::BeginApply(RenderContext& context, SavedContext& saved)
{
    // Both early exits come before the context is touched. On false the caller must return without
    // EndApply, since saved would still hold its initial values and overwrite the context with
    // them.
    if (std::all_of(std::begin(m_lifeEffectCoeffs), std::end(m_lifeEffectCoeffs), [](float c) { return c < 0.001f; }))
        return false;
    // The test uses the raw envelope value, before kAmountScale, and also turns the affector off
    // for negative amounts.
    if (m_amount.GetValue() < 0.00001f) return false;
    saved.m_world = context.m_world;
    saved.m_time = context.m_time;
    saved.m_deltaTime = context.m_deltaTime;
    const float speed = m_simulationSpeed.GetValue();
    context.m_deltaTime *= speed;
    // m_startTime counts hundredths of the context's time unit. With a start of 200, a time of 5
    // and a speed of 2, the local time is (5 - 2) * 2 = 6, and a step of 0.02 becomes 0.04.
    context.m_time = (context.m_time - float(m_startTime) * 0.01f) * speed;
    context.m_world = m_localMatrix;
    context.UpdateWorldProducts();
    return true;
}

void ParticleGPUCurlNoiseAffectorNode::EndApply(RenderContext& context, const SavedContext& saved)
{
    context.m_world = saved.m_world;
    context.m_time = saved.m_time;
    context.m_deltaTime = saved.m_deltaTime;
    // The products must be rebuilt after the matrix is restored, or later users of the context
    // would still get those of the affector's local matrix.
    context.UpdateWorldProducts();
}

void ParticleGPUCurlNoiseAffectorNode::SetParameters(RenderContext& context, BaseShader& effect)
{
    // Needs the context as BeginApply left it, so the simulation speed already scales this time: a
    // local time of 6 animates the noise to 0.9. The update also has to precede the binding of
    // m_flowNoise below.
    UpdateFlowNoise(context.m_time * 0.15f);
    // The table feeds only radius and randomness. Noise scale and amount are set by hand below
    // because the kernels need them converted.
    FeedParameters(&effect, *this, kParticleGPUCurlNoiseAffectorNodeParameters);
    if (D3D11::ShaderParam* p = effect.GetVariableBySemantic("LIFEEFFECTCOEFFS")) p->SetFloat4(m_lifeEffectCoeffs);
    effect.SetFloat("NOISESCALE", GetNoiseScale());
    effect.SetFloat("CURLNOISEAMOUNT", GetAmount());
    effect.SetTexture("FLOWNOISETEXTURE", m_flowNoise.Get());
    effect.SetFloat("TIMEDELTA", context.m_deltaTime);
    Core::Matrix44 turn;
    // Identity leaves the flow unturned when nothing is linked or the link yields no node.
    turn.SetIdentity();
    if (m_velocityTransform.GetNumLinks() > 0)
        if (Scenegraph::BaseNode* node = m_velocityTransform.GetNode(0)) turn = node->m_worldMatrix;
    if (D3D11::ShaderParam* p = effect.GetVariableBySemantic("AFFECTORVELOCITYTRANSFORM")) p->SetMatrix(turn);
    BindModulator(m_amountModulator, &context, &effect, "CURLNOISEAMOUNTMODULATOR", "CURLNOISEAMOUNTMODULATORTEXTURE",
                  "CURLNOISEAMOUNTMODULATORENABLED");
    BindModulator(m_noiseSizeModulator, &context, &effect, "NOISESCALEMODULATOR", "NOISESCALEMODULATORTEXTURE",
                  "NOISESCALEMODULATORENABLED");
}

void ParticleGPUCurlNoiseAffectorNode::ApplyAffector(RenderContext* context, ParticleGPUBufferSet* buffers)
{
    BaseShader* effect = GetEffect();
    SavedContext saved;
    if (!effect || !context || !buffers || !BeginApply(*context, saved)) return;
    SetParameters(*context, *effect);
    BindMaskTexture(effect, m_maskNode);
    // Without the technique the dispatch is skipped, but control still reaches EndApply, which
    // must run after every successful BeginApply.
    if (D3D11::ShaderTechnique* technique = effect->GetTechnique("GenerateAffectorVelocities")) {
        effect->SetTechnique(technique);
        // The step the kernels move by is the system's, at this affector's speed.
        m_timeDeltaScale = m_simulationSpeed.GetValue();
        DispatchAffector(buffers, context, effect);
        // The scale is a member and outlives this call, so it goes back to 1 at once; otherwise it
        // would carry over into later work that reads it.
        m_timeDeltaScale = 1.0f;
    }
    EndApply(*context, saved);
}

void ParticleGPUCurlNoiseAffectorNode::ApplyToTrails(RenderContext* context, D3D11::StructuredBuffer* trailPositions,
                                                     D3D11::StructuredBuffer* trails)
{
    BaseShader* effect = GetEffect();
    SavedContext saved;
    if (!effect || !context || !BeginApply(*context, saved)) return;
    SetParameters(*context, *effect);
    BindMaskTexture(effect, m_maskNode);
    // Unlike the particle path, this one selects no technique here and leaves m_timeDeltaScale
    // alone; the speed arrives through the context's scaled step.
    DispatchTrails(context, effect, trailPositions, trails);
    EndApply(*context, saved);
}

void ParticleGPUCurlNoiseAffectorNode::ApplyToField2D(RenderContext* context, D3D11::RenderTarget* velocity)
{
    BaseShader* effect = GetEffect();
    SavedContext saved;
    // BeginApply is the last operand because it changes the context: a missing effect or context
    // stops the test before anything needs undoing.
    if (!effect || !context || !BeginApply(*context, saved)) return;
    SetParameters(*context, *effect);
    DrawField2D(context, effect, velocity);
    EndApply(*context, saved);
}

void ParticleGPUCurlNoiseAffectorNode::ApplyToField3D(RenderContext* context, D3D11::VolumeTexture* velocity)
{
    BaseShader* effect = GetEffect();
    SavedContext saved;
    if (!effect || !context || !BeginApply(*context, saved)) return;
    // The volume path takes the same parameters as the 2D one, so a change in SetParameters
    // affects all four targets.
    SetParameters(*context, *effect);
    DrawField3D(context, effect, velocity);
    EndApply(*context, saved);
}

void ParticleGPUCurlNoiseAffectorNode::DrawInViewport(Scenegraph::RenderContext* context)
{
    DrawAffectorGizmo(context, 0.0f, m_radius.GetValue());
}

} // namespace Tessarine::Fwd
