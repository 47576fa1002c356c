#pragma once
// "Primitive Emitter": a GPU particle emitter of a simple shape, placed below
// a "Particle Root". Its properties drive the embedded run-time emitter: the
// animatable ones through its envelopes, the switches and choices copied on
// every change, "Shader" as a replacement emission effect.

#include "fwd/particles/ParticleGPUPrimitiveEmitterNode.h"
#include "fwdfx/particles/FwdParticleEmitterTypeOf.h"

namespace Tessarine::FwdFX {

struct PrimitiveEmitterValues : ParticleEmitterValues {
    int32_t m_emitterType = 0;
    int32_t m_repeatingRandom = 1;
    int32_t m_seed = 0;
    int32_t m_uniformDistribution = 0;
    int32_t m_emitOnSurface = 0;
    int32_t m_normalDirection = 0;
    int32_t m_colourSelectionMode = 0;
    float m_lifeCoeffs[4] = {1, 1, 1, 1};
};

// A class of its own: the switches and choices it keeps and pushes in its own apply step.
class FwdParticleGPUPrimitiveEmitterNode
    : public ParticleEmitterTypeOf<FwdParticleGPUPrimitiveEmitterNode, Fwd::ParticleGPUPrimitiveEmitterNode,
                                   PrimitiveEmitterValues> {
public:
    using E = Fwd::ParticleGPUPrimitiveEmitterNode;
    using V = PrimitiveEmitterValues;
    static constexpr const char* kClassId = "F9FDF181-E33C-442C-B90B-64F0DA4F4CC8";
    static constexpr const char* kAttributes = "Attributes";
    static constexpr const char* kEmission = "Emission";
    static constexpr const char* kColourControl = "Colour Control";
    static constexpr int32_t kCheck = FXBase::PropertyRequest::WIDGET_CHECKBOX;
    static constexpr FXBase::PropertyChoice kEmitterTypes[] = {{0, "Sphere"}, {1, "Box"},     {2, "Cylinder"},
                                                               {3, "Plane"},  {4, "2D Grid"}, {5, "3D Grid"},
                                                               {6, "Point"},  {7, "Circle"}};
    static constexpr FXBase::PropertyChoice kNormalDirections[] = {
            {0, "Emitter Shape"}, {1, "Emitter Motion"}, {2, "Emitter Facing"}};
    // The emitter base's table as this emitter's rows see it.
    static constexpr const auto& kBase = Fwd::kParticleGPUEmitterNodeParametersOf<E>.m_rows;
    static constexpr const auto& kOwn = Fwd::kParticleGPUPrimitiveEmitterNodeParameters;
    // In the order the property panel lists them: these, the emitters'
    // common material rows, then the fade falloff.
    static constexpr Row kEmitterRows[] = {
            Row{kAttributes, "Emitter Type", "0"}.Keeps(&V::m_emitterType).NumberedChoices(kEmitterTypes),
            Row::Of(kAttributes, kOwn, &E::m_size).Default("1.0"),
            Row{kAttributes, "Repeating Random", "1"}.Keeps(&V::m_repeatingRandom).Widget(kCheck),
            Row{kAttributes, "Seed", "0"}.Keeps(&V::m_seed),
            Row{kAttributes, "Uniform Distribution", "0"}.Keeps(&V::m_uniformDistribution).Widget(kCheck),
            Row{kAttributes, "Emit On Surface", "0"}.Keeps(&V::m_emitOnSurface).Widget(kCheck),
            Row{kAttributes, "Normal Direction", "0"}.Keeps(&V::m_normalDirection).NumberedChoices(kNormalDirections),
            Row::Of(kAttributes, kOwn, &E::m_emissionVelocity),
            Row::Of(kAttributes, kBase, &E::m_parentTransformWeight),
            Row::Of(kAttributes, kOwn, &E::m_parentTransformRandomness).Named("Parent Transform Randomness"),
            Row{kAttributes, "Parent Transform Weight Life Coeffs", "1,1,1,1"}.Keeps(&V::m_lifeCoeffs),
            Row::Of(kEmission, kBase, &E::m_emitterActive).Default("1.0"),
            Row::Of(kEmission, kOwn, &E::m_life).Default("5.0"),
            Row::Of(kEmission, kOwn, &E::m_randomness).Default("0.5"),
            Row::Of(kEmission, kOwn, &E::m_randomOffset),
            Row::Of(kEmission, kBase, &E::m_maxParticleCount).Default("30000"),
            EmitterRespawnRow<Row>(kEmission, &V::m_respawnEnabled),
            Row::Of(kEmission, kOwn, &E::m_lifeRandomness),
            Row::Of(kEmission, kOwn, &E::m_emissionRate),
            EmitterShaderRow<Row>(kEmission, &V::m_shader),
            Row{kColourControl, "Colour Selection Mode", "0"}
                    .Keeps(&V::m_colourSelectionMode)
                    .NumberedChoices(kEmitterColourSelectionModes),
            Row::Of(kColourControl, kBase, &E::m_colourSelectionParameter).Default("1"),
    };
    static constexpr Row kTailRows[] = {
            Row::Of("Material", kBase, &E::m_fadeFalloffCoefficient),
    };

    // The shared values; then the switches, choices (an unknown one as the
    // first) and the life curve into the given run-time emitter (or this
    // type's own).
    void ApplyProperties(FXBase::RuntimeNode* target) override;
};

} // namespace Tessarine::FwdFX
