#pragma once
// A GPU particle emitter that bears particles along a linked spline: each
// birth takes a random time in a stretch of the spline, sits on the curve
// there, pushed off it by a radius along one normal of the curve, and may
// start moving along the curve and along that normal. Afterwards its
// particles can keep sliding along the spline ("Follow Spline").

#include "fwd/particles/ParticleEmitterDeclaration.h"
#include "fwd/particles/ParticleGPUEmitterNode.h"
#include "scenegraph/Parameter.h"

namespace Tessarine::Fwd {

class SplineNode;

class ParticleGPUSplineEmitterNode
    : public Scenegraph::WithParameters<ParticleGPUSplineEmitterNode, ParticleGPUEmitterNode> {
public:
    static constexpr const char* kEffectName = "ParticleCurveEmitterShader.fx";
    ParticleGPUSplineEmitterNode();
    ~ParticleGPUSplineEmitterNode() override;
    ParticleGPUSplineEmitterNode(const ParticleGPUSplineEmitterNode&) = delete;
    ParticleGPUSplineEmitterNode& operator=(const ParticleGPUSplineEmitterNode&) = delete;

    // "Spline Node", then the base's inputs.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;

    void Emit(RenderContext* context, ParticleGPUBufferSet* buffers) override;
    void ApplyAffector(RenderContext* context, ParticleGPUBufferSet* buffers) override;
    float GetEmitterLife() override { return m_life.GetValue(); }
    // The base record with "Life" as the emitter life.
    bool AddMaterial(ParticleGPUBufferSet* buffers) override;

    // True when any linked spline is enabled.
    bool HasEnabledSpline() const;
    // The custom effect when one is set, else the shared one.
    BaseShader* GetActiveShader();

    // The stretch of spline time births are drawn from: the envelopes,
    // clamped to an open spline's end (and min kept below max).
    static void SplineTimeRange(float minTime, float maxTime, bool looping, float endTime, float& outMin,
                                float& outMax);
    // A spline's last time: the closing segment's end on a loop, else the
    // last point's time.
    static float SplineEndTime(const SplineNode& spline);

    Scenegraph::NodeInput m_splineNode{"Spline Node", 1000};

    Scenegraph::Envelope m_life;
    Scenegraph::Envelope m_randomness;
    Scenegraph::Envelope m_emissionRate;
    Scenegraph::Envelope m_lifeRandomness;
    Scenegraph::Envelope m_radius;
    Scenegraph::Envelope m_radiusRandomness;
    Scenegraph::Envelope m_splineTimeMin;
    Scenegraph::Envelope m_splineTimeMax;
    Scenegraph::Envelope m_initialDirectionVelocity;
    Scenegraph::Envelope m_initialNormalVelocity;
    Scenegraph::Envelope m_followSplineAmount;
    Scenegraph::Envelope m_followSplineRate;
    // Sent with the follow pass; no document property drives it.
    Scenegraph::Envelope m_followParentWeight{"", 0.0f};

    BaseShader* m_shader = nullptr; // custom effect, not owned

private:
    // Binds the first enabled spline in range with points; false without one.
    bool BindSpline(RenderContext* context, BaseShader* shader);
    void SetConstants(RenderContext* context, ParticleGPUBufferSet* buffers, BaseShader* shader);
    // "PARTICLEMATERIALINDEX" and the table's variables, which both passes
    // read.
    void BindLifeValues(BaseShader* shader);

    BaseShader* m_sharedShader = nullptr; // one reference on the shared effect
};

using ParticleGPUSplineEmitterNodeParameter = Scenegraph::Parameter<ParticleGPUSplineEmitterNode>;
inline constexpr ParticleGPUSplineEmitterNodeParameter kParticleGPUSplineEmitterNodeParameters[] = {
        ParticleGPUSplineEmitterNodeParameter{&ParticleGPUSplineEmitterNode::m_life, "Life", "5"}.Feeds("LIFE"),
        ParticleGPUSplineEmitterNodeParameter{&ParticleGPUSplineEmitterNode::m_randomness, "Randomness", "0.5"}.Feeds(
                "RANDOMNESS"),
        ParticleGPUSplineEmitterNodeParameter{&ParticleGPUSplineEmitterNode::m_emissionRate, "Emission Rate", "1"},
        ParticleGPUSplineEmitterNodeParameter{&ParticleGPUSplineEmitterNode::m_lifeRandomness, "Life Randomness", "0.9"}
                .Feeds("LIFERANDOMNESS"),
        ParticleGPUSplineEmitterNodeParameter{&ParticleGPUSplineEmitterNode::m_radius, "Radius", "0.5"}.Feeds("RADIUS"),
        ParticleGPUSplineEmitterNodeParameter{&ParticleGPUSplineEmitterNode::m_radiusRandomness, "Radius Randomness",
                                              "0.1"}
                .Feeds("RADIUSRANDOMNESS"),
        ParticleGPUSplineEmitterNodeParameter{&ParticleGPUSplineEmitterNode::m_splineTimeMin, "Spline Time Min"},
        ParticleGPUSplineEmitterNodeParameter{&ParticleGPUSplineEmitterNode::m_splineTimeMax, "Spline Time Max", "1"},
        ParticleGPUSplineEmitterNodeParameter{&ParticleGPUSplineEmitterNode::m_initialDirectionVelocity,
                                              "Initial Spline Direction Velocity"}
                .Feeds("INITIALDIRVELOCITY"),
        ParticleGPUSplineEmitterNodeParameter{&ParticleGPUSplineEmitterNode::m_initialNormalVelocity,
                                              "Initial Spline Normal Velocity"}
                .Feeds("INITIALNORMALVELOCITY"),
        ParticleGPUSplineEmitterNodeParameter{&ParticleGPUSplineEmitterNode::m_followSplineAmount,
                                              "Follow Spline Amount"}
                .Feeds("FOLLOWSPLINEAMOUNT"),
        ParticleGPUSplineEmitterNodeParameter{&ParticleGPUSplineEmitterNode::m_followSplineRate, "Follow Spline Rate"}
                .Feeds("FOLLOWSPLINERATE"),
};
constexpr const auto& ParametersOf(const ParticleGPUSplineEmitterNode*)
{
    return kParticleGPUSplineEmitterNodeParameters;
}

// Its source is there while an enabled spline is linked.
struct ParticleGPUSplineEmitterNodeType : Scenegraph::NodeTypeDeclaration<ParticleGPUSplineEmitterNode> {
    using E = ParticleGPUSplineEmitterNode;
    static constexpr Scenegraph::NodeTypeIdentity kIdentity{"9B440F65-07F0-40de-9AB1-982076157CC5",
                                                            "Spline Emitter",
                                                            "Particle GPU Spline Emitter",
                                                            "Particles::Emitters",
                                                            0x466CFF,
                                                            "FwdParticleGPUSplineEmitterNode"};
    static constexpr const char* kAttributes = "Attributes";
    static constexpr const char* kEmission = "Emission";
    static constexpr const auto& kBase = kParticleGPUEmitterNodeParametersOf<E>.m_rows;
    static constexpr const auto& kOwn = kParticleGPUSplineEmitterNodeParameters;
    static constexpr Row kParticleEmitterRows[] = {
            Row::Of(kAttributes, kOwn, &E::m_radius).Default("0.2"),
            Row::Of(kAttributes, kOwn, &E::m_radiusRandomness),
            Row::Of(kAttributes, kOwn, &E::m_splineTimeMin),
            Row::Of(kAttributes, kOwn, &E::m_splineTimeMax).Default("5"),
            Row::Of(kAttributes, kOwn, &E::m_initialDirectionVelocity),
            Row::Of(kAttributes, kOwn, &E::m_initialNormalVelocity),
            Row::Of(kAttributes, kOwn, &E::m_followSplineAmount),
            Row::Of(kAttributes, kOwn, &E::m_followSplineRate).Default("1"),
            Row::Of(kEmission, kBase, &E::m_emitterActive).Default("1.0"),
            Row::Of(kEmission, kOwn, &E::m_life).Default("5.0"),
            Row::Of(kEmission, kOwn, &E::m_randomness).Default("0"),
            Row::Of(kEmission, kBase, &E::m_maxParticleCount).Default("30000"),
            ParticleEmitterRespawnRow<E>(kEmission),
            Row::Of(kEmission, kOwn, &E::m_lifeRandomness),
            Row::Of(kEmission, kOwn, &E::m_emissionRate),
            ParticleEmitterShaderRow<E>(kEmission),
    };
    static constexpr auto kSourceAvailable = &E::HasEnabledSpline;
};

} // namespace Tessarine::Fwd
