/*
 * Runs one effect's techniques over particles, trail points and velocity fields. Each pass fetches
 * the effect, holds a SavedTime on the context, calls SetKernelParameters, then dispatches or
 * draws, in that order, because the parameters also change the context's world matrix. The two
 * particle passes hand over the buffers' system transform, while trails and fields pass null and
 * so stay out of the system's space.
 */
#include "fwd/particles/ParticleGPUKernelAffectorNode.h"

#include "d3d11/ShaderParam.h"
#include "fwd/familybase/ObjectComputePass.h"
#include "fwd/particlebase/ParticleGPUBufferSet.h"
#include "fwd/render/BaseShader.h"
#include "fwd/render/RenderContext.h"

namespace Tessarine::Fwd {

void ParticleGPUKernelAffectorNode::DispatchTechnique(RenderContext* context, ParticleGPUBufferSet* buffers,
                                                      BaseShader* effect, const char* technique)
{
    D3D11::ShaderTechnique* selected = effect ? effect->GetTechnique(technique) : nullptr;
    // SetTechnique has to succeed before the dispatch, otherwise the groups would run under
    // whatever technique was selected before.
    if (selected && effect->SetTechnique(selected)) DispatchAffector(buffers, context, effect);
}

void ParticleGPUKernelAffectorNode::SetVelocityRangeParameters(RenderContext& context, BaseShader& effect,
                                                              const VelocityRange& range)
{
    float inner = 0.0f, outer = 0.0f;
    // Keeps a usable width when the settings cross: an inner radius of 3 with a radius of 2 gives
    // 3 and 3.001, and -1 with 5 gives 0 and 5.
    RangeRadii(range.innerRadius, range.radius, inner, outer);
    effect.SetFloat("AFFECTORRADIUS", outer);
    effect.SetFloat("AFFECTORINNERRADIUS", inner);
    // Degrees to radians, so 90 becomes about 1.571.
    effect.SetFloat("VELOCITYSPREAD", range.spreadDegrees * 0.017453292519943295f);
    effect.SetFloat("VELOCITYSCALE", range.amount);
    effect.SetFloat("RANDOMNESS", range.randomness);
    // Looked up by semantic and tested for null, so an effect that does not declare the curve
    // still gets the other settings.
    if (D3D11::ShaderParam* p = effect.GetVariableBySemantic("LIFEEFFECTCOEFFS")) p->SetFloat4(m_lifeEffectCoeffs);
    effect.SetInt("VELOCITYMODE", range.mode);
    effect.SetInt("AFFECTORFALLOFFSHAPE", range.falloffShape);
    // Reads the step as it stands at this call, so a subclass that changes the context's delta
    // must do so beforehand.
    effect.SetFloat("TIMEDELTA", context.m_deltaTime);
}

void ParticleGPUKernelAffectorNode::ApplyAffector(RenderContext* context, ParticleGPUBufferSet* buffers)
{
    BaseShader* effect = GetEffect();
    if (!effect || !context || !buffers) return;
    const SavedTime saved(*context);
    SetKernelParameters(*context, *effect, &buffers->m_systemTransform);
    DispatchTechnique(context, buffers, effect, "GenerateAffectorVelocities");
}

namespace {
constexpr const char* kWithUpdate = "UpdateParticlesWithAffector";
}

bool ParticleGPUKernelAffectorNode::CanApplyWithUpdate()
{
    return ObjectCompute::HasTechnique(GetEffect(), kWithUpdate);
}

bool ParticleGPUKernelAffectorNode::ApplyAffectorWithUpdate(RenderContext* context, ParticleGPUBufferSet* buffers,
                                                            const ParticleUpdateBinding& binding)
{
    BaseShader* effect = GetEffect();
    // Tested before the context or the effect is touched, so false means nothing has changed and
    // the caller can still run the affector and the integration separately.
    if (!context || !buffers || !ObjectCompute::HasTechnique(effect, kWithUpdate)) return false;
    const SavedTime saved(*context);
    SetKernelParameters(*context, *effect, &buffers->m_systemTransform);
    // The integration's inputs go onto the same effect after the affector's own and must be there
    // before the dispatch. An early return added between here and UnbindIntegration would leave
    // them bound.
    binding.BindIntegration(*effect);
    DispatchTechnique(context, buffers, effect, kWithUpdate);
    binding.UnbindIntegration(*effect);
    return true;
}

void ParticleGPUKernelAffectorNode::ApplyToTrails(RenderContext* context, D3D11::StructuredBuffer* trailPositions,
                                                  D3D11::StructuredBuffer* trails)
{
    BaseShader* effect = GetEffect();
    if (!effect || !context) return;
    const SavedTime saved(*context);
    // Null leaves the affector's frame untransformed, as no particle system's transform applies to
    // these points.
    SetKernelParameters(*context, *effect, nullptr);
    DispatchTrails(context, effect, trailPositions, trails);
}

void ParticleGPUKernelAffectorNode::ApplyToField2D(RenderContext* context, D3D11::RenderTarget* velocity)
{
    BaseShader* effect = GetEffect();
    if (!effect || !context) return;
    const SavedTime saved(*context);
    SetKernelParameters(*context, *effect, nullptr);
    DrawField2D(context, effect, velocity);
}

void ParticleGPUKernelAffectorNode::ApplyToField3D(RenderContext* context, D3D11::VolumeTexture* velocity)
{
    BaseShader* effect = GetEffect();
    if (!effect || !context) return;
    const SavedTime saved(*context);
    SetKernelParameters(*context, *effect, nullptr);
    DrawField3D(context, effect, velocity);
}

} // namespace Tessarine::Fwd
