#pragma once
// A GPU particle emitter that bears particles along a linked spline: each
// birth takes a random time in a stretch of the spline, sits on the curve
// there, pushed off it by a radius along one normal of the curve, and may
// start moving along the curve and along that normal. Afterwards its
// particles can keep sliding along the spline ("Follow Spline").

#include "fwd/particles/ParticleGPUEmitterNode.h"

namespace Tessarine::Fwd {

class SplineNode;

class ParticleGPUSplineEmitterNode : public ParticleGPUEmitterNode {
public:
    ParticleGPUSplineEmitterNode();
    ~ParticleGPUSplineEmitterNode() override;
    ParticleGPUSplineEmitterNode(const ParticleGPUSplineEmitterNode&) = delete;
    ParticleGPUSplineEmitterNode& operator=(const ParticleGPUSplineEmitterNode&) = delete;

    // "Spline Node", then the base's inputs.
    int32_t GetNodeInputs(Scenegraph::NodeInputList& out) override;
    // The base's envelopes, then the twelve of this emitter.
    int32_t GetEnvelopes(Scenegraph::EnvelopeList& out) override;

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

    Scenegraph::Envelope m_life{"Life", 5.0f};
    Scenegraph::Envelope m_randomness{"Randomness", 0.5f};
    Scenegraph::Envelope m_emissionRate{"Emission Rate", 1.0f};
    Scenegraph::Envelope m_lifeRandomness{"Life Randomness", 0.9f};
    Scenegraph::Envelope m_radius{"Radius", 0.5f};
    Scenegraph::Envelope m_radiusRandomness{"Radius Randomness", 0.1f};
    Scenegraph::Envelope m_splineTimeMin{"Spline Time Min", 0.0f};
    Scenegraph::Envelope m_splineTimeMax{"Spline Time Max", 1.0f};
    Scenegraph::Envelope m_initialDirectionVelocity{"Initial Spline Direction Velocity", 0.0f};
    Scenegraph::Envelope m_initialNormalVelocity{"Initial Spline Normal Velocity", 0.0f};
    Scenegraph::Envelope m_followSplineAmount{"Follow Spline Amount", 0.0f};
    Scenegraph::Envelope m_followSplineRate{"Follow Spline Rate", 0.0f};
    // Sent with the follow pass; no document property drives it.
    Scenegraph::Envelope m_followParentWeight{"", 0.0f};

    BaseShader* m_shader = nullptr; // custom effect, not owned

private:
    // Binds the first enabled spline in range with points; false without one.
    bool BindSpline(RenderContext* context, BaseShader* shader);
    void SetConstants(RenderContext* context, ParticleGPUBufferSet* buffers, BaseShader* shader);
    // "PARTICLEMATERIALINDEX", "LIFE", "LIFERANDOMNESS" and "RANDOMNESS",
    // which both passes read.
    void BindLifeValues(BaseShader* shader);

    BaseShader* m_sharedShader = nullptr; // one reference on the shared effect
};

} // namespace Tessarine::Fwd
