#include "fwdfx/particles/FwdParticleGPUPrimitiveEmitterNode.h"

#include "fwdfx/base/PropertyAnswers.h"
#include "fwdfx/particles/FwdParticleEmitterMaterial.h"
#include "fwdfx/resources/ShaderResource.h"
#include "fxbase/application/PropertyRequest.h"
#include "fxbase/effect/SceneNodeOf.h"

#include <algorithm>

namespace Tessarine::FwdFX {

namespace {

const char* const kAttributes = "Attributes";
const char* const kEmission = "Emission";
const char* const kColourControl = "Colour Control";
const char* const kMaterial = "Material";

using Emitter = Fwd::ParticleGPUPrimitiveEmitterNode;

const std::vector<PropertyAnswer>& Answers()
{
    using R = FXBase::PropertyRequest;
    static const std::vector<PropertyAnswer> kAnswers = {
        {"Emitter Type", R::WIDGET_DROPDOWN,
         {{0, "Sphere"}, {1, "Box"}, {2, "Cylinder"}, {3, "Plane"}, {4, "2D Grid"}, {5, "3D Grid"}, {6, "Point"},
          {7, "Circle"}},
         {}},
        {"Normal Direction", R::WIDGET_DROPDOWN, {{0, "Emitter Shape"}, {1, "Emitter Motion"}, {2, "Emitter Facing"}}, {}},
        {"Colour Selection Mode", R::WIDGET_DROPDOWN,
         {{0, "Input Colour"}, {1, "Selected Single Colour"}, {2, "Emission Time"}, {3, "Random Colour"}},
         {}},
        {"Repeating Random", R::WIDGET_CHECKBOX, {}, {}},
        {"Uniform Distribution", R::WIDGET_CHECKBOX, {}, {}},
        {"Respawn Enabled", R::WIDGET_CHECKBOX, {}, {}},
        {"Emit On Surface", R::WIDGET_CHECKBOX, {}, {}},
        {"Colour", R::WIDGET_COLOUR, {}, {}},
        {"Shader", 0, {}, {kShaderResourceType}},
    };
    return kAnswers;
}

// The animatable properties and the run-time envelopes they drive (one
// channel each, "Colour" four).
struct EnvelopeBinding {
    const char* m_group;
    const char* m_property;
    const char* m_default;
    Scenegraph::Envelope Emitter::* m_envelope;
};

const EnvelopeBinding kEnvelopeBindings[] = {
    {kAttributes, "Size", "1.0", &Emitter::m_size},
    {kAttributes, "Emission Velocity", "0", &Emitter::m_emissionVelocity},
    {kAttributes, "Parent Transform Weight", "0", &Emitter::m_parentTransformWeight},
    {kAttributes, "Parent Transform Randomness", "0", &Emitter::m_parentTransformRandomness},
    {kEmission, "Emitter Active", "1.0", &Emitter::m_emitterActive},
    {kEmission, "Life", "5.0", &Emitter::m_life},
    {kEmission, "Randomness", "0.5", &Emitter::m_randomness},
    {kEmission, "Random Offset", "0", &Emitter::m_randomOffset},
    {kEmission, "Max Particle Count", "30000", &Emitter::m_maxParticleCount},
    {kEmission, "Life Randomness", "0.9", &Emitter::m_lifeRandomness},
    {kEmission, "Emission Rate", "1", &Emitter::m_emissionRate},
    {kColourControl, "Colour Selection Parameter", "1", &Emitter::m_colourSelectionParameter},
    {kMaterial, "Fade Falloff Coefficient", "1", &Emitter::m_fadeFalloffCoefficient},
};

uint32_t Choice(int value, int count) { return value >= 0 && value < count ? uint32_t(value) : 0u; }

} // namespace

const char* const FwdParticleGPUPrimitiveEmitterNode::kClassId = "F9FDF181-E33C-442C-B90B-64F0DA4F4CC8";

FwdParticleGPUPrimitiveEmitterNode::FwdParticleGPUPrimitiveEmitterNode() : FwdBaseNode("Primitive Emitter")
{
    BindSceneNode(&m_node);
    // In the order the property panel lists them; the float properties
    // without a member drive envelopes (kEnvelopeBindings).
    AddIntProperty(kAttributes, "Emitter Type", "0", &m_emitterType);
    AddFloatProperty(kAttributes, "Size", "1.0", nullptr);
    AddIntProperty(kAttributes, "Repeating Random", "1", &m_repeatingRandom);
    AddIntProperty(kAttributes, "Seed", "0", &m_seed);
    AddIntProperty(kAttributes, "Uniform Distribution", "0", &m_uniformDistribution);
    AddIntProperty(kAttributes, "Emit On Surface", "0", &m_emitOnSurface);
    AddIntProperty(kAttributes, "Normal Direction", "0", &m_normalDirection);
    AddFloatProperty(kAttributes, "Emission Velocity", "0", nullptr);
    AddFloatProperty(kAttributes, "Parent Transform Weight", "0", nullptr);
    AddFloatProperty(kAttributes, "Parent Transform Randomness", "0", nullptr);
    AddFloatProperty(kAttributes, "Parent Transform Weight Life Coeffs", "1,1,1,1", m_lifeCoeffs);
    AddFloatProperty(kEmission, "Emitter Active", "1.0", nullptr);
    AddFloatProperty(kEmission, "Life", "5.0", nullptr);
    AddFloatProperty(kEmission, "Randomness", "0.5", nullptr);
    AddFloatProperty(kEmission, "Random Offset", "0", nullptr);
    AddFloatProperty(kEmission, "Max Particle Count", "30000", nullptr);
    AddIntProperty(kEmission, "Respawn Enabled", "1", &m_respawnEnabled);
    AddFloatProperty(kEmission, "Life Randomness", "0.9", nullptr);
    AddFloatProperty(kEmission, "Emission Rate", "1", nullptr);
    AddResourceProperty(kEmission, "Shader", "0", &m_shader);
    AddIntProperty(kColourControl, "Colour Selection Mode", "0", &m_colourSelectionMode);
    AddFloatProperty(kColourControl, "Colour Selection Parameter", "1", nullptr);
    AddParticleEmitterMaterialProperties(*this);
    AddFloatProperty(kMaterial, "Fade Falloff Coefficient", "1", nullptr);
}

FwdParticleGPUPrimitiveEmitterNode::~FwdParticleGPUPrimitiveEmitterNode()
{
    BindSceneNode(nullptr);
}

void FwdParticleGPUPrimitiveEmitterNode::ApplyProperties(FXBase::RuntimeNode* target)
{
    FwdBaseNode::ApplyProperties(target);
    Emitter& node = FXBase::ApplyTargetOf<Emitter>(target, m_node);
    node.m_emitterType = Choice(m_emitterType, Emitter::kEmitterTypeCount);
    node.m_repeatableRandoms = m_repeatingRandom != 0 ? 1 : 0;
    node.m_randomSeedBase = uint32_t(m_seed);
    node.m_uniformDistribution = m_uniformDistribution != 0 ? 1 : 0;
    node.m_emitOnSurface = m_emitOnSurface != 0 ? 1 : 0;
    node.m_normalDirectionMode = Choice(m_normalDirection, 3);
    node.m_respawn = m_respawnEnabled != 0 ? 1 : 0;
    node.m_colourSelectionMode = Choice(m_colourSelectionMode, 4);
    std::copy(m_lifeCoeffs, m_lifeCoeffs + 4, node.m_parentTransformLifeCoeffs);
    node.m_shader = ShaderResource::GetShaderOf(m_shader);
    for (const EnvelopeBinding& b : kEnvelopeBindings) BindEnvelope(b.m_group, b.m_property, 0, &(node.*b.m_envelope));
    BindParticleEmitterMaterial(*this, node);
}

bool FwdParticleGPUPrimitiveEmitterNode::DescribeProperty(FXBase::PropertyRequest& request)
{
    if (AnswerFromTable(request, Answers())) return true;
    return FwdBaseNode::DescribeProperty(request);
}

} // namespace Tessarine::FwdFX
