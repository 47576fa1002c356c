#include "fwdfx/particles/FwdParticleGPUSplineEmitterNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/particles/FwdParticleEmitterMaterial.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

namespace Tessarine::FwdFX {

namespace {

const char* const kSplineAttributes = "Attributes";
const char* const kSplineEmission = "Emission";

using SplineEmitter = Fwd::ParticleGPUSplineEmitterNode;

const std::vector<PropertyAnswer>& SplineEmitterAnswers()
{
    using R = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> kAnswers = {
        {"Respawn Enabled", R::WIDGET_CHECKBOX, {}, {}},
        {"Colour", R::WIDGET_COLOUR, {}, {}},
        {"Shader", 0, {}, {kShaderResourceType}},
    };
    return kAnswers;
}

struct SplineEnvelopeBinding {
    const char* m_group;
    const char* m_property;
    const char* m_default;
    Scenegraph::Envelope SplineEmitter::* m_envelope;
};

// In the order the property panel lists them ("Respawn Enabled" and
// "Shader" sit among the Emission rows); the Material group (the emitters'
// common one) follows.
const SplineEnvelopeBinding kSplineEnvelopeBindings[] = {
    {kSplineAttributes, "Radius", "0.2", &SplineEmitter::m_radius},
    {kSplineAttributes, "Radius Randomness", "0.1", &SplineEmitter::m_radiusRandomness},
    {kSplineAttributes, "Spline Time Min", "0", &SplineEmitter::m_splineTimeMin},
    {kSplineAttributes, "Spline Time Max", "5", &SplineEmitter::m_splineTimeMax},
    {kSplineAttributes, "Initial Spline Direction Velocity", "0", &SplineEmitter::m_initialDirectionVelocity},
    {kSplineAttributes, "Initial Spline Normal Velocity", "0", &SplineEmitter::m_initialNormalVelocity},
    {kSplineAttributes, "Follow Spline Amount", "0", &SplineEmitter::m_followSplineAmount},
    {kSplineAttributes, "Follow Spline Rate", "1", &SplineEmitter::m_followSplineRate},
    {kSplineEmission, "Emitter Active", "1.0", &SplineEmitter::m_emitterActive},
    {kSplineEmission, "Life", "5.0", &SplineEmitter::m_life},
    {kSplineEmission, "Randomness", "0", &SplineEmitter::m_randomness},
    {kSplineEmission, "Max Particle Count", "30000", &SplineEmitter::m_maxParticleCount},
    {kSplineEmission, "Life Randomness", "0.9", &SplineEmitter::m_lifeRandomness},
    {kSplineEmission, "Emission Rate", "1", &SplineEmitter::m_emissionRate},
};

} // namespace

const char* const FwdParticleGPUSplineEmitterNode::kClassId = "9B440F65-07F0-40de-9AB1-982076157CC5";

FwdParticleGPUSplineEmitterNode::FwdParticleGPUSplineEmitterNode() : FwdBaseNode("Spline Emitter")
{
    BindSceneNode(&m_node);
    for (const SplineEnvelopeBinding& b : kSplineEnvelopeBindings) {
        AddFloatProperty(b.m_group, b.m_property, b.m_default, nullptr);
        if (b.m_envelope == &SplineEmitter::m_maxParticleCount)
            AddIntProperty(kSplineEmission, "Respawn Enabled", "1", &m_respawnEnabled);
    }
    AddResourceProperty(kSplineEmission, "Shader", "0", &m_shader);
    AddParticleEmitterMaterialProperties(*this);
}

FwdParticleGPUSplineEmitterNode::~FwdParticleGPUSplineEmitterNode()
{
    BindSceneNode(nullptr);
}

void FwdParticleGPUSplineEmitterNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    SplineEmitter& node = FXBase::ApplyTargetOf<SplineEmitter>(target, m_node);
    node.m_respawn = m_respawnEnabled != 0 ? 1 : 0;
    node.m_shader = ShaderResource::GetShaderOf(m_shader);
    for (const SplineEnvelopeBinding& b : kSplineEnvelopeBindings)
        BindEnvelope(b.m_group, b.m_property, 0, &(node.*b.m_envelope));
    BindParticleEmitterMaterial(*this, node);
}

bool FwdParticleGPUSplineEmitterNode::IsSourceAvailable() const
{
    return m_node.HasEnabledSpline();
}

bool FwdParticleGPUSplineEmitterNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (AnswerFromTable(request, SplineEmitterAnswers())) return true;
    return FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
