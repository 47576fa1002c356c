#pragma once
// An affector of one particle kernel whose rule also acts on trail points
// and on 2D and 3D velocity fields: each pass saves the context's world
// matrix and time, lets the affector set its parameters, runs its
// technique ("GenerateAffectorVelocities" over every particle slot,
// "GenerateTrailAffectorVelocities" over every trail point, or the field
// techniques) and restores the context. An effect without a pass's
// technique skips that pass.

#include "fwd/particles/ParticleGPUAffectorNode.h"

namespace Tessarine::Fwd {

class ParticleGPUKernelAffectorNode : public ParticleGPUAffectorNode {
public:
    void ApplyAffector(RenderContext* context, ParticleGPUBufferSet* buffers) override;
    // True when the effect has "UpdateParticlesWithAffector".
    bool CanApplyWithUpdate() override;
    bool ApplyAffectorWithUpdate(RenderContext* context, ParticleGPUBufferSet* buffers,
                                 const ParticleUpdateBinding& binding) override;
    void ApplyToTrails(RenderContext* context, D3D11::StructuredBuffer* trailPositions,
                       D3D11::StructuredBuffer* trails) override;
    void ApplyToField2D(RenderContext* context, D3D11::RenderTarget* velocity) override;
    void ApplyToField3D(RenderContext* context, D3D11::VolumeTexture* velocity) override;

    // The effect the passes use (the document's, else the class's; null
    // when neither can be had).
    virtual BaseShader* GetEffect() = 0;

    // The inner and outer radius of a range: a negative inner radius acts
    // as 0 and the outer one stays at least 0.001 beyond it.
    static void RangeRadii(float innerValue, float outerValue, float& inner, float& outer)
    {
        inner = innerValue > 0.0f ? innerValue : 0.0f;
        outer = outerValue > inner ? outerValue : inner + 0.001f;
    }

    // Selects the technique (nothing when the effect lacks it) and
    // dispatches it over every particle slot.
    void DispatchTechnique(RenderContext* context, ParticleGPUBufferSet* buffers, BaseShader* effect,
                           const char* technique);

protected:
    // The range and push of an affector built on the velocity affector's
    // rules, as "AFFECTORRADIUS", "AFFECTORINNERRADIUS" (RangeRadii of the
    // two), "VELOCITYSPREAD" (degrees in, radians out), "VELOCITYSCALE",
    // "RANDOMNESS", "VELOCITYMODE", "AFFECTORFALLOFFSHAPE", with the life
    // curve and the context's step.
    struct VelocityRange {
        float innerRadius, radius, spreadDegrees, amount, randomness;
        int32_t mode, falloffShape;
    };
    void SetVelocityRangeParameters(RenderContext& context, BaseShader& effect, const VelocityRange& range);

    // The affector's frame into the context's world matrix (taken into the
    // system's space when systemWorld is given: the particle pass) and its
    // settings into the effect.
    virtual void SetKernelParameters(RenderContext& context, BaseShader& effect,
                                     const Core::Matrix44* systemWorld) = 0;
};

} // namespace Tessarine::Fwd
